/*
 * Checks the text form of a report: the sheet of notes, tables and charts made from the figures,
 * and the CSV written from it. A small hand-made ReportData goes through ReportSheet::of; the
 * tests then look up its tables and notes by name, or push the sheet through ReportCsv and compare
 * the bytes. Other tests call the builders of single tables and parts directly, with levels or key
 * times. Many expected texts are spelled out in full, so a changed caption, column or order in the
 * sheet needs the same change here.
 */
#include "report/ReportCsv.h"
#include "report/ReportSheet.h"

#include "practice/KeyboardModel.h"
#include "settings/Cp932.h"

#include <QTest>

namespace {

// A user with one best record, a word-drill row that names only its course, a short history of
// keys and a chart of two runs.
ReportData smallReport(const QString& user)
{
    ReportData data;
    data.user = user;
    data.runCount = 2;
    for (int16_t view = 1; view <= 4; ++view) {
        ScoreTable& table = data.tables[static_cast<size_t>(view - 1)];
        table.caption = ScoreTable::viewCaption(view);
        // The totals and figures end in a space here, which the sheet is expected to drop.
        table.totalHits = QStringLiteral("1234 ");
        table.totalUses = QStringLiteral("5 ");
    }
    // Course, hits, misses, score, date and time. The rows not filled in keep an empty course name
    // and do not appear in the sheet.
    data.tables[0].rows[0] = {QStringLiteral("ホームポジション"),
                              QStringLiteral("68 "),
                              QStringLiteral("2 "),
                              QStringLiteral("66 "),
                              QStringLiteral("24/05/12"),
                              QStringLiteral("19:42:07")};
    data.tables[2].rows[7] = {QStringLiteral("Ｖｉｓｕａｌ ＢＡＳＩＣ"), {}, {}, {}, {}, {}};
    data.progress.choice = {Drill::Position, 0, 0};
    // Each point is a time, a score and its moving average, given here and not computed: (60 + 66)
    // / 2 = 63.
    data.progress.points = {{QDateTime(QDate(2024, 5, 1), QTime(19, 0)), 60, 60},
                            {QDateTime(QDate(2024, 5, 2), QTime(19, 0)), 66, 63}};
    KeyWindow keys;
    keys.runs = 2;
    keys.first = QDateTime(QDate(2024, 5, 1), QTime(19, 0));
    keys.last = QDateTime(QDate(2024, 5, 2), QTime(19, 0));
    const auto j = static_cast<size_t>(*KeyboardModel::KeyIndexOf(QChar(u'J')));
    // Six asks are enough for the ranking, and 2 misses over 6 + 2 keystrokes make 25.0%.
    keys.keys.targets[j] = 6;
    keys.keys.misses[j] = 2;
    data.weak = ReportFigures::weakKeys(keys, 20);
    return data;
}

// Start, hits, misses and score are fixed, so history rows differ just by the arguments. The user
// stays unset, as the history table has no column for it.
RunRecord run(Drill drill, int course, int mode, RunEnding ending, int seconds)
{
    RunRecord run;
    run.drill = drill;
    run.course = course;
    run.timeMode = mode;
    run.ending = ending;
    run.startedAt = QDateTime(QDate(2026, 12, 19), QTime(18, 42, 5));
    run.seconds = seconds;
    run.hits = 67;
    run.misses = 1;
    run.score = 66;
    return run;
}

// Writes the sheet, the history heading and a row per run, then turns the bytes back into text. If
// the encoding is wrong it returns a message in parentheses instead, which fails the caller's
// comparison and shows the reason there.
QString csvText(const ReportSheet& sheet, const std::vector<RunRecord>& runs, CsvEncoding encoding,
                CsvStatus* status = nullptr, int* pieces = nullptr)
{
    QByteArray bytes;
    // The sink gets one piece at a time and answers whether to go on. Pieces are appended as they
    // come, so the writer must hand them over in order.
    ReportCsv csv(encoding, [&](QByteArrayView piece) {
        bytes.append(piece);
        if (pieces)
            ++*pieces;
        return true;
    });
    csv.sheet(sheet);
    csv.table(ReportSheet::historyTable());
    for (const RunRecord& each : runs)
        csv.row(ReportSheet::historyRow(each));
    const CsvStatus result = csv.finish();
    if (status)
        *status = result;
    // Encoding the decoded text again has to give the same bytes. If that encoding fails, the
    // empty optional equals no byte array and the message is returned.
    if (encoding == CsvEncoding::Cp932)
        return bytes == Cp932::encode(bytes.isEmpty() ? QString() : Cp932::decode(bytes))
                   ? Cp932::decode(bytes)
                   : QStringLiteral("(not code page 932)");
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("(no byte order mark)");
    return QString::fromUtf8(bytes.mid(3));
}

} // namespace

