#pragma once

#include "classview/ClassFigures.h"
#include "report/ReportSheet.h"

// The class view's texts, made once from its figures as the report's sheet is: the window shows
// them, the page writer draws them and the CSV writes them. Three parts: the pupils with the
// figures of one drill, course and time mode and their levels (級) in its key family with the count
// per level; the class's median score per week of that choice; the class's weak keys and fingers.
namespace ClassSheet {

// The sheet for the figures, its best, latest and trend columns and its weeks those of `shown`.
ReportSheet of(const ClassFigures& figures, const CourseChoice& shown);
// Every pupil's figures of every choice, one line each, for the CSV after the sheet.
SheetTable choicesTable(const ClassFigures& figures);

// The columns of the pupils' table, in order; the class column only when every class is shown.
enum class PupilColumn
{
    Name,
    Class,
    Runs,
    Time,
    MissShare,
    LastRun,
    Erased, // only where the store keeps count of erased runs
    ChoiceRuns,
    Best,
    Latest,
    Trend,
    Level, // the highest level passed in the key family of the drill shown
};
std::vector<PupilColumn> pupilColumns(const ClassFigures& figures);
// The number a column sorts by, for one pupil: a pupil without a figure sorts below every other.
double sortValue(const PupilFigures& pupil, PupilColumn column, const CourseChoice& shown);

// The drill, course and time mode shown, or, when no run of the range can be compared (only runs
// left by EXIT), words that say so, as the window's empty list of them does.
QString choiceName(const ClassFigures& figures, const CourseChoice& shown);
// "1年2組", or "すべてのクラス" for the empty name.
QString className(const QString& name);
// "2024/04/01〜2024/04/30", open sides left blank.
QString period(const QDate& from, const QDate& to);
// "各生徒の直近20回の練習が対象：計6回分（2024/04/03〜2024/04/23）"
QString keyWindow(const WeakKeys& weak);

} // namespace ClassSheet
