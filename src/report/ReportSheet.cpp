/*
 * Turns the figures in ReportData into a ReportSheet: parts made of blocks, where a block is a
 * note, a line of facts, a table, or the number of a chart or keyboard kept in the sheet's own
 * lists. ReportSheet::of builds the score tables, the progress charts, the weak keys and the key
 * times, in that order, and gives the pictures their numbers as it goes. Blocks refer to pictures
 * by index, so the order in which charts and keyboards are pushed must match the numbers handed to
 * the parts. Tables and notes carry names by which table() and note() find them again. The history
 * rows are made apart from this, one run at a time, with names shared between rows.
 */
#include "report/ReportSheet.h"

#include "japanese/JapaneseList.h"
#include "practice/KeyboardModel.h"

#include <QHash>

#include <algorithm>
#include <array>

// Sets no kind, so it relies on a new block being a Note by default. screenOnly keeps its default
// too; a caller that wants the note left off paper sets it afterwards, as ReportSheet::of does.
SheetBlock SheetBlock::ofNote(const QString& name, const QString& text, NoteStyle style)
{
    SheetBlock block;
    block.note = {name, text, style};
    return block;
}

// Takes the table by value and moves it in, so a caller that passes a finished table with
// std::move does not copy its rows.
SheetBlock SheetBlock::ofTable(SheetTable table)
{
    SheetBlock block;
    block.kind = Kind::Table;
    block.table = std::move(table);
    return block;
}

// picture is an index into the sheet's charts or keyboards, depending on kind, not the picture
// itself. The block can be made before the picture is pushed, as long as the index is right once
// the sheet is complete; the page writer skips an index beyond the list.
SheetBlock SheetBlock::ofPicture(Kind kind, size_t picture)
{
    SheetBlock block;
    block.kind = kind;
    block.picture = picture;
    return block;
}