class tst_ReportSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSheetHoldsTheFiguresAsText();
    void csvWritesTheSheetAndTheHistory();
    void levelsShowTheCurrentAndWhatTheNextNeeds();
    void speedLegendMatchesTheTimesShown_data();
    void speedLegendMatchesTheTimesShown();
    void japaneseRecordsAreOneRowPerListAndInputWay();
    void aLongHistoryIsHandedOnInPieces();
    void csvFieldsAreQuotedOnlyWhenNeeded_data();
    void csvFieldsAreQuotedOnlyWhenNeeded();
};

void tst_ReportSheet::theSheetHoldsTheFiguresAsText()
{
    const ReportSheet sheet = ReportSheet::of(smallReport(QStringLiteral("田中")));
    QCOMPARE(sheet.parts.size(), size_t(4));
    QCOMPARE(sheet.parts[0].heading, QStringLiteral("成績表"));
    QCOMPARE(sheet.note(QStringLiteral("Totals"))->text,
             QStringLiteral("ユーザー名 田中　　総打数 1234　　総使用数 5　　記録された練習 2回"));

    const SheetTable* first = sheet.table(QStringLiteral("Table1"));
    // The lookup gives a pointer, checked here before the columns and rows are read through it.
    QVERIFY(first);
    QCOMPARE(first->title, QStringLiteral("ポジション練習３０秒"));
    QCOMPARE(first->columns[4].title, QStringLiteral("更新日時"));
    QCOMPARE(first->columns[1].alignment, SheetAlignment::Right);
    // Only the courses that are there; the time and date as one.
    QCOMPARE(first->rows, (std::vector<QStringList>{{QStringLiteral("ホームポジション"), QStringLiteral("68"),
                                                     QStringLiteral("2"), QStringLiteral("66"),
                                                     QStringLiteral("24/05/12 19:42:07")}}));
    // The word row has neither date nor time; joining the two must not leave a lone space.
    QCOMPARE(sheet.table(QStringLiteral("Table3"))->rows.at(0).at(4), QString());

    QCOMPARE(sheet.note(QStringLiteral("ProgressText"))->text,
             QStringLiteral("直近2回（2024/05/01〜2024/05/02）　最新 66　移動平均 63.0"));
    QCOMPARE(sheet.note(QStringLiteral("ChartTitle"))->text,
             QStringLiteral("ポジション練習 ホームポジション ３０秒"));
    // 20 is the window asked for, 2 the number of runs found in it.
    QCOMPARE(sheet.note(QStringLiteral("KeyWindowText"))->text,
             QStringLiteral("直近20回の練習が対象：2回分（2024/05/01〜2024/05/02）"));
    const SheetTable* weakest = sheet.table(QStringLiteral("Weakest"));
    QCOMPARE(weakest->columns[3].title, QStringLiteral("出題回数"));
    QCOMPARE(weakest->rows,
             (std::vector<QStringList>{{QStringLiteral("1"), QStringLiteral("J"), QStringLiteral("右人差指"),
                                        QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("25.0%")}}));
    // Each of the eight fingers has a row, though J was the one key asked.
    QCOMPARE(sheet.table(QStringLiteral("Fingers"))->rows.size(), size_t(8));
    // The pictures are drawn from the figures the sheet keeps.
    QCOMPARE(sheet.charts.size(), size_t(1));
    QCOMPARE(sheet.charts[0].points.size(), size_t(2));
    // The weak keys shaded by misses, then by time.
    QCOMPARE(sheet.keyboards.size(), size_t(2));
    QVERIFY(!sheet.keyboards[0].bySpeed);
    QVERIFY(sheet.keyboards[1].bySpeed);

    // With no run of the drill, the chart's line says so.
    ReportData empty = smallReport(QStringLiteral("田中"));
    empty.progress.points.clear();
    // The sheet is a temporary here, but it lives to the end of the full expression, long enough
    // to read the note through the pointer.
    QVERIFY(ReportSheet::of(empty)
                .note(QStringLiteral("ProgressText"))
                ->text.startsWith(QStringLiteral("この練習の記録はまだありません。")));
}

