#pragma once

#include "app/Navigator.h"

#include <QString>

enum class Drill
{
    Position,
    Word
};

// What differs between the two drills around a run: courses, record places and box titles.
struct DrillProfile
{
    int courseCount;
    QString (*section30)(const QString& user);
    QString (*section60)(const QString& user);
    QString (*recordKeyOf)(int course);
    QString resultTitle30;
    QString resultTitle60;
    QString exitTitle;
    WindowId setupWindow;

    QString recordSection(int mode, const QString& user) const
    {
        return mode == 0 ? section30(user) : section60(user);
    }
    QString recordKey(int course) const { return recordKeyOf(course); }
    QString resultTitle(int mode) const { return mode == 0 ? resultTitle30 : resultTitle60; }
};

const DrillProfile& profileOf(Drill drill);
