/*
 * Lays out a class's figures as a report sheet for one chosen drill, course and time mode. of puts
 * together four parts: the pupils, the weekly medians, the weak keys and how those changed;
 * choicesTable is a table apart, with a row for every choice of every pupil. A pupil column is
 * spread over four functions: pupilColumns decides whether it appears, pupilColumn gives its
 * heading and width, pupilCell its text and sortValue the number it is sorted by. A new column has
 * to be added to each of them.
 */
#include "classview/ClassSheet.h"

#include "classview/ClassLevels.h"

#include <limits>

namespace {

const QString kDash = QStringLiteral("－");
const QString kDay = QStringLiteral("yyyy/MM/dd");
const QString kNoChoice = QStringLiteral("（時間いっぱい練習した回がありません）");

// The switch has no default, so a compiler that warns about unhandled enumerators points out a
// column forgotten here. The empty column at the end is reached only by a value outside those
// listed.
SheetColumn pupilColumn(ClassSheet::PupilColumn column)
{
    using C = ClassSheet::PupilColumn;
    switch (column) {
    case C::Name:
        return {QStringLiteral("名前"), SheetAlignment::Left, 110};
    case C::Class:
        return {QStringLiteral("クラス"), SheetAlignment::Left, 60};
    case C::Runs:
        return {QStringLiteral("練習回数"), SheetAlignment::Right, 48};
    case C::Time:
        return {QStringLiteral("練習時間"), SheetAlignment::Right, 62};
    case C::MissShare:
        return {QStringLiteral("ミス率"), SheetAlignment::Right, 44};
    case C::LastRun:
        return {QStringLiteral("最終練習日"), SheetAlignment::Centre, 64};
    case C::Erased:
        return {QStringLiteral("消去回数"), SheetAlignment::Right, 48};
    case C::ChoiceRuns:
        return {QStringLiteral("対象回数"), SheetAlignment::Right, 48};
    case C::Best:
        return {QStringLiteral("最高"), SheetAlignment::Right, 38};
    case C::Latest:
        return {QStringLiteral("最新"), SheetAlignment::Right, 38};
    case C::Trend:
        return {QStringLiteral("傾向"), SheetAlignment::Right, 40};
    case C::Level:
        return {QStringLiteral("級"), SheetAlignment::Centre, 40};
    }
    return {};
}

// choice is null when the pupil has no comparable run of the shown choice. The number of runs is
// then a true 0, while best, latest and trend have no value and show a dash.
QString pupilCell(const PupilFigures& pupil, ClassSheet::PupilColumn column, const ChoiceFigures* choice,
                  Levels::Family family)
{
    using C = ClassSheet::PupilColumn;
    switch (column) {
    case C::Name:
        return pupil.name;
    case C::Class:
        return pupil.className;
    case C::Runs:
        return QString::number(pupil.runs);
    case C::Time:
        return ClassFiguresText::duration(pupil.seconds);
    case C::MissShare:
        return ReportFigures::percent(pupil.missShare);
    case C::LastRun:
        // A row made only from erased runs has no last run, so its date is invalid and shows a
        // dash.
        return pupil.lastAt.isValid() ? pupil.lastAt.toString(kDay) : kDash;
    case C::Erased:
        return QString::number(pupil.erased);
    case C::ChoiceRuns:
        return QString::number(choice ? choice->runs : 0);
    case C::Best:
        return choice ? QString::number(choice->best) : kDash;
    case C::Latest:
        return choice ? QString::number(choice->latest) : kDash;
    case C::Trend:
        // A pupil can have the choice and still no trend, with fewer than twice kTrendRuns runs,
        // so both are tested before the value is read.
        return choice && choice->trend ? ClassFiguresText::trend(*choice->trend) : kDash;
    case C::Level: {
        const PupilFigures::Level& level = pupil.levels[size_t(family)];
        return level.rank >= 0 ? level.name : kDash;
    }
    }
    return {};
}

// The pupils per level of the shown drill's key family.
SheetTable levelCountsTable(const ClassFigures& figures, Levels::Family family)
{
    SheetTable table{QStringLiteral("LevelCounts"),
                     QStringLiteral("級ごとの人数（%1）").arg(Levels::familyName(family)),
                     {{QStringLiteral("級"), SheetAlignment::Centre, 60},
                      {QStringLiteral("人数"), SheetAlignment::Right, 40}},
                     {}};
    // The rows keep the order of counts, the highest level first. Its last entry has an empty name
    // and stands for the pupils without a level, so it gets a label of its own.
    for (const ClassLevels::Count& count : ClassLevels::counts(figures, family))
        table.rows.push_back({count.level.isEmpty() ? QStringLiteral("未合格") : count.level,
                              QStringLiteral("%1人").arg(count.pupils)});
    return table;
}

// Builds the first part: the facts about the query, the table of pupils, the notes that explain
// its columns and the count per level. The choice shown affects only the columns from the
// comparable runs onwards and the level; the others cover every run in the range.
SheetPart pupilsPart(const ClassFigures& figures, const CourseChoice& shown)
{
    SheetPart part{QStringLiteral("クラス成績"), {}};
    SheetBlock facts;
    facts.kind = SheetBlock::Kind::Facts;
    facts.note.name = QStringLiteral("Facts");
    // The number of pupils is the number of rows, so it includes pupils who have only erased runs,
    // whereas the number of runs leaves erased ones out.
    facts.facts = {{QStringLiteral("クラス"), ClassSheet::className(figures.query.className)},
                   {QStringLiteral("期間"), ClassSheet::period(figures.query.from, figures.query.to)},
                   {QStringLiteral("生徒"), QStringLiteral("%1人").arg(figures.pupils.size())},
                   {QStringLiteral("練習"), QStringLiteral("%1回").arg(figures.runs)}};
    part.blocks.push_back(std::move(facts));
    part.blocks.push_back(SheetBlock::ofNote(QStringLiteral("ChoiceText"),
                                             QStringLiteral("対象回数・最高・最新・傾向：") +
                                                 ClassSheet::choiceName(figures, shown),
                                             NoteStyle::Title));

    SheetTable table{QStringLiteral("Pupils"), QStringLiteral("生徒ごとの成績"), {}, {}};
    // Headings and cells are both made by walking this one list, which keeps them lined up when
    // the class or erased column is missing.
    const std::vector<ClassSheet::PupilColumn> columns = ClassSheet::pupilColumns(figures);
    // The level column, its note and the count per level all use this family, so they speak of the
    // same ladder.
    const Levels::Family family = ClassLevels::familyOf(shown);
    for (ClassSheet::PupilColumn column : columns)
        table.columns.push_back(pupilColumn(column));
    for (const PupilFigures& pupil : figures.pupils) {
        // Looked up once per pupil and handed to each cell, where null is an ordinary case.
        const ChoiceFigures* choice = pupil.find(shown);
        QStringList row;
        for (ClassSheet::PupilColumn column : columns)
            row.append(pupilCell(pupil, column, choice, family));
        table.rows.push_back(row);
    }
    part.blocks.push_back(SheetBlock::ofTable(std::move(table)));
    if (figures.ownRunsOnly)
        part.blocks.push_back(SheetBlock::ofNote(
            QStringLiteral("ScopeNote"),
            QStringLiteral("この接続（生徒用のデータベースユーザー）では、自分の練習だけが見えます。"
                           "クラス全体は先生用のユーザーで見られます。"),
            NoteStyle::Title));
    // One line each, as the page holds them.
    part.blocks.push_back(SheetBlock::ofNote(
        QStringLiteral("PupilsNote"),
        QStringLiteral("練習回数・練習時間・ミス率（打鍵のうちミスの割合）は、期間中のすべての練習から。") +
            (figures.erasuresKnown ? QStringLiteral("消去回数は、期間中に始めた練習のうち消去されたもの。")
                                   : QString()),
        NoteStyle::Small));
    part.blocks.push_back(
        SheetBlock::ofNote(QStringLiteral("ChoiceNote"),
                           QStringLiteral("対象回数・最高・最新・傾向は、上の練習で時間いっぱい練習"
                                          "した回（時間無制限ではすべての回）から。"),
                           NoteStyle::Small));
    // arg fills every place with the lowest number at once, so the first call sets both %1 and the
    // second sets %2. With kTrendRuns at 10 the text reads 10, 10 and 20.
    part.blocks.push_back(SheetBlock::ofNote(
        QStringLiteral("TrendNote"),
        QStringLiteral(
            "傾向は、最新%1回の平均スコアからその前の%1回の平均を引いた差。%2回に満たなければ「－」。")
            .arg(ChoiceFigures::kTrendRuns)
            .arg(2 * ChoiceFigures::kTrendRuns),
        NoteStyle::Small));
    part.blocks.push_back(SheetBlock::ofNote(
        QStringLiteral("LevelNote"),
        QStringLiteral("級は、上の練習の系統（%1）で期間の最終日までに合格したいちばん上の級。")
            .arg(Levels::familyName(family)),
        NoteStyle::Small));
    part.blocks.push_back(SheetBlock::ofTable(levelCountsTable(figures, family)));
    return part;
}

// Shows the class's median per week for the chosen practice. If nobody has a comparable run of it,
// the part still appears, with a sentence saying so and a table without rows.
SheetPart weeksPart(const ClassFigures& figures, const CourseChoice& shown)
{
    SheetPart part{QStringLiteral("週ごとの推移"), {}};
    part.blocks.push_back(SheetBlock::ofNote(QStringLiteral("WeeksTitle"),
                                             ClassSheet::choiceName(figures, shown), NoteStyle::Title));
    SheetTable table{QStringLiteral("Weeks"),
                     QStringLiteral("クラスの中央値（週ごと）"),
                     {{QStringLiteral("週（月曜日から）"), SheetAlignment::Centre, 110},
                      {QStringLiteral("練習した生徒"), SheetAlignment::Right, 80},
                      {QStringLiteral("中央値"), SheetAlignment::Right, 60}},
                     {}};
    const ClassChoice* choice = figures.find(shown);
    if (choice) {
        // Weeks nobody practised are not in the list, so two neighbouring rows can lie more than a
        // week apart.
        for (const WeekMedian& week : choice->weeks)
            table.rows.push_back({week.monday.toString(kDay), QStringLiteral("%1人").arg(week.pupils),
                                  QString::number(week.median, 'f', 1)});
    }
    part.blocks.push_back(SheetBlock::ofNote(
        QStringLiteral("WeeksText"), choice ? QStringLiteral("%1週、%2人、%3回")
                                                  .arg(choice->weeks.size())
                                                  .arg(choice->pupils)
                                                  .arg(choice->runs)
                                            : QStringLiteral("この練習の記録は期間中にありません。")));
    part.blocks.push_back(SheetBlock::ofTable(std::move(table)));
    part.blocks.push_back(
        SheetBlock::ofNote(QStringLiteral("WeeksNote"),
                           QStringLiteral("その週に練習した生徒ひとりずつの平均スコアを並べた真ん中"
                                          "の値です（偶数人なら真ん中の二人の平均）。"),
                           NoteStyle::Small));
    return part;
}

// Takes the weak keys alone, without the shown choice: they are added up from each pupil's latest
// runs in any drill, course and time mode.
SheetPart weakKeysPart(const WeakKeys& weak)
{
    SheetPart part{QStringLiteral("苦手キー"), {}};
    part.blocks.push_back(
        SheetBlock::ofNote(QStringLiteral("KeyWindowText"), ClassSheet::keyWindow(weak), NoteStyle::Title));
    SheetBlock keyboard;
    keyboard.kind = SheetBlock::Kind::Keyboard;
    keyboard.picture = 0;
    part.blocks.push_back(std::move(keyboard));
    ReportSheet::addWeakKeyTables(
        part, weak,
        QStringLiteral("クラスでミスの多いキー（%1回以上出題されたキー）").arg(WeakKeys::kRankedFrom));
    return part;
}

} // namespace