void tst_ReportSheet::csvWritesTheSheetAndTheHistory()
{
    const ReportSheet sheet = ReportSheet::of(smallReport(QStringLiteral("田中,健")));
    const std::vector<RunRecord> runs{run(Drill::Position, 0, 0, RunEnding::Timed, 30),
                                      run(Drill::Word, 7, 2, RunEnding::Exit, 95)};
    // Starts as Failed, so a Written below must have come from the writer.
    CsvStatus status = CsvStatus::Failed;
    const QString text = csvText(sheet, runs, CsvEncoding::Utf8WithBom, &status);
    QCOMPARE(status, CsvStatus::Written);

    const QString scores = QStringLiteral("コース,ヒット,ミス,スコア,更新日時\r\n");
    // Lines end in CR LF, and a table without rows still writes its headings. The totals become
    // rows of label and value instead of the note's one sentence, and the comma in the name forces
    // quotes. A row without figures keeps its four commas for five columns. Notes whose wording is
    // not at issue are taken from the sheet itself.
    const QString expected =
        QStringLiteral(
            "成績表\r\nユーザー名,\"田中,健\"\r\n総打数,1234\r\n総使用数,5\r\n記録された練習,2回\r\n"
            "\r\nポジション練習３０秒\r\n") +
        scores + QStringLiteral("ホームポジション,68,2,66,24/05/12 19:42:07\r\n\r\nポジション練習１分\r\n") +
        scores + QStringLiteral("\r\n単語練習３０秒\r\n") + scores +
        QStringLiteral("Ｖｉｓｕａｌ ＢＡＳＩＣ,,,,\r\n") + QStringLiteral("\r\n単語練習１分\r\n") + scores +
        QStringLiteral("\r\n日本語入力練習の最高記録\r\nリスト,入力,３０秒,ヒット,ミス,更新日時,１分,ヒット,"
                       "ミス,更新日時\r\n") +
        sheet.note(QStringLiteral("JapaneseNote"))->text +
        QStringLiteral("\r\n\r\n級\r\n系統,今の級,合格した日,その回,次の級,次の級に必要なこと\r\n") +
        sheet.note(QStringLiteral("LevelsNote"))->text +
        QStringLiteral("\r\n\r\n推移\r\nポジション練習 ホームポジション ３０秒\r\n"
                       "直近2回（2024/05/01〜2024/05/02）　最新 66　移動平均 63.0\r\n") +
        sheet.note(QStringLiteral("ChartNote"))->text +
        QStringLiteral("\r\n\r\n苦手キー\r\n直近20回の練習が対象：2回分（2024/05/01〜2024/05/02）\r\n") +
        sheet.note(QStringLiteral("KeyLegend"))->text +
        QStringLiteral("\r\n\r\nミスの多いキー（5回以上出題され、ミスのあったキー）\r\n"
                       "順位,キー,指,出題回数,ミス回数,ミス率\r\n1,J,右人差指,6,2,25.0%\r\n"
                       "\r\n指ごとのミス率\r\n指,出題回数,ミス回数,ミス率\r\n"
                       "左小指,0,0,－\r\n左薬指,0,0,－\r\n左中指,0,0,－\r\n左人差指,0,0,－\r\n"
                       "右人差指,6,2,25.0%\r\n右中指,0,0,－\r\n右薬指,0,0,－\r\n右小指,0,0,－\r\n"
                       "\r\nキーの速さと変化\r\n") +
        sheet.note(QStringLiteral("SpeedLegend"))->text +
        QStringLiteral("\r\n\r\n遅いキー（5回以上時間を測ったキー）\r\n順位,キー,指,測った回数,平均時間\r\n"
                       "\r\nミスの多いキーの変化（比べるには2回以上の練習が要ります）\r\n"
                       "キー,ミス率（初め）,ミス率（最近）,平均時間（初め）,平均時間（最近）\r\n"
                       "\r\n履歴\r\n日時,練習,コース,時間,終了,秒,ヒット,ミス,スコア\r\n"
                       "2026/12/19 18:42:05,ポジション練習,ホームポジション,３０秒,時間,30,67,1,66\r\n"
                       "2026/12/19 18:42:05,単語練習,Ｖｉｓｕａｌ ＢＡＳＩＣ,時間無制限,EXIT,95,67,1,66\r\n");
    QCOMPARE(text, expected);
    // The same, in the code page (where the wave dash reads back as its full-width look-alike).
    QCOMPARE(csvText(sheet, runs, CsvEncoding::Cp932, &status), Cp932::decode(*Cp932::encode(expected)));
    QCOMPARE(status, CsvStatus::Written);
    // The comparison above goes through Cp932 on both sides, so an error shared by encode and
    // decode would cancel out. Fixed bytes would still show it.
    const QByteArray cp932 = ReportCsv::bytes(sheet, CsvEncoding::Cp932);
    QVERIFY(cp932.startsWith(
        "\x90\xAC\x90\xD1\x95\x5C\r\n\x83\x86\x81\x5B\x83\x55\x81\x5B\x96\xBC,\"\x93\x63\x92\x86,"
        "\x8C\x92\"\r\n"));

    // A name the code page cannot hold cannot be written in it.
    const ReportSheet emoji = ReportSheet::of(smallReport(QStringLiteral("😀abcd")));
    // The result is empty rather than a text with characters replaced; the same sheet still goes
    // out as UTF-8.
    QVERIFY(ReportCsv::bytes(emoji, CsvEncoding::Cp932, &status).isEmpty());
    QCOMPARE(status, CsvStatus::NotInCp932);
    QVERIFY(!ReportCsv::bytes(emoji, CsvEncoding::Utf8WithBom).isEmpty());
}

