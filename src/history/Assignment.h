#pragma once

#include "app/AppState.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// What an assignment (課題) asks for.
enum class AssignmentGoal : int
{
    Runs = 0,  // `target` runs of the drill that went their full time
    Score = 1, // one run reaching the score `target`
    Speed = 2, // one run reaching `target` correct keys a minute (kana for the Japanese drill)
    Level = 3, // passing the level `level` of the drill's key family
};

// One assignment of a class, as the history keeps it: set by a teacher (on a PC at home, by anyone)
// for the class's pupils, for one drill with its course, input way and time mode, within a period.
struct Assignment
{
    QString uid; // a random UUID given when it is made; the same wherever it is kept
    QString className;
    QString title;
    Drill drill = Drill::Position;
    int course = 0;   // as the history keeps runs' courses (Japanese: list index × 2 + input way)
    QString listName; // the Japanese drill's list
    int inputWay = 0;
    int timeMode = int(TimeModeValue::Minute);
    AssignmentGoal goal = AssignmentGoal::Runs;
    int target = 1;
    QString level; // for AssignmentGoal::Level
    QDate firstDay;
    QDate lastDay;
    bool closed = false;
    QDateTime changedAt;
};
