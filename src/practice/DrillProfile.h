#pragma once

#include "app/AppState.h"
#include "app/Navigator.h"

#include <QString>

// What differs between the drills around a run: courses, record places and box titles.
struct DrillProfile
{
    // The Japanese drill keeps its best records in the practice history alone: it has no course
    // records in the settings file and no section functions.
    bool recordsInSettings;
    // Its result also tells the speed, in keys per second.
    bool showsSpeed;
    int courseCount;
    QString (*section30)(const QString& user);
    QString (*section60)(const QString& user);
    QString (*recordKeyOf)(int course);
    QString resultTitle30;
    QString resultTitle60;
    QString exitTitle;
    WindowId setupWindow;

    // For the two timed modes, which keep records.
    QString recordSection(TimeModeValue mode, const QString& user) const
    {
        return mode == TimeModeValue::Seconds30 ? section30(user) : section60(user);
    }
    QString recordKey(int course) const { return recordKeyOf(course); }
    QString resultTitle(TimeModeValue mode) const
    {
        return mode == TimeModeValue::Seconds30 ? resultTitle30 : resultTitle60;
    }
};

const DrillProfile& profileOf(Drill drill);