void tst_ReportSheet::japaneseRecordsAreOneRowPerListAndInputWay()
{
    ReportData data = smallReport(QStringLiteral("田中"));
    const QDateTime at(QDate(2026, 12, 19), QTime(18, 42, 5));
    // A course, then its bests for 30 seconds and for one minute, each with hits, misses, score
    // and time. Course 7 is list 3 in kana, course 12 list 6 in romaji.
    data.japaneseBests = {{0, {BestRun{52, 3, 49, at}, std::nullopt}},
                          {7, {std::nullopt, BestRun{120, 8, 112, at.addDays(1)}}},
                          {12, {std::nullopt, std::nullopt}}};
    const ReportSheet sheet = ReportSheet::of(data);
    const SheetTable* table = sheet.table(QStringLiteral("Japanese"));
    QVERIFY(table);
    // In the first part, after the four score tables.
    QCOMPARE(sheet.parts[0].blocks[5].table.name, QStringLiteral("Japanese"));
    // List and input way, then score, hits, misses and date for each of the two times: 2 + 2 x 4.
    QCOMPARE(table->columns.size(), size_t(10));
    QCOMPARE(table->columns[6].title, QStringLiteral("１分"));
    // A time without a best has a dash for the score and three empty cells. Course 12 has no best
    // at all and still gets its row.
    QCOMPARE(table->rows,
             (std::vector<QStringList>{
                 {QStringLiteral("言葉（小学１・２年）"), QStringLiteral("ローマ字"), QStringLiteral("49"),
                  QStringLiteral("52"), QStringLiteral("3"), QStringLiteral("26/12/19 18:42:05"),
                  QStringLiteral("－"), QString(), QString(), QString()},
                 {QStringLiteral("都道府県と県庁所在地"), QStringLiteral("かな"), QStringLiteral("－"),
                  QString(), QString(), QString(), QStringLiteral("112"), QStringLiteral("120"),
                  QStringLiteral("8"), QStringLiteral("26/12/20 18:42:05")},
                 {QStringLiteral("登録日本語"), QStringLiteral("ローマ字"), QStringLiteral("－"), QString(),
                  QString(), QString(), QStringLiteral("－"), QString(), QString(), QString()}}));

    // A user who never ran the drill gets the table's headings and no row.
    QVERIFY(
        ReportSheet::of(smallReport(QStringLiteral("田中"))).table(QStringLiteral("Japanese"))->rows.empty());
}

