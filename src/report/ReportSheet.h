#pragma once

#include "history/RunRecord.h"
#include "report/ReportFigures.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

enum class SheetAlignment
{
    Left,
    Centre,
    Right,
};

struct SheetColumn
{
    QString title;
    SheetAlignment alignment = SheetAlignment::Left;
    double width = 60; // points on the page, as wide as its longest text needs
};

// A titled table whose cells are text as shown.
struct SheetTable
{
    QString name; // the window's table of the same object name shows it
    QString title;
    std::vector<SheetColumn> columns;
    std::vector<QStringList> rows;
};

enum class NoteStyle
{
    Plain,
    Title, // a line that leads what follows
    Small, // a legend
};

struct SheetNote
{
    QString name; // the window's label of the same object name shows it; empty for a fixed text
    QString text;
    NoteStyle style = NoteStyle::Plain;
    bool screenOnly = false; // a hint about the window's controls: never printed
};

// One piece of a part: a note, a table, a line of name and value pairs, or a picture (the
// sheet's chart or keyboard of that index).
struct SheetBlock
{
    enum class Kind
    {
        Note,
        Table,
        Facts,
        Chart,
        Keyboard,
    };
    Kind kind = Kind::Note;
    SheetNote note;
    SheetTable table;
    std::vector<std::pair<QString, QString>> facts;
    size_t picture = 0;

    static SheetBlock ofNote(const QString& name, const QString& text, NoteStyle style = NoteStyle::Plain);
    static SheetBlock ofTable(SheetTable table);
    static SheetBlock ofPicture(Kind kind, size_t picture);
};

// A page on paper, a tab in the window, a section of the CSV.
struct SheetPart
{
    QString heading;
    std::vector<SheetBlock> blocks;
};

// The texts of a report, made once from its figures: the window shows them, the page writer draws
// them and the CSV writes them, so a heading, a column name or a note is worded in one place. The
// pictures it names are drawn from the figures it keeps.
struct ReportSheet
{
    QString user;
    QString title;  // the file's title, "成績 <user>"
    QString period; // the days the figures are of, printed in each page's heading; empty for none
    std::vector<SheetPart> parts;
    std::vector<ProgressSeries> charts;
    std::vector<WeakKeys> keyboards;

    // The block holding the named table or note, or nullptr.
    const SheetTable* table(const QString& name) const;
    const SheetNote* note(const QString& name) const;
    // "総打数 18342　　総使用数 57"
    static QString factsLine(const std::vector<std::pair<QString, QString>>& facts);

    // The sheet of one user's report.
    static ReportSheet of(const ReportData& data);
    // The levels (級): each key family's current level, its run and what the next one needs.
    static SheetTable levelsTable(const std::vector<LevelStanding>& levels);
    // The CSV's table of every run, filled a run at a time as the history is read.
    static SheetTable historyTable();
    static QStringList historyRow(const RunRecord& run);
    // "2026/12/19 18:07:05", from the run's own date and time fields.
    static QString runTime(const QDateTime& at);
    // Under a shaded keyboard: its legend, the weakest keys (titled weakestTitle) and the fingers.
    static void addWeakKeyTables(SheetPart& part, const WeakKeys& weak, const QString& weakestTitle);
    // The keys' times: the speed-shaded keyboard (keyboards[speedKeyboard]), the slowest keys and the
    // weakest keys then and now, titled changesTitle (empty: the user's halves of the range).
    static SheetPart keyTimesPart(const WeakKeys& weak, size_t speedKeyboard,
                                  const QString& changesTitle = {});
};

namespace ReportTexts {

// "直近20回の練習が対象：20回分（2024/05/06〜2024/05/25）"
QString keyWindow(const WeakKeys& weak);
// "直近25回（2024/05/01〜2024/05/25）　最新 61　移動平均 56.5"; the empty text when no run is there.
QString progress(const ProgressSeries& series);
// "ポジション練習 ホームポジション ３０秒"
QString choice(const CourseChoice& choice);

} // namespace ReportTexts