namespace ClassSheet {

// Only the first two parts depend on the shown choice; the two about keys are the same for every
// choice.
ReportSheet of(const ClassFigures& figures, const CourseChoice& shown)
{
    ReportSheet sheet;
    // The sheet's user field carries the class's name here, or the words for all classes when the
    // query names none. The title is built from it, so it is set first.
    sheet.user = className(figures.query.className);
    sheet.title = QStringLiteral("クラス成績 ") + sheet.user;
    sheet.period = period(figures.query.from, figures.query.to);
    // The plain weak keys go in at index 0 and the copy with bySpeed set at index 1. weakKeysPart
    // sets picture to 0 and keyTimesPart below is given 1, so the order of the two pushes belongs
    // with those numbers.
    sheet.keyboards.push_back(figures.weak);
    WeakKeys bySpeed = figures.weak;
    bySpeed.bySpeed = true;
    sheet.keyboards.push_back(std::move(bySpeed));
    sheet.parts.push_back(pupilsPart(figures, shown));
    sheet.parts.push_back(weeksPart(figures, shown));
    sheet.parts.push_back(weakKeysPart(figures.weak));
    sheet.parts.push_back(ReportSheet::keyTimesPart(
        figures.weak, 1,
        QStringLiteral("クラスでミスの多いキーの変化（各生徒の初めの半分と最近の半分の練習）")));
    return sheet;
}

// Lists every choice and not just the one shown, by pupil and then by drill, course and time mode.
// A pupil without a comparable run has no choices and so gets no row.
SheetTable choicesTable(const ClassFigures& figures)
{
    // Tested once for the heading and again for each row; the two must agree, or the cells would
    // shift against their headings.
    const bool everyClass = figures.query.className.isEmpty();
    SheetTable table{QStringLiteral("Choices"), QStringLiteral("生徒ごと・練習ごとの成績"), {}, {}};
    table.columns.push_back({QStringLiteral("名前")});
    if (everyClass)
        table.columns.push_back({QStringLiteral("クラス")});
    // The order of these headings has to match the order in which the cells are appended to each
    // row below.
    for (const QString& title : {QStringLiteral("練習"), QStringLiteral("コース"), QStringLiteral("時間"),
                                 QStringLiteral("対象回数"), QStringLiteral("最高"), QStringLiteral("最新"),
                                 QStringLiteral("最新の日時"), QStringLiteral("傾向")})
        table.columns.push_back({title});
    for (const PupilFigures& pupil : figures.pupils) {
        for (const ChoiceFigures& choice : pupil.choices) {
            QStringList row{pupil.name};
            if (everyClass)
                row.append(pupil.className);
            row << ReportFigures::drillName(choice.choice.drill)
                << ReportFigures::courseName(choice.choice.drill, choice.choice.course)
                << ReportFigures::timeModeName(choice.choice.timeMode) << QString::number(choice.runs)
                << QString::number(choice.best) << QString::number(choice.latest)
                << ReportSheet::runTime(choice.latestAt)
                << (choice.trend ? ClassFiguresText::trend(*choice.trend) : kDash);
            table.rows.push_back(row);
        }
    }
    return table;
}

// The columns depend on the figures: the class is listed only when the query covers all classes,
// since otherwise it would be the same in each row, and the erased runs only when the store can
// tell them.
std::vector<PupilColumn> pupilColumns(const ClassFigures& figures)
{
    std::vector<PupilColumn> columns{PupilColumn::Name};
    if (figures.query.className.isEmpty())
        columns.push_back(PupilColumn::Class);
    for (PupilColumn column :
         {PupilColumn::Runs, PupilColumn::Time, PupilColumn::MissShare, PupilColumn::LastRun})
        columns.push_back(column);
    if (figures.erasuresKnown)
        columns.push_back(PupilColumn::Erased);
    for (PupilColumn column : {PupilColumn::ChoiceRuns, PupilColumn::Best, PupilColumn::Latest,
                               PupilColumn::Trend, PupilColumn::Level})
        columns.push_back(column);
    return columns;
}

// Gives the number behind a cell, because the texts would sort wrongly: as text "9" comes after
// "10", and durations and signed trends fare no better.
double sortValue(const PupilFigures& pupil, PupilColumn column, const CourseChoice& shown)
{
    // Lies below every real value, so a pupil without a trend sorts under one whose trend is
    // -12.5, which a 0 would not achieve.
    constexpr double none = -std::numeric_limits<double>::infinity();
    const ChoiceFigures* choice = pupil.find(shown);
    switch (column) {
    case PupilColumn::Name:
    case PupilColumn::Class:
        return 0; // sorted by their text
    case PupilColumn::Runs:
        return pupil.runs;
    case PupilColumn::Time:
        return double(pupil.seconds);
    case PupilColumn::MissShare:
        return pupil.missShare;
    case PupilColumn::LastRun:
        return pupil.lastAt.isValid() ? double(pupil.lastAt.toSecsSinceEpoch()) : none;
    case PupilColumn::Erased:
        return pupil.erased;
    case PupilColumn::ChoiceRuns:
        // 0 and not none, to agree with the cell, which shows 0 for a pupil without such runs.
        return choice ? choice->runs : 0;
    case PupilColumn::Best:
        return choice ? choice->best : none;
    case PupilColumn::Latest:
        return choice ? choice->latest : none;
    case PupilColumn::Trend:
        return choice && choice->trend ? *choice->trend : none;
    case PupilColumn::Level: {
        // By the level's rank in its ladder, not its name: 10級 below 9級, 1級 below 初段.
        const int rank = pupil.levels[size_t(ClassLevels::familyOf(shown))].rank;
        return rank >= 0 ? rank : none;
    }
    }
    return none;
}

// An empty list means that no pupil has a comparable run of anything, so there is no choice worth
// naming. A shown choice that is merely missing from a list with others is still named.
QString choiceName(const ClassFigures& figures, const CourseChoice& shown)
{
    if (figures.choices.empty())
        return kNoChoice;
    return ClassFiguresText::choiceText(shown);
}

QString className(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("すべてのクラス") : name;
}

// An open side stays blank and the mark between remains, so a query with only a first day reads as
// that day followed by 〜.
QString period(const QDate& from, const QDate& to)
{
    return (from.isValid() ? from.toString(kDay) : QString()) + u'〜' +
           (to.isValid() ? to.toString(kDay) : QString());
}

// windowRuns is the limit for one pupil and runs the sum over all of them: three pupils with 20,
// 20 and 5 kept runs show 20 and 45. Without runs there are no days to print, so that case has a
// text without them.
QString keyWindow(const WeakKeys& weak)
{
    if (weak.runs == 0)
        return QStringLiteral("各生徒の直近%1回の練習が対象（記録はまだありません）").arg(weak.windowRuns);
    return QStringLiteral("各生徒の直近%1回の練習が対象：計%2回分（%3〜%4）")
        .arg(weak.windowRuns)
        .arg(weak.runs)
        .arg(weak.first.toString(kDay), weak.last.toString(kDay));
}

} // namespace ClassSheet