void tst_ReportSheet::aLongHistoryIsHandedOnInPieces()
{
    // 20,000 runs come to about 1.4 MB: handed on a piece at a time, not kept until the end.
    const ReportSheet sheet = ReportSheet::of(smallReport(QStringLiteral("田中")));
    std::vector<RunRecord> runs(20000, run(Drill::Position, 0, 0, RunEnding::Timed, 30));
    int pieces = 0;
    const QString text = csvText(sheet, runs, CsvEncoding::Utf8WithBom, nullptr, &pieces);
    // The line end in front ties the match to the start of a row.
    QCOMPARE(text.count(QStringLiteral("\r\n2026/12/19 18:42:05,")), 20000);
    QVERIFY2(pieces > 10, qPrintable(QString::number(pieces)));

    // A sink that gives up stops the writing.
    int calls = 0;
    // Accepts the first piece and refuses the second.
    ReportCsv refused(CsvEncoding::Cp932, [&calls](QByteArrayView) { return ++calls < 2; });
    refused.sheet(sheet);
    for (const RunRecord& each : runs)
        refused.row(ReportSheet::historyRow(each));
    QCOMPARE(refused.finish(), CsvStatus::Failed);
    // Rows kept coming after the refusal, yet neither they nor finish called the sink again.
    QCOMPARE(calls, 2);
}

void tst_ReportSheet::csvFieldsAreQuotedOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << QStringLiteral("山田 太郎") << QStringLiteral("山田 太郎");
    QTest::newRow("comma") << QStringLiteral("a,b") << QStringLiteral("\"a,b\"");
    // Inner quotes are doubled and one more pair goes round the field, so three stand at its end.
    QTest::newRow("quote") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \"\"hi\"\"\"");
    QTest::newRow("line end") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
}

void tst_ReportSheet::csvFieldsAreQuotedOnlyWhenNeeded()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(ReportCsv::field(text), field);
}