namespace {

// With no targets there is nothing to take a rate of, so a dash is shown; 0% would read as a key
// typed without a miss.
QString dash(int targets, double rate)
{
    return targets > 0 ? ReportFigures::percent(rate) : QStringLiteral("－");
}

// Goes from key to character to finger. The key must be one that has a character, since the result
// is dereferenced at once; a character with no finger gives an empty cell.
QString fingerOfKey(int key)
{
    const auto finger = KeyboardModel::FingerOfCharacter(*KeyboardModel::KeyCharacter(key));
    return finger ? ReportFigures::fingerName(*finger) : QString();
}

// One row per list and input way, the 30-second and the 1-minute record side by side.
SheetTable japaneseTable(const std::vector<JapaneseBest>& bests)
{
    // The widths are the least a column gets: on paper a column grows to its widest cell. Two
    // fixed columns stand here, and the loop below adds four for each time mode, ten in all.
    SheetTable table{QStringLiteral("Japanese"),
                     QStringLiteral("日本語入力練習の最高記録"),
                     {{QStringLiteral("リスト"), SheetAlignment::Left, 96},
                      {QStringLiteral("入力"), SheetAlignment::Centre, 46}},
                     {}};
    for (int mode = 0; mode < 2; ++mode) {
        table.columns.push_back({ReportFigures::timeModeName(mode), SheetAlignment::Right, 34});
        table.columns.push_back({QStringLiteral("ヒット"), SheetAlignment::Right, 34});
        table.columns.push_back({QStringLiteral("ミス"), SheetAlignment::Right, 28});
        table.columns.push_back({QStringLiteral("更新日時"), SheetAlignment::Centre, 90});
    }
    // A course number holds both the list and the input way: half of it is the list, and its
    // lowest bit is 0 for romaji and 1 for kana. Course 5 is thus list 2 in kana.
    for (const JapaneseBest& best : bests) {
        // The division rounds towards zero, so course -1 would also give list 0. That is why the
        // course itself is tested for being negative below, and not the list; a number outside the
        // table falls back to the general course name.
        const int list = best.course / 2;
        QStringList row{best.course >= 0 && list < int(JapaneseList::Table.size())
                            ? JapaneseList::Table[size_t(list)].listName.toString()
                            : ReportFigures::courseName(Drill::Japanese, best.course),
                        (best.course & 1) == 0 ? QStringLiteral("ローマ字") : QStringLiteral("かな")};
        // The modes must come in the order of the column groups made above. A mode without a
        // record still adds four cells, a dash and three blanks, or the next mode's figures would
        // slide under the wrong headings.
        for (const std::optional<BestRun>& run : best.modes) {
            if (run)
                row << QString::number(run->score) << QString::number(run->hits)
                    << QString::number(run->misses) << run->at.toString(QStringLiteral("yy/MM/dd HH:mm:ss"));
            else
                row << QStringLiteral("－") << QString() << QString() << QString();
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// The Totals block must stay the first block of this part, and this part the first of the sheet:
// ReportSheet::of reaches it by that position to fill in its text.
SheetPart tablesPart(const ReportData& data)
{
    SheetPart part{QStringLiteral("成績表"), {}};
    // The total hits and uses are read from the first table alone, so data.tables must hold at
    // least one.
    const ScoreTable& first = data.tables[0];
    // Only the pairs are set here. The note's name lets ReportSheet::note find the block although
    // its kind is Facts, and its text stays empty until the sheet is put together.
    SheetBlock totals;
    totals.kind = SheetBlock::Kind::Facts;
    totals.note.name = QStringLiteral("Totals");
    totals.facts = {{QStringLiteral("ユーザー名"), data.user},
                    {QStringLiteral("総打数"), first.totalHits.trimmed()},
                    {QStringLiteral("総使用数"), first.totalUses.trimmed()},
                    {QStringLiteral("記録された練習"), QStringLiteral("%1回").arg(data.runCount)}};
    part.blocks.push_back(std::move(totals));
    // Names and default captions count from 1 while the index counts from 0: tables[0] becomes
    // Table1. Without a caption of its own, a table gets the standard one for its number.
    for (size_t t = 0; t < data.tables.size(); ++t) {
        const ScoreTable& scores = data.tables[t];
        SheetTable table{QStringLiteral("Table%1").arg(t + 1),
                         scores.caption.isEmpty() ? ScoreTable::viewCaption(int16_t(t + 1)) : scores.caption,
                         {{QStringLiteral("コース"), SheetAlignment::Left, 190},
                          {QStringLiteral("ヒット"), SheetAlignment::Right, 60},
                          {QStringLiteral("ミス"), SheetAlignment::Right, 60},
                          {QStringLiteral("スコア"), SheetAlignment::Right, 60},
                          {QStringLiteral("更新日時"), SheetAlignment::Centre, 120}},
                         {}};
        // A row without a name is an unused line and is left out. A row without a date gets a
        // blank cell, so that no time stands there alone.
        for (const ScoreRow& row : scores.rows) {
            if (!row.name.isEmpty())
                table.rows.push_back({row.name, row.hits.trimmed(), row.misses.trimmed(), row.score.trimmed(),
                                      row.date.isEmpty() ? QString() : row.date + u' ' + row.time});
        }
        part.blocks.push_back(SheetBlock::ofTable(std::move(table)));
    }
    part.blocks.push_back(SheetBlock::ofTable(japaneseTable(data.japaneseBests)));
    part.blocks.push_back(
        SheetBlock::ofNote(QStringLiteral("JapaneseNote"),
                           QStringLiteral("時間いっぱい練習した回の最高スコア（同じスコアなら先の回）。"
                                          "練習したリストと入力方式だけが並びます。"),
                           NoteStyle::Small));
    part.blocks.push_back(SheetBlock::ofTable(ReportSheet::levelsTable(data.levels)));
    part.blocks.push_back(SheetBlock::ofNote(
        QStringLiteral("LevelsNote"),
        QStringLiteral("級は１分モードを時間いっぱい練習した一回で合格します。速さは１分間に正しく打った数"
                       "（日本語入力練習はかなの数）です。"),
        NoteStyle::Small));
    return part;
}

// Adds the title, the summary line and the chart, in that order. The Title style matters on paper:
// the page writer makes room for a title together with what follows it up to the next title, so
// the three move to a new page as one. chart must be the index that series has, or is about to
// get, in the sheet's charts. named is for a sheet with a single chart; with several, the same
// name would occur repeatedly and a lookup would find just the first.
void addChart(SheetPart& part, const ProgressSeries& series, size_t chart, bool named)
{
    part.blocks.push_back(SheetBlock::ofNote(named ? QStringLiteral("ChartTitle") : QString(),
                                             ReportTexts::choice(series.choice), NoteStyle::Title));
    part.blocks.push_back(SheetBlock::ofNote(named ? QStringLiteral("ProgressText") : QString(),
                                             ReportTexts::progress(series)));
    part.blocks.push_back(SheetBlock::ofPicture(SheetBlock::Kind::Chart, chart));
}

} // namespace

// A part of its own on paper and in the CSV; the window shows it on the weak keys' tab.
SheetPart ReportSheet::keyTimesPart(const WeakKeys& weak, size_t speedKeyboard, const QString& changesTitle)
{
    // speedKeyboard must be the index of the copy of the weak keys marked bySpeed, since the
    // legend below speaks of times and not of misses.
    SheetPart part{QStringLiteral("キーの速さと変化"), {}};
    part.blocks.push_back(SheetBlock::ofPicture(SheetBlock::Kind::Keyboard, speedKeyboard));
    // The keyboard writes a time on every key timed at all, but shades only against the median
    // of the keys timed often enough: the legend must not deny the times it shows.
    const bool anyTimed =
        std::any_of(weak.keys.begin(), weak.keys.end(), [](const KeyRate& key) { return key.timedHits > 0; });
    // Three cases, tested in this order: a median exists, so shades and times are explained; some
    // key was timed but there is no median, so only the times are; nothing was timed at all. The
    // second arises, for example, when keys have timed hits but none has reached kTimedFrom.
    part.blocks.push_back(SheetBlock::ofNote(
        QStringLiteral("SpeedLegend"),
        weak.medianMs > 0
            ? QStringLiteral(
                  "色が濃いキーほど遅く、数字は正しく打てたときの平均時間（ミリ秒、前のキーから）。"
                  "ふつうの速さ（中央値）は%1ミリ秒。灰色のキーは時間の記録がありません。")
                  .arg(qRound(weak.medianMs))
        : anyTimed ? QStringLiteral("数字は正しく打てたときの平均時間（ミリ秒、前のキーから）。%1回以上時間を"
                                    "測ったキーがまだないので、色は付けていません。")
                         .arg(WeakKeys::kTimedFrom)
                   : QStringLiteral("キーごとの時間の記録はまだありません（前の版で記録した練習には時間が"
                                    "ありません）。"),
        NoteStyle::Small));

    SheetTable slowest{QStringLiteral("Slowest"),
                       QStringLiteral("遅いキー（%1回以上時間を測ったキー）").arg(WeakKeys::kTimedFrom),
                       {{QStringLiteral("順位"), SheetAlignment::Right, 40},
                        {QStringLiteral("キー"), SheetAlignment::Centre, 50},
                        {QStringLiteral("指"), SheetAlignment::Centre, 90},
                        {QStringLiteral("測った回数"), SheetAlignment::Right, 80},
                        {QStringLiteral("平均時間"), SheetAlignment::Right, 80}},
                       {}};
    // The rank is the place in weak.slowest, which must therefore arrive sorted; keys with equal
    // times still get different ranks.
    int rank = 1;
    for (const KeyRate& key : weak.slowest)
        slowest.rows.push_back({QString::number(rank++), ReportFigures::keyCap(key.key), fingerOfKey(key.key),
                                QString::number(key.timedHits), ReportFigures::milliseconds(key)});
    part.blocks.push_back(SheetBlock::ofTable(std::move(slowest)));

    // Without two halves to compare, the title says that more runs are needed, and changesTitle is
    // ignored even if given. Otherwise changesTitle wins, and an empty one gives the standard
    // title. There one arg call fills both places marked %1, so halfRuns 10 reads as the first 10
    // and the latest 10 runs.
    SheetTable changes{
        QStringLiteral("KeyChanges"),
        weak.halfRuns <= 0 ? QStringLiteral("ミスの多いキーの変化（比べるには2回以上の練習が要ります）")
        : changesTitle.isEmpty()
            ? QStringLiteral("ミスの多いキーの変化（初めの%1回と最近の%1回）").arg(weak.halfRuns)
            : changesTitle,
        {{QStringLiteral("キー"), SheetAlignment::Centre, 50},
         {QStringLiteral("ミス率（初め）"), SheetAlignment::Right, 90},
         {QStringLiteral("ミス率（最近）"), SheetAlignment::Right, 90},
         {QStringLiteral("平均時間（初め）"), SheetAlignment::Right, 100},
         {QStringLiteral("平均時間（最近）"), SheetAlignment::Right, 100}},
        {}};
    // The two halves are judged apart: a key that had no targets in the first half shows a dash
    // there and its rate in the second.
    for (const KeyChange& change : weak.changes)
        changes.rows.push_back(
            {ReportFigures::keyCap(change.key), dash(change.then.targets, change.then.rate),
             dash(change.now.targets, change.now.rate), ReportFigures::milliseconds(change.then),
             ReportFigures::milliseconds(change.now)});
    part.blocks.push_back(SheetBlock::ofTable(std::move(changes)));
    return part;
}

namespace {

// The text on the runs covered is styled as a Title so that, on paper, room is made for it
// together with the keyboard below it.
SheetPart weakKeysPart(const WeakKeys& weak, size_t keyboard)
{
    SheetPart part{QStringLiteral("苦手キー"), {}};
    part.blocks.push_back(
        SheetBlock::ofNote(QStringLiteral("KeyWindowText"), ReportTexts::keyWindow(weak), NoteStyle::Title));
    part.blocks.push_back(SheetBlock::ofPicture(SheetBlock::Kind::Keyboard, keyboard));
    ReportSheet::addWeakKeyTables(
        part, weak,
        QStringLiteral("ミスの多いキー（%1回以上出題され、ミスのあったキー）").arg(WeakKeys::kRankedFrom));
    return part;
}

} // namespace

// Returns the first table of that name in part order, or nullptr. The pointer leads into this
// sheet, so it holds only while the sheet lives and its parts and blocks are not changed.
const SheetTable* ReportSheet::table(const QString& name) const
{
    for (const SheetPart& part : parts)
        for (const SheetBlock& block : part.blocks)
            if (block.kind == SheetBlock::Kind::Table && block.table.name == name)
                return &block.table;
    return nullptr;
}

// Facts blocks are searched as well, because the totals keep their name and their joined text in
// the block's note. The pointer is bound to the sheet in the same way as that of table().
const SheetNote* ReportSheet::note(const QString& name) const
{
    for (const SheetPart& part : parts)
        for (const SheetBlock& block : part.blocks)
            if ((block.kind == SheetBlock::Kind::Note || block.kind == SheetBlock::Kind::Facts) &&
                block.note.name == name)
                return &block.note;
    return nullptr;
}

// Name and value are parted by a plain space and the pairs by two full-width ones, so that the
// pairs stay distinct in one line. No facts give an empty string.
QString ReportSheet::factsLine(const std::vector<std::pair<QString, QString>>& facts)
{
    QStringList pairs;
    for (const auto& [name, value] : facts)
        pairs.append(name + u' ' + value);
    return pairs.join(QStringLiteral("　　"));
}

SheetTable ReportSheet::levelsTable(const std::vector<LevelStanding>& levels)
{
    SheetTable table{QStringLiteral("Levels"),
                     QStringLiteral("級"),
                     {{QStringLiteral("系統"), SheetAlignment::Left, 90},
                      {QStringLiteral("今の級"), SheetAlignment::Centre, 46},
                      {QStringLiteral("合格した日"), SheetAlignment::Centre, 70},
                      {QStringLiteral("その回"), SheetAlignment::Left, 100},
                      {QStringLiteral("次の級"), SheetAlignment::Centre, 46},
                      {QStringLiteral("次の級に必要なこと"), SheetAlignment::Left, 200}},
                     {}};
    // Six cells are made for a family whatever is known of it: the name, three for the level held
    // and two for the next one. The branches that have nothing to show fill up with blanks to keep
    // the columns in step.
    for (const LevelStanding& level : levels) {
        QStringList row{Levels::familyName(level.family)};
        // The level and the run that earned it are both needed, as the date, speed and accuracy
        // come from the run.
        if (level.current && level.pass) {
            const Levels::RunFigures figures = Levels::figuresOf(level.pass->run);
            row << level.current->name << level.pass->run.startedAt.toString(QStringLiteral("yyyy/MM/dd"))
                << QStringLiteral("%1%2・正確さ %3%")
                       .arg(figures.speed)
                       .arg(Levels::speedUnit(level.family))
                       .arg(figures.accuracy, 0, 'f', 1);
        } else {
            row << QStringLiteral("－") << QString() << QString();
        }
        // With no next level, the text that this is the top is shown only if a level is held;
        // otherwise the cell stays blank.
        if (level.next)
            row << level.next->name << Levels::needsText(*level.next);
        else
            row << QStringLiteral("－") << (level.current ? QStringLiteral("いちばん上の級です") : QString());
        table.rows.push_back(row);
    }
    return table;
}

// data.everyProgress decides what the progress part holds: empty means just the one chosen series,
// otherwise a chart for each series in it.
ReportSheet ReportSheet::of(const ReportData& data)
{
    ReportSheet sheet;
    sheet.user = data.user;
    sheet.title = QStringLiteral("成績 ") + data.user;
    sheet.parts.push_back(tablesPart(data));
    SheetPart progress{QStringLiteral("推移"), {}};
    if (data.everyProgress.empty()) {
        // This is the first chart pushed, which is why the index passed to addChart is 0. A series
        // without points is pushed as well; its summary then says there are no records, and the
        // page writer draws no chart for it.
        sheet.charts.push_back(data.progress);
        addChart(progress, data.progress, 0, true);
        progress.blocks.push_back(
            SheetBlock::ofNote(QStringLiteral("ChartNote"),
                               QStringLiteral("印刷とPDFには、ここで選んだ推移が入ります。すべて"
                                              "の推移は「推移をすべて入れる」で入ります。"),
                               NoteStyle::Small));
        // back() is the note just added. It tells how to choose what gets printed, which is of use
        // only in the window, so the page writer skips it.
        progress.blocks.back().note.screenOnly = true;
    } else {
        progress.blocks.push_back(
            SheetBlock::ofNote(QString(), QStringLiteral("記録のあるすべての練習・コース・時間の推移（%1件）")
                                              .arg(data.everyProgress.size())));
        for (const ProgressSeries& series : data.everyProgress) {
            // The size is read before the push, so it is the index this series is about to take: 0
            // for the first, 1 for the second. Pushing first would make every chart block point
            // one too far.
            addChart(progress, series, sheet.charts.size(), false);
            sheet.charts.push_back(series);
        }
    }
    sheet.parts.push_back(std::move(progress));
    // Keyboard 0 is shaded by misses and keyboard 1, a copy differing only in bySpeed, by time.
    // The 0 and 1 passed to the two parts below rely on this order.
    sheet.keyboards.push_back(data.weak);
    WeakKeys bySpeed = data.weak;
    bySpeed.bySpeed = true;
    sheet.keyboards.push_back(std::move(bySpeed));
    sheet.parts.push_back(weakKeysPart(data.weak, 0));
    sheet.parts.push_back(ReportSheet::keyTimesPart(data.weak, 1));
    // The facts of the first part read as one line on the screen and the page.
    SheetBlock& totals = sheet.parts.front().blocks.front();
    // Done after the last part is pushed: the reference leads into sheet.parts, and a later push
    // could move the parts and leave it dangling.
    totals.note.text = factsLine(totals.facts);
    return sheet;
}

// Gives the headings only, with no rows. The nine columns must keep the order of the cells that
// historyRow returns.
SheetTable ReportSheet::historyTable()
{
    return {QStringLiteral("History"),
            QStringLiteral("履歴"),
            {{QStringLiteral("日時"), SheetAlignment::Centre, 110},
             {QStringLiteral("練習"), SheetAlignment::Left, 80},
             {QStringLiteral("コース"), SheetAlignment::Left, 120},
             {QStringLiteral("時間"), SheetAlignment::Left, 60},
             {QStringLiteral("終了"), SheetAlignment::Left, 40},
             {QStringLiteral("秒"), SheetAlignment::Right, 40},
             {QStringLiteral("ヒット"), SheetAlignment::Right, 40},
             {QStringLiteral("ミス"), SheetAlignment::Right, 40},
             {QStringLiteral("スコア"), SheetAlignment::Right, 40}},
            {}};
}

QStringList ReportSheet::historyRow(const RunRecord& run)
{
    // A long history repeats a handful of names: each is made once and shared. (The report is
    // made on the window's thread alone.)
    static const std::array<QString, 3> modes{ReportFigures::timeModeName(0), ReportFigures::timeModeName(1),
                                              ReportFigures::timeModeName(2)};
    // These caches live as long as the program and have no lock, hence the single thread. They
    // hold names as first made, so a name that changed later would not show here.
    static QHash<int, QString> drills;
    static QHash<int, QString> courses;
    const int drill = int(run.drill);
    auto drillName = drills.constFind(drill);
    if (drillName == drills.constEnd())
        drillName = drills.insert(drill, ReportFigures::drillName(run.drill));
    // Joins drill and course into one number to look up: a drill numbered 2 with course 5 gives
    // 2005. The clamp bounds the course before it is added.
    const int courseKey = drill * 1000 + std::clamp(run.course, -1, 999);
    auto courseName = courses.constFind(courseKey);
    if (courseName == courses.constEnd())
        courseName = courses.insert(courseKey, ReportFigures::courseName(run.drill, run.course));
    // Only modes 0 to 2 have a shared name; the range test also keeps a stray value from indexing
    // outside the array.
    const QString mode = run.timeMode >= 0 && run.timeMode < 3 ? modes[size_t(run.timeMode)]
                                                               : ReportFigures::timeModeName(run.timeMode);
    static const QString exit = QStringLiteral("EXIT");
    static const QString timed = QStringLiteral("時間");
    return {runTime(run.startedAt),
            *drillName,
            *courseName,
            mode,
            run.ending == RunEnding::Exit ? exit : timed,
            QString::number(run.seconds),
            QString::number(run.hits),
            QString::number(run.misses),
            QString::number(run.score)};
}

// Writes the text by hand into a buffer of fixed length, giving for instance 2024/03/07 09:05:00.
// An invalid time gives an empty string, and so a blank cell.
QString ReportSheet::runTime(const QDateTime& at)
{
    if (!at.isValid())
        return QString();
    // A date and time are read from the fields the run keeps, never through the system's time
    // zone: asked once a run, the zone costs more than the rest of a long history's file.
    const QDate date = at.date();
    const QTime time = at.time();
    const int year = date.year();
    // The year has exactly four places below, and digits drops what does not fit: 12345 would come
    // out as 2345. Such years take the slower general way.
    if (year < 0 || year > 9999)
        return at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // 19 is 14 digits and 5 separators. The buffer starts uninitialized, so the calls below must
    // together write exactly 19 characters; a change of format has to change this number too.
    QString text(19, Qt::Uninitialized);
    QChar* out = text.data();
    // Fills the places from right to left, which gives the leading zeros: 7 in two places writes
    // 7, then 0, and reads 07. Then out moves past them, ready for the next piece.
    const auto digits = [&out](int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            out[i] = QChar(u'0' + value % 10);
        out += count;
    };
    const auto put = [&out](char16_t c) { *out++ = QChar(c); };
    digits(year, 4);
    put(u'/');
    digits(date.month(), 2);
    put(u'/');
    digits(date.day(), 2);
    put(u' ');
    digits(time.hour(), 2);
    put(u':');
    digits(time.minute(), 2);
    put(u':');
    digits(time.second(), 2);
    return text;
}

// Adds the legend, the ranked keys and the fingers to the end of part, so the caller puts the
// keyboard they explain in first. The title of the ranking comes from the caller, while names and
// columns are fixed here.
void ReportSheet::addWeakKeyTables(SheetPart& part, const WeakKeys& weak, const QString& weakestTitle)
{
    part.blocks.push_back(
        SheetBlock::ofNote(QStringLiteral("KeyLegend"),
                           QStringLiteral("色が濃いキーほどミスが多く、数字はミス率（%"
                                          "、打鍵のうちミスの割合）。灰色のキーは出題されていません。"),
                           NoteStyle::Small));

    SheetTable weakest{QStringLiteral("Weakest"),
                       weakestTitle,
                       {{QStringLiteral("順位"), SheetAlignment::Right, 40},
                        {QStringLiteral("キー"), SheetAlignment::Centre, 50},
                        {QStringLiteral("指"), SheetAlignment::Centre, 90},
                        {QStringLiteral("出題回数"), SheetAlignment::Right, 70},
                        {QStringLiteral("ミス回数"), SheetAlignment::Right, 70},
                        {QStringLiteral("ミス率"), SheetAlignment::Right, 70}},
                       {}};
    // As with the slowest keys, the rank is just the place in the list, so weak.weakest must come
    // sorted.
    int rank = 1;
    for (const KeyRate& key : weak.weakest)
        weakest.rows.push_back({QString::number(rank++), ReportFigures::keyCap(key.key), fingerOfKey(key.key),
                                QString::number(key.targets), QString::number(key.misses),
                                ReportFigures::percent(key.rate)});
    part.blocks.push_back(SheetBlock::ofTable(std::move(weakest)));

    SheetTable fingers{QStringLiteral("Fingers"),
                       QStringLiteral("指ごとのミス率"),
                       {{QStringLiteral("指"), SheetAlignment::Centre, 90},
                        {QStringLiteral("出題回数"), SheetAlignment::Right, 70},
                        {QStringLiteral("ミス回数"), SheetAlignment::Right, 70},
                        {QStringLiteral("ミス率"), SheetAlignment::Right, 70}},
                       {}};
    // A finger that had no targets keeps its row, with a dash for the rate.
    for (const FingerRate& finger : weak.fingers)
        fingers.rows.push_back({ReportFigures::fingerName(finger.finger), QString::number(finger.targets),
                                QString::number(finger.misses), dash(finger.targets, finger.rate)});
    part.blocks.push_back(SheetBlock::ofTable(std::move(fingers)));
}

namespace ReportTexts {

QString keyWindow(const WeakKeys& weak)
{
    // Without runs there are no first and last days to show, so the text names just the size of
    // the window.
    if (weak.runs == 0)
        return QStringLiteral("直近%1回の練習が対象（記録はまだありません）").arg(weak.windowRuns);
    // windowRuns is how many runs are looked at most, runs how many there were: a window of 50
    // with 12 runs made reads as 12 of the latest 50, followed by the days of the first and last.
    return QStringLiteral("直近%1回の練習が対象：%2回分（%3〜%4）")
        .arg(weak.windowRuns)
        .arg(weak.runs)
        .arg(weak.first.toString(QStringLiteral("yyyy/MM/dd")),
             weak.last.toString(QStringLiteral("yyyy/MM/dd")));
}

QString progress(const ProgressSeries& series)
{
    // Must come before the text below, which reads front() and back(); neither may be called on an
    // empty list.
    if (series.points.empty())
        return QStringLiteral("この練習の記録はまだありません。時間いっぱい練習した回が並びます。");
    // The points must run from oldest to newest, since the first gives the start of the period and
    // the last its end, the latest score and the moving average. The average has one decimal, so
    // 182 shows as 182.0.
    return QStringLiteral("直近%1回（%2〜%3）　最新 %4　移動平均 %5")
        .arg(series.points.size())
        .arg(series.points.front().at.toString(QStringLiteral("yyyy/MM/dd")),
             series.points.back().at.toString(QStringLiteral("yyyy/MM/dd")))
        .arg(series.points.back().score)
        .arg(series.points.back().average, 0, 'f', 1);
}

QString choice(const CourseChoice& choice)
{
    return ReportFigures::drillName(choice.drill) + u' ' +
           ReportFigures::courseName(choice.drill, choice.course) + u' ' +
           ReportFigures::timeModeName(choice.timeMode);
}

} // namespace ReportTexts
