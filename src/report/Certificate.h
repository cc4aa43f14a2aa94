#pragma once

#include "report/ReportFigures.h"

#include <QString>

#include <optional>

// The certificate (認定証) of a passed level, as text: what the printed page says, worded once.
struct Certificate
{
    QString user;
    QString familyName; // "ローマ字"
    QString level;      // "5級"
    QString date;       // the day the level was passed, "2026年12月3日"
    QString statement;  // the sentence that certifies it
    QString figures;    // the run: its test, speed and accuracy
    QString className;  // empty when none is set
    QString schoolName; // empty when none is set
    QString title;      // the PDF's title

    // The certificate of the standing's current level; none before a level is passed.
    static std::optional<Certificate> of(const LevelStanding& standing, const QString& user,
                                         const QString& className, const QString& schoolName);
};