void tst_ReportSheet::levelsShowTheCurrentAndWhatTheNextNeeds()
{
    // Each line holds family, level, drill, kind of text, kana a minute and accuracy in percent,
    // split by tabs. The order of the lines runs from the lower level to the higher.
    const Levels::Ladder ladder = Levels::parse("ローマ字\t10級\t日本語\tことわざ\t20\t80\n"
                                                "ローマ字\t9級\t日本語\t短い文\t40\t90\n"
                                                "かな\t10級\t日本語\tことわざ\t20\t80\n")
                                      .ladder;
    // Family, level held, the pass that earned it and the next level; the last three may be empty.
    // The results of find are dereferenced, so both levels must be in the ladder above.
    LevelStanding romaji{Levels::Family::Romaji, *ladder.find(Levels::Family::Romaji, QStringLiteral("10級")),
                         LevelPass{1, QStringLiteral("10級"), {}},
                         *ladder.find(Levels::Family::Romaji, QStringLiteral("9級"))};
    romaji.pass->run.drill = Drill::Japanese;
    romaji.pass->run.startedAt = QDateTime(QDate(2026, 12, 3), QTime(10, 0));
    // 31 kana in 60 seconds are 31 a minute, and 57 hits out of 57 + 3 keystrokes are 95.0%.
    romaji.pass->run.seconds = 60;
    romaji.pass->run.hits = 57;
    romaji.pass->run.misses = 3;
    romaji.pass->run.kana = 31;
    LevelStanding none{Levels::Family::PositionWord, {}, {}, {}};
    LevelStanding top{
        Levels::Family::Kana, *ladder.find(Levels::Family::Kana, QStringLiteral("10級")), romaji.pass, {}};
    const SheetTable table = ReportSheet::levelsTable({none, romaji, top});
    QCOMPARE(table.rows.size(), size_t(3));
    // Without a level held, a missing next level shows as a dash. The message for the top level
    // needs a level held and none after it, as in the last row.
    QCOMPARE(table.rows[0].join(u'|'), QStringLiteral("ポジション・単語|－|||－|"));
    QCOMPARE(table.rows[1].join(u'|'),
             QStringLiteral(
                 "ローマ字|10級|2026/12/03|31かな/分・正確さ 95.0%|9級|短い文で 40かな/分・正確さ 90%"));
    QCOMPARE(table.rows[2].value(5), QStringLiteral("いちばん上の級です"));
}

void tst_ReportSheet::speedLegendMatchesTheTimesShown_data()
{
    QTest::addColumn<int>("timed");
    QTest::addColumn<QString>("legend");
    QTest::newRow("no key timed") << 0 << QStringLiteral("キーごとの時間の記録はまだありません");
    // The keyboard writes these few times on the key; the legend says what they are.
    QTest::newRow("timed too few times to shade")
        << 4 << QStringLiteral("数字は正しく打てたときの平均時間（ミリ秒、前のキーから）。5回以上時間を");
    // Five timed hits are the least that shade a key, so the rows with 4 and 5 stand on either
    // side of the limit.
    QTest::newRow("timed often enough") << 5 << QStringLiteral("色が濃いキーほど遅く");
}

void tst_ReportSheet::speedLegendMatchesTheTimesShown()
{
    QFETCH(int, timed);
    QFETCH(QString, legend);
    KeyWindow keys;
    keys.runs = 1;
    const auto f = static_cast<size_t>(*KeyboardModel::KeyIndexOf(QChar(u'F')));
    // One ask more than the timed hits, so the key was asked even in the row where no hit was
    // timed.
    keys.keys.targets[f] = timed + 1;
    keys.keys.timedHits[f] = timed;
    // The sum grows with the hits and keeps the mean at 250 ms, so the number of hits alone
    // decides the legend.
    keys.keys.hitMs[f] = 250 * timed;
    const WeakKeys weak = ReportFigures::weakKeys(keys, 20);
    const SheetPart part = ReportSheet::keyTimesPart(weak, 0, QString());
    // The part is built without a sheet around it, so its blocks are searched for the note by
    // name.
    const auto note = std::find_if(part.blocks.begin(), part.blocks.end(), [](const SheetBlock& block) {
        return block.note.name == QLatin1String("SpeedLegend");
    });
    QVERIFY(note != part.blocks.end());
    QVERIFY2(note->note.text.startsWith(legend), qPrintable(note->note.text));
}

// A main of its own makes this a separate program from the tests of the figures. It starts a
// QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_ReportSheet)
#include "tst_ReportSheet.moc"
