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
    QString section30Prefix; // followed directly by the user's name
    QString section60Prefix;
    QString recordKeySuffix; // course c is stored under c+1 followed by this
    QString resultTitle30;
    QString resultTitle60;
    QString exitTitle;
    WindowId setupWindow;

    QString recordSection(int mode, const QString& user) const
    {
        return (mode == 0 ? section30Prefix : section60Prefix) + user;
    }
    QString recordKey(int course) const { return QString::number(course + 1) + recordKeySuffix; }
    QString resultTitle(int mode) const { return mode == 0 ? resultTitle30 : resultTitle60; }
};

const DrillProfile& profileOf(Drill drill);
