/*
 * Opens the report window over a seeded user and compares what it shows, prints and saves with the
 * records that were written beforehand. Each test sets up its state and history first, since the
 * window reads them as it opens, and then acts through widgets found by object name or through the
 * window's own save and reload methods. The fixture stands in for the dialogs, the message boxes,
 * the navigator and the clock, and keeps what the window asked of them. PDFs are written to the
 * fixture's folder and read back with the poppler command line tools, for their text as well as
 * for the place of each word on the page. The later tests cover remembered sizes, odd files in
 * place of the options file and a history server that stops answering.
 */
#include "report/Treport.h"

#include "history/DeadlineBackend.h"
#include "history/HistoryStore.h"
#include "history/PostgresRunBackend.h"
#include "report/KeyShadeView.h"
#include "report/ProgressChart.h"
#include "report/ReportPages.h"
#include "report/ReportSheet.h"
#include "scores/ScoreTable.h"
#include "settings/Cp932.h"
#include "settings/SettingsStore.h"
#include "support/PostgresServer.h"
#include "support/ServerProxy.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"
#include "users/UserRegistry.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QPainter>
#include <QScatterSeries>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QLabel>
#include <QLineSeries>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Kanji, so that user keys, proposed file names, PDF text and the code page 932 output all have to
// carry characters outside ASCII.
const QString kYamada = QStringLiteral("山田太郎");

// Two registered users with records and a history; Yamada signed in.
struct ReportFixture : ServicesFixture
{
    ReportFixture()
    {
        // The folder is set up before DataDir takes its path, and both before the registry and the
        // history write anything.
        useFolder();
        state.DataDir = folder();
        UserRegistry registry(state, settings);
        // SeedUserRecords takes no name, so CurrentUser has to be set before each call. Yamada
        // comes second: the loop ends with him signed in, and he is the second entry of the user
        // list.
        for (const QString& name : {QStringLiteral("suzuki"), kYamada}) {
            state.CurrentUser = name;
            registry.SeedUserRecords();
            registry.AppendUserName(name);
        }
        // Written after seeding, so these figures stand over the seeded ones. A record reads hits,
        // misses, score, date, time: 68,2,66 is 68 hits less 2 misses. 1REC appears in the first
        // row of Table1, 4TAN in the fourth row of Table4.
        settings.WriteSettings({{kYamada, QStringLiteral("TOTAL_HIT"), QStringLiteral("18342")},
                                {kYamada, QStringLiteral("TOTAL_USE"), QStringLiteral("57")},
                                {QStringLiteral("SCORE30:") + kYamada, QStringLiteral("1REC"),
                                 QStringLiteral("68,2,66,24/05/12,19:42:07")},
                                {QStringLiteral("TANGO60:") + kYamada, QStringLiteral("4TAN"),
                                 QStringLiteral("143,11,132,24/05/27,21:05:33")}});
        // One run a day from 1 to 25 May, with scores from 37 to 61. Drill, course and time mode
        // keep their RunRecord defaults, which the tests meet as the position drill, home row, 30
        // seconds. The top score stays below the 66 kept in the settings, so a test can tell which
        // of the two a best score came from.
        history.recordAll(25, [](qint64 i, RunRecord& run) {
            run.user = kYamada;
            run.startedAt = QDateTime(QDate(2024, 5, 1), QTime(19, 0)).addDays(i);
            run.seconds = 30;
            run.hits = 40 + int(i);
            run.misses = 3;
            run.score = 37 + int(i);
            // The second argument of count marks a miss. Ten keystrokes with one miss make a rate
            // of 10.0%, which the finger table shows later.
            for (int k = 0; k < 10; ++k)
                run.keys.count(26, k == 0); // A: asked nine times, missed once
            // Two misses in five keystrokes make 40.0%, so this key ranks above A among the
            // weakest.
            for (int k = 0; k < 5; ++k)
                run.keys.count(46, k < 2); // ".": asked three times, missed twice at the first
        });
    }

    // The window reads its data while it is built, so state and history must be complete before
    // the call; what is recorded later needs a reload or a new window. The tests declare the
    // fixture before the window, so the window goes first.
    std::unique_ptr<Treport> open() { return std::make_unique<Treport>(services); }

    // The path the save dialog answers with.
    void choose(const QString& path) { files.saved = path; }
};

// A missing table or item gives a text of its own, so that a test expecting an empty cell still
// fails when the cell was not made at all.
QString cell(const QWidget& window, const QString& table, int row, int column)
{
    const auto* widget = window.findChild<QTableWidget*>(table);
    const QTableWidgetItem* item = widget ? widget->item(row, column) : nullptr;
    return item ? item->text() : QStringLiteral("(no cell)");
}

// Callers use the result without a check, so the names passed here must match the object names the
// window gives its buttons.
QPushButton* button(const QWidget& window, const char* name)
{
    return window.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the test of the same name then runs once for each row.
class tst_Treport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test and after every data row, also when a check failed, so
    // that no window left open can take the focus or be the active one in the next test.
    void cleanup() { TestSupport::deleteAllWindows(); }
    void opensOnTheSignedInUserWithTheScoreWindowsFigures();
    void aLateServerIsWaitedOnOrLeft_data();
    void aLateServerIsWaitedOnOrLeft();
    void theWindowShowsWhatTheSheetHolds();
    void japaneseRecordsFollowTheScoreTables();
    void withoutASignedInUserTheListIsOffered();
    void progressAndWeakKeysFollowTheChoices();
    void theRunAxisCountsWholeRuns_data();
    void theRunAxisCountsWholeRuns();
    void aSingleRunOnTheBestLineIsSeen();
    void pdfHoldsTheUserNameAndTheFigures_data();
    void pdfHoldsTheUserNameAndTheFigures();
    void everyChartGoesIntoThePdfWhenAsked();
    void everyWordOfThePagesIsOnThePaper_data();
    void everyWordOfThePagesIsOnThePaper();
    void certificateOfAPassedLevel_data();
    void certificateOfAPassedLevel();
    void savingNeverReplacesAFileUnasked_data();
    void savingNeverReplacesAFileUnasked();
    void aFailedWriteSaysSoAndLeavesNoFile();
    void aLongCsvShowsProgressAndCanBeCancelled_data();
    void aLongCsvShowsProgressAndCanBeCancelled();
    void sizeIsRememberedAndClosingGoesBackToTheTitle();
    void withNoUserRegisteredNoneIsAskedFor();
    void aKeptSizeLargerThanTheScreenIsMadeToFit();
    void courseNamesAreWholeInALargerDesktopFont();
    void anOddSizeFileIsLeftAlone_data();
    void anOddSizeFileIsLeftAlone();
};

// The expected rows come from ScoreTable, loaded from the same settings the window reads. The
// fixed figures checked afterwards do not depend on ScoreTable, so an error shared by both sides
// would show there.
void tst_Treport::opensOnTheSignedInUserWithTheScoreWindowsFigures()
{
    ReportFixture f;
    f.state.CurrentUser = QStringLiteral("  山田太郎"); // as any spelling of the name signs in
    auto window = f.open();
    QCOMPARE(window->user(), kYamada);
    QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("UserList"))->count(), 2);

    const SettingsSnapshot settings = f.settings.snapshot();
    // The views 1 to 4 are also the numbers in the object names Table1 to Table4.
    for (int16_t view = 1; view <= 4; ++view) {
        const ScoreTable table = *ScoreTable::load(settings, kYamada, view);
        const QString name = QStringLiteral("Table%1").arg(view);
        for (int row = 0; row < ScoreTable::kRows; ++row) {
            const ScoreRow& expected = table.rows[static_cast<size_t>(row)];
            QCOMPARE(cell(*window, name, row, 0), expected.name);
            // The cell shows the score without the blanks that a ScoreRow may hold around it.
            QCOMPARE(cell(*window, name, row, 3), expected.score.trimmed());
        }
    }
    QCOMPARE(cell(*window, QStringLiteral("Table1"), 0, 1), QStringLiteral("68"));
    // Column 4 joins the date and the time, two separate fields in the stored record, with one
    // space.
    QCOMPARE(cell(*window, QStringLiteral("Table1"), 0, 4), QStringLiteral("24/05/12 19:42:07"));
    // 4TAN is the fourth record of its table, hence row 3, and 143 hits less 11 misses give 132.
    QCOMPARE(cell(*window, QStringLiteral("Table4"), 3, 3), QStringLiteral("132"));
    const QString totals = TestSupport::labelText(window.get(), "Totals");
    QVERIFY2(totals.contains(QStringLiteral("18342")) && totals.contains(QStringLiteral("57")),
             qPrintable(totals));
    QCOMPARE(TestSupport::labelText(window.get(), "Status"), QStringLiteral("記録された練習 25回"));
}

// Walks the sheet that printing uses too and looks up a widget for each block by the block's own
// name. A table's heading is a label named after the table with Title added. A block added to the
// sheet without such a widget fails here.
void tst_Treport::theWindowShowsWhatTheSheetHolds()
{
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    auto window = f.open();
    const ReportSheet& sheet = window->sheet();
    int tables = 0;
    int notes = 0;
    for (const SheetPart& part : sheet.parts) {
        for (const SheetBlock& block : part.blocks) {
            if (block.kind == SheetBlock::Kind::Table) {
                const SheetTable& table = block.table;
                auto* shown = window->findChild<QTableWidget*>(table.name);
                QVERIFY2(shown, qPrintable(table.name));
                QCOMPARE(shown->columnCount(), int(table.columns.size()));
                for (int c = 0; c < shown->columnCount(); ++c)
                    QCOMPARE(shown->horizontalHeaderItem(c)->text(), table.columns[size_t(c)].title);
                // The window may keep more rows than the sheet holds, but not fewer; only the
                // sheet's rows are compared.
                QVERIFY(shown->rowCount() >= int(table.rows.size()));
                for (int r = 0; r < int(table.rows.size()); ++r)
                    for (int c = 0; c < shown->columnCount(); ++c)
                        QCOMPARE(cell(*window, table.name, r, c), table.rows[size_t(r)].value(c));
                QCOMPARE(
                    TestSupport::labelText(window.get(), qPrintable(table.name + QStringLiteral("Title"))),
                    table.title);
                ++tables;
            } else if (!block.note.name.isEmpty() && block.note.name != QStringLiteral("ChartTitle")) {
                QCOMPARE(TestSupport::labelText(window.get(), qPrintable(block.note.name)), block.note.text);
                ++notes;
            }
        }
    }
    // The counts keep the loop from passing on an empty sheet. Adding or removing a table means
    // changing the number here.
    QCOMPARE(tables, 10);
    QVERIFY(notes >= 5);
    // The chart's title is the chart's own.
    auto* chart = window->findChild<QChartView*>(QStringLiteral("Chart"));
    QCOMPARE(chart->chart()->title(), sheet.note(QStringLiteral("ChartTitle"))->text);
}

namespace {

// Whether every place the PDF holds word (pdftotext's boxes) is inked at both its ends on the page
// as drawn (pdftoppm), so that no cell's edge cuts a character of it off.
bool drawnWhole(const QString& pdf, const QString& word)
{
    // With -bbox, pdftotext writes one element per word with its box in points, measured from the
    // top left of the page.
    QProcess boxes;
    boxes.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!boxes.waitForFinished(20000) || boxes.exitCode() != 0)
        return false;
    // A PDF point is 1/72 inch, so at 144 dots an inch each point is two pixels: a word starting
    // at 100.5 points starts at pixel 201.
    constexpr int kDpi = 144;
    const double scale = kDpi / 72.0;
    // Captures 1 to 4 are the edges in the order left, top, right, bottom; capture 5 is the word
    // itself.
    const QRegularExpression box(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    // Splitting at the opening of each page leaves the document's head in element 0, so an
    // element's index equals its page number in the PDF. The loop starts at 1 for that reason, and
    // the same number is handed to pdftoppm.
    const QStringList pages =
        QString::fromUtf8(boxes.readAllStandardOutput()).split(QStringLiteral("<page "));
    int found = 0;
    for (qsizetype number = 1; number < pages.size(); ++number) {
        QImage page;
        for (const QRegularExpressionMatch& match : box.globalMatch(pages[number])) {
            if (match.captured(5) != word)
                continue;
            ++found;
            // The page is rendered only when the word is first met on it, and the picture then
            // serves the other matches of that page.
            if (page.isNull()) {
                const QString picture = pdf + QStringLiteral(".page");
                const QString at = QString::number(number);
                // With -singlefile the picture is named exactly after the given root plus .png.
                // Without it a page number would be added, and the load below would not find the
                // file.
                if (QProcess::execute(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(kDpi),
                                       QStringLiteral("-f"), at, QStringLiteral("-l"), at,
                                       QStringLiteral("-singlefile"), pdf, picture}) != 0)
                    return false;
                page.load(picture + QStringLiteral(".png"));
            }
            const QRect area(
                QPoint(int(match.captured(1).toDouble() * scale), int(match.captured(2).toDouble() * scale)),
                QPoint(int(match.captured(3).toDouble() * scale), int(match.captured(4).toDouble() * scale)));
            // The ink spans the box to within a third of a character at either end: a cell that cut
            // the first or last character would leave that much of it blank.
            const double character = double(area.width()) / double(word.size());
            // Both ends start at the opposite edge and move outwards as ink is found. A box
            // without any ink keeps them crossed, so its gap is nearly the whole width and the
            // check below fails.
            int left = area.right();
            int right = area.left();
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left() - 1; x <= area.right() + 1; ++x)
                    if (page.valid(x, y) && qGray(page.pixel(x, y)) < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            // For 24/06/02 in a box 80 pixels wide, a character counts as 10 pixels and the limit
            // is about 3.3: ink that starts 4 pixels in fails, 3 pixels in passes.
            if (left - area.left() > character / 3 || area.right() - right > character / 3)
                return false;
        }
    }
    // A word that the PDF does not hold at all counts as not drawn, so a misspelt word cannot
    // pass.
    return found > 0;
}

} // namespace

// Records three runs for two courses and checks which of them the table of best records takes,
// then checks the same figures in the saved PDF, first as text and then as ink on the page.
void tst_Treport::japaneseRecordsFollowTheScoreTables()
{
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    // The course number carries the way of input in its lowest bit: course 9 is odd and so kana,
    // course 0 is romaji. Hits are the score plus the 4 misses, so a score of 88 comes with 92
    // hits.
    const auto japanese = [&f](int course, int mode, int score, int day, RunEnding ending) {
        RunRecord run;
        run.user = kYamada;
        run.drill = Drill::Japanese;
        run.course = course;
        run.inputWay = course % 2;
        run.timeMode = mode;
        run.ending = ending;
        run.startedAt = QDateTime(QDate(2024, 6, day), QTime(20, 15, 30));
        run.seconds = mode == 0 ? 30 : 60;
        run.hits = score + 4;
        run.misses = 4;
        run.score = score;
        // QCOMPARE returns only from this lambda when it fails. The test is marked as failed but
        // goes on with the next run.
        QCOMPARE(f.history.record(run), HistoryStatus::Written);
    };
    japanese(9, 1, 88, 2, RunEnding::Timed); // ことわざ in kana, 1 minute
    japanese(9, 1, 95, 3, RunEnding::Exit);  // left early
    japanese(0, 0, 41, 4, RunEnding::Timed); // the first list in romaji, 30 seconds
    auto window = f.open();
    QVERIFY(TestSupport::showActive(*window));
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("Japanese"));
    QVERIFY(table);
    QVERIFY(table->isVisibleTo(window.get()));
    // Three runs make two rows, because the two runs of course 9 share one.
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(cell(*window, QStringLiteral("Japanese"), 0, 0), QStringLiteral("言葉（小学１・２年）"));
    QCOMPARE(cell(*window, QStringLiteral("Japanese"), 0, 2), QStringLiteral("41"));
    // This course was run for 30 seconds only, so its one-minute score shows a dash. The 30-second
    // score is in column 2, the one-minute score in column 6.
    QCOMPARE(cell(*window, QStringLiteral("Japanese"), 0, 6), QStringLiteral("－"));
    QCOMPARE(cell(*window, QStringLiteral("Japanese"), 1, 1), QStringLiteral("かな"));
    // 88 and not 95: the higher score belongs to the run that was left early, and such a run sets
    // no record.
    QCOMPARE(cell(*window, QStringLiteral("Japanese"), 1, 6), QStringLiteral("88"));
    QCOMPARE(cell(*window, QStringLiteral("Japanese"), 1, 7), QStringLiteral("92"));
    QCOMPARE(cell(*window, QStringLiteral("Japanese"), 1, 9), QStringLiteral("24/06/02 20:15:30"));
    QCOMPARE(TestSupport::labelText(window.get(), "JapaneseTitle"),
             QStringLiteral("日本語入力練習の最高記録"));

    // The printed page holds it too.
    const QString pdf = f.folder() + QStringLiteral("japanese.pdf");
    QVERIFY(window->savePdfTo(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(text.waitForFinished(20000) && text.exitCode() == 0, "pdftotext could not read the PDF");
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& word : {QStringLiteral("日本語入力練習の最高記録"), QStringLiteral("ことわざ"),
                                QStringLiteral("24/06/02 20:15:30"), QStringLiteral("24/06/04 20:15:30")})
        QVERIFY2(page.contains(word), qPrintable(word));
    // The text is there whatever its cell cuts off: every date is drawn whole, its first and last
    // digit inked on the page.
    for (const QString& word : {QStringLiteral("24/06/02"), QStringLiteral("20:15:30")})
        QVERIFY2(drawnWhole(pdf, word), qPrintable(word));
}

// With nobody signed in, the window opens without a user, puts the focus on the list and keeps
// saving disabled until one is chosen. Choosing changes the report only, not who is signed in.
void tst_Treport::withoutASignedInUserTheListIsOffered()
{
    ReportFixture f;
    f.state.CurrentUser.clear();
    auto window = f.open();
    QVERIFY(TestSupport::showActive(*window));
    auto* users = window->findChild<QComboBox*>(QStringLiteral("UserList"));
    // An index of -1 means that no entry is selected, so no user is shown as chosen by default.
    QCOMPARE(users->currentIndex(), -1);
    QCOMPARE(QApplication::focusWidget(), users);
    QVERIFY(!button(*window, "SavePdf")->isEnabled());
    // The cell has to exist and be empty; a missing one would read as "(no cell)" and fail.
    QCOMPARE(cell(*window, QStringLiteral("Table1"), 0, 0), QString());

    // Chosen from the keyboard: the report follows and nobody is signed in.
    QTest::keyClick(users, Qt::Key_Down);
    // From no selection the first press reaches suzuki and this second one Yamada, in the order
    // the fixture registered them.
    QTest::keyClick(users, Qt::Key_Down);
    QCOMPARE(window->user(), kYamada);
    QCOMPARE(window->data().runCount, 25);
    QVERIFY(button(*window, "SavePdf")->isEnabled());
    QVERIFY(f.state.CurrentUser.isEmpty());
}

void tst_Treport::progressAndWeakKeysFollowTheChoices()
{
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    auto window = f.open();
    auto* chartView = window->findChild<QChartView*>(QStringLiteral("Chart"));
    // Looked up again on each call, because a change of the choices may replace the series and
    // leave an older pointer dangling.
    const auto scoreSeries = [&] { return static_cast<QLineSeries*>(chartView->chart()->series().at(0)); };
    // Position, home row, 30 seconds: every run (a line and its dots), the average and the best
    // record line.
    QCOMPARE(scoreSeries()->count(), 25);
    // The last point is the run with index 24, and 37 + 24 makes 61.
    QCOMPARE(scoreSeries()->at(24).y(), 61.0);
    QCOMPARE(chartView->chart()->series().size(), 4);
    // The best score comes from the settings record and not from the runs plotted, which reach
    // only 61.
    QCOMPARE(window->data().progress.bestScore, 66);

    auto* mode = window->findChild<QComboBox*>(QStringLiteral("Mode"));
    mode->setCurrentIndex(1);
    // QComboBox sends activated only when a user picks an entry, so after setCurrentIndex the test
    // sends it itself to make the window follow.
    Q_EMIT mode->activated(1);
    QCOMPARE(scoreSeries()->count(), 0);
    QCOMPARE(chartView->chart()->series().size(), 2); // no best record for one minute yet

    QCOMPARE(cell(*window, QStringLiteral("Weakest"), 0, 1), QStringLiteral("."));
    // 20 runs of five keystrokes: three asks, two of them missed once.
    QCOMPARE(cell(*window, QStringLiteral("Weakest"), 0, 3), QStringLiteral("60"));
    QCOMPARE(cell(*window, QStringLiteral("Weakest"), 0, 4), QStringLiteral("40"));
    // 40 misses in 60 + 40 keystrokes: the rate is taken over all keystrokes, not over the asks
    // alone, which would give 66.7%.
    QCOMPARE(cell(*window, QStringLiteral("Weakest"), 0, 5), QStringLiteral("40.0%"));
    QCOMPARE(cell(*window, QStringLiteral("Weakest"), 1, 1), QStringLiteral("A"));
    // Twenty of the 25 daily runs are the ones with index 5 to 24, hence 6 May to 25 May.
    QCOMPARE(TestSupport::labelText(window.get(), "KeyWindowText"),
             QStringLiteral("直近20回の練習が対象：20回分（2024/05/06〜2024/05/25）"));
    auto* keyWindow = window->findChild<QComboBox*>(QStringLiteral("KeyWindow"));
    // The first entry stands for the last 10 runs, so the asks for this key fall from 60 to 10
    // times 3.
    keyWindow->setCurrentIndex(0);
    Q_EMIT keyWindow->activated(0);
    QCOMPARE(cell(*window, QStringLiteral("Weakest"), 0, 3), QStringLiteral("30"));
    QCOMPARE(window->data().weak.runs, 10);
    QCOMPARE(cell(*window, QStringLiteral("Fingers"), 0, 0), QStringLiteral("左小指"));
    // The fixture types A and the full stop only. The left little finger therefore has A's one
    // miss in ten, and the finger in the next row, never asked for, shows a dash instead of 0%.
    QCOMPARE(cell(*window, QStringLiteral("Fingers"), 0, 3), QStringLiteral("10.0%"));
    QCOMPARE(cell(*window, QStringLiteral("Fingers"), 1, 3), QStringLiteral("－"));
    // The picture shades the weaker key deeper.
    const WeakKeys& weak = window->data().weak;
    // Less green means a deeper shade, so the key missed at 40% must have less of it than the one
    // missed at 10%.
    QVERIFY(KeyShadeView::shade(weak.keys[46]).green() < KeyShadeView::shade(weak.keys[26]).green());
}

// The steps expected are 2, 5 or 10 times a power of ten: a score of 37 goes with steps of 10,
// scores of 140 and 250 with 50, and 1234 with 500. A score of 3 still gets steps of 2.
void tst_Treport::theRunAxisCountsWholeRuns_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("score"); // of every run
    QTest::addColumn<int>("scoreStep");
    QTest::newRow("one run") << 1 << 37 << 10;
    QTest::newRow("two runs") << 2 << 8 << 2;
    QTest::newRow("three runs") << 3 << 3 << 2;
    QTest::newRow("seven runs") << 7 << 140 << 50;
    QTest::newRow("25 runs") << 25 << 250 << 50;
    QTest::newRow("1000 runs") << 1000 << 1234 << 500;
}

void tst_Treport::theRunAxisCountsWholeRuns()
{
    // Every tick of the run axis stands on a whole run, so no label repeats a number; every run is
    // inside the axis, not on its edge; the scores are ticked on round numbers.
    QFETCH(int, runs);
    QFETCH(int, score);
    QFETCH(int, scoreStep);
    ProgressSeries series;
    // Every run gets the same score and average, so the height of the score axis depends on one
    // number only. No best score is set here.
    series.points.resize(size_t(runs), ProgressPoint{QDateTime(), score, double(score)});
    // The chart belongs to this pointer as long as no scene has taken it over.
    std::unique_ptr<QChart> chart(ProgressChart::make(series));
    const auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // With dynamic ticks the axis places them at the anchor plus multiples of the interval. The
    // loop below repeats that rule, so it says nothing about an axis of the fixed type.
    QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
    QList<double> ticks;
    for (double at = axis->tickAnchor(); at <= axis->max(); at += axis->tickInterval())
        ticks.append(at);
    // The upper bound keeps the labels readable: with 1000 runs the interval has to be large
    // enough to leave at most 11 ticks.
    QVERIFY(ticks.size() >= 1 && ticks.size() <= 11);
    QCOMPARE(ticks.first(), 1.0);
    for (double at : ticks)
        QVERIFY2(at == std::floor(at), qPrintable(QString::number(at)));
    // The first and the last run lie strictly inside the axis, so the dots at run 1 and at the
    // last run are not cut in half by the plot's edge.
    QVERIFY(axis->min() < 1 && axis->max() > runs);

    const auto* scores = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(scores);
    QCOMPARE(scores->tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(scores->min(), 0.0);
    QCOMPARE(scores->tickAnchor(), 0.0);
    QCOMPARE(scores->tickInterval(), double(scoreStep));
    // The axis ends on a step strictly above the score. For 37 in steps of 10 that is 40 or more;
    // for 250 in steps of 50 it cannot be 250 itself and has to be at least 300.
    QVERIFY(scores->max() > score);
    QCOMPARE(std::fmod(scores->max(), scoreStep), 0.0);
    // A run is drawn as a dot over the lines, a single one too, unless there are too many to tell
    // apart.
    const auto* line = qobject_cast<QLineSeries*>(chart->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->count(), runs);
    // The dots are added last, which draws them over the lines. Beyond 200 runs the last series is
    // of another type, and the cast gives null.
    const auto* dots = qobject_cast<QScatterSeries*>(chart->series().constLast());
    QCOMPARE(dots != nullptr, runs <= 200);
    if (dots)
        QCOMPARE(dots->count(), runs);
}

void tst_Treport::aSingleRunOnTheBestLineIsSeen()
{
    // One full-time run: its score is the best, and its dot lies on the dashed best line.
    ProgressSeries series;
    // One point at run 1, with score and average both 37, the same height as the best line set
    // next; the lines and the dot all meet there.
    series.points.push_back(ProgressPoint{QDateTime(), 37, 37.0});
    series.bestScore = 37;
    series.bestWhen = QStringLiteral("2026/12/01");
    QGraphicsScene scene;
    QChart* chart = ProgressChart::make(series);
    // The scene takes ownership of the chart and deletes it, which is why no smart pointer holds
    // it here.
    scene.addItem(chart);
    // The chart gets its size before it is drawn and before positions are mapped, since both
    // depend on its layout. The size equals the image, so scene coordinates and pixels agree one
    // to one.
    chart->resize(480, 320);
    QImage image(480, 320, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and those could otherwise count as blue.
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own so that painting has ended before the pixels are
        // read.
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 480, 320), QRectF(0, 0, 480, 320));
    }
    // Maps the run's value, run 1 at score 37, through the axes of the score line to a place in
    // the chart, which is also its pixel in the image.
    const QPoint at = chart->mapToPosition(QPointF(1, 37), chart->series().value(0)).toPoint();
    // The score's blue, not the best line's red, over a dot's area around the run.
    const QColor blue(0x1F, 0x5F, 0xBF);
    // Counts within a square of 9 by 9 pixels, 81 in all. The tolerance of 24 per channel takes in
    // slightly blended pixels but neither white nor red.
    int bluePixels = 0;
    for (int y = at.y() - 4; y <= at.y() + 4; ++y)
        for (int x = at.x() - 4; x <= at.x() + 4; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - blue.red()) < 24 && qAbs(pixel.green() - blue.green()) < 24 &&
                qAbs(pixel.blue() - blue.blue()) < 24)
                ++bluePixels;
        }
    // A thin line crossing the square could not be told from a dot by a single pixel, so at least
    // 16 of the 81 have to be blue.
    QVERIFY2(bluePixels >= 16, qPrintable(QString::number(bluePixels)));
}

void tst_Treport::pdfHoldsTheUserNameAndTheFigures_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("saved as PDF") << false;
    QTest::newRow("printed, as the print dialog and the preview print") << true;
}

// Produces the report in one of two ways, through a printer or through the window's own saving,
// and holds both to the same text, so the two ways cannot drift apart.
void tst_Treport::pdfHoldsTheUserNameAndTheFigures()
{
    QFETCH(bool, printed);
    // Looked up first, so that a machine without the tool gets a message that names it instead of
    // an empty text further down.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils, installed by scripts/setup) is missing");
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    auto window = f.open();
    const QString path = f.folder() + QStringLiteral("report.pdf");
    if (printed) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // The time comes from the fixture's clock, so the date on the page does not depend on the
        // day the test runs.
        ReportPages::paint(printer, window->sheet(), f.clock.now());
    } else {
        QVERIFY(window->savePdfTo(path));
    }
    // Set this variable to a path to keep the PDF for a look at it. QFile::copy does not
    // overwrite, so a file already there stays and the first one written is the one kept.
    if (!qEnvironmentVariableIsEmpty("KIBARIN_KEEP_PDF"))
        QFile::copy(path, qEnvironmentVariable("KIBARIN_KEEP_PDF"));
    QVERIFY(TestSupport::readFile(path).startsWith("%PDF"));

    QProcess process;
    process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // pdftotext ends each page with a form feed. The empty piece after the last one is dropped, or
    // it would count as a page.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    // The score tables and the Japanese drill's records take one page or two, as the paper's
    // margins leave room; the progress, the weak keys and the keys' times one each.
    QVERIFY2(pages.size() == 4 || pages.size() == 5, qPrintable(QString::number(pages.size())));
    for (const QString& page : pages)
        QVERIFY2(page.contains(kYamada), qPrintable(page));
    // Counted from the end, because the score tables take one page or two. With five pages this is
    // index 1, with four it is index 0: the last page before the progress chart in either case.
    QVERIFY(pages[pages.size() - 4].contains(QStringLiteral("級に必要なこと")));
    QVERIFY(pages[0].contains(QStringLiteral("日本語入力練習の最高記録")) ||
            pages[1].contains(QStringLiteral("日本語入力練習の最高記録")));
    QVERIFY(pages.back().contains(QStringLiteral("ミスの多いキーの変化")));
    QVERIFY(pages[0].contains(QStringLiteral("成績表")));
    QVERIFY(pages[0].contains(QStringLiteral("総打数 18342")));
    QVERIFY(pages[0].contains(QStringLiteral("ポジション練習３０秒")));
    QVERIFY(pages[0].contains(QStringLiteral("単語練習１分")));
    // The layout mode fills the space between columns with a varying number of blanks, so the
    // figures are matched with any white space between them.
    const QRegularExpression homeRow(
        QStringLiteral("ホームポジション\\s+68\\s+2\\s+66\\s+24/05/12 19:42:07"));
    QVERIFY2(pages[0].contains(homeRow), qPrintable(pages[0]));
    QVERIFY(pages[0].contains(QRegularExpression(QStringLiteral("ＭＳ－ＤＯＳ\\s+143\\s+11\\s+132"))));
    QVERIFY(pages[pages.size() - 3].contains(QStringLiteral("推移")));
    // Rank, key, finger, asks, misses and rate of the weakest key over the last 20 runs, the same
    // 60, 40 and 40.0% that the window shows.
    QVERIFY(pages[pages.size() - 2].contains(
        QRegularExpression(QStringLiteral("1\\s+\\.\\s+右薬指\\s+60\\s+40\\s+40.0%"))));
}

void tst_Treport::everyChartGoesIntoThePdfWhenAsked()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils, installed by scripts/setup) is missing");
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    // A second choice with runs, the word drill beside the fixture's position drill, so that there
    // is a chart which the window does not show but the PDF can take in.
    QCOMPARE(f.history.recordAll(3,
                                 [](qint64 i, RunRecord& run) {
                                     run.user = kYamada;
                                     run.drill = Drill::Word;
                                     run.course = 2;
                                     run.timeMode = 1;
                                     run.startedAt = QDateTime(QDate(2024, 6, 1), QTime(19, 0)).addDays(i);
                                     run.seconds = 60;
                                     run.score = 90 + int(i);
                                 }),
             HistoryStatus::Written);
    auto window = f.open();
    // Saves and reads back the PDF on each call, over the same path. A failed save returns a text
    // of its own, which then appears in the message of the check that follows.
    const auto pdfText = [&] {
        const QString path = f.folder() + QStringLiteral("charts.pdf");
        if (!window->savePdfTo(path))
            return QStringLiteral("(not saved)");
        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        process.waitForFinished(20000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    // The choice is drill, course and time mode. The text comes from the function that words the
    // charts, so the test does not depend on the wording.
    const QString wordChart = ReportTexts::choice({Drill::Word, 2, 1});
    const QString positionChart = ReportTexts::choice({Drill::Position, 0, 0});
    QString text = pdfText();
    QVERIFY2(text.contains(positionChart) && !text.contains(wordChart), qPrintable(text));
    // The hint about the check box is the window's alone: never on the paper.
    QVERIFY2(!text.contains(QStringLiteral("推移をすべて入れる")), qPrintable(text));
    QVERIFY(TestSupport::labelText(window.get(), "ChartNote").contains(QStringLiteral("推移をすべて入れる")));

    window->findChild<QCheckBox*>(QStringLiteral("EveryChart"))->setChecked(true);
    // printedSheet holds one chart for each of the two choices that have runs, while sheet keeps
    // to what the window shows.
    QCOMPARE(window->printedSheet().charts.size(), size_t(2));
    text = pdfText();
    QVERIFY2(text.contains(positionChart) && text.contains(wordChart), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("直近3回（2024/06/01〜2024/06/03）")));
    // The window still shows the chart chosen.
    QCOMPARE(window->sheet().charts.size(), size_t(1));
}

void tst_Treport::everyWordOfThePagesIsOnThePaper_data()
{
    QTest::addColumn<int>("paper"); // a QPageSize::PageSizeId
    QTest::addColumn<bool>("printed");
    QTest::newRow("A4, saved as PDF") << int(QPageSize::A4) << false;
    QTest::newRow("A4, printed") << int(QPageSize::A4) << true;
    // Letter is wider than A4 but about 18 mm shorter, so a page that just fits A4 in height can
    // run off its lower edge.
    QTest::newRow("Letter, saved as PDF") << int(QPageSize::Letter) << false;
    QTest::newRow("Letter, printed") << int(QPageSize::Letter) << true;
}

// Compares the box of each word in the PDF with the area the page layout allows for printing. That
// area is taken from the printer or from the PDF layout, whichever drew the pages, as their
// margins may differ.
void tst_Treport::everyWordOfThePagesIsOnThePaper()
{
    // Every key is asked for once, so each key box shows its rate in its bottom right corner: the
    // last box of a row is on the paper when its number is.
    QFETCH(int, paper);
    QFETCH(bool, printed);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils, installed by scripts/setup) is missing");
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    RunRecord every;
    every.user = kYamada;
    every.startedAt = QDateTime(QDate(2024, 6, 1), QTime(19, 0));
    every.seconds = 30;
    // One correct keystroke for each key makes hits and score equal to the number of keys, with no
    // misses.
    every.hits = every.score = KeyTally::kKeys;
    // Keys are numbered from 1, so the last one is kKeys itself.
    for (int key = 1; key <= KeyTally::kKeys; ++key)
        every.keys.count(key, false);
    QCOMPARE(f.history.record(every), HistoryStatus::Written);
    auto window = f.open();
    const QString path = f.folder() + QStringLiteral("report.pdf");
    const QPageSize size(static_cast<QPageSize::PageSizeId>(paper));
    QRectF printable;
    if (printed) {
        QPrinter printer(QPrinter::HighResolution);
        window->setUpPrinter(printer);
        // Set after setUpPrinter, so that the paper of this row holds whatever the window's own
        // setup chose.
        printer.setPageSize(size);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        ReportPages::paint(printer, window->sheet(), f.clock.now());
        // Read from the printer after painting, so the margins are the ones that were in force for
        // the pages.
        printable = printer.pageLayout().paintRect(QPageLayout::Point);
    } else {
        TestSupport::writeFile(path, ReportPages::pdf(window->sheet(), f.clock.now(), size));
        printable = ReportPages::pdfLayout(size).paintRect(QPageLayout::Point);
    }

    QProcess process;
    process.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    const QString boxes = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression pageTag(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    const QRegularExpression wordTag(
        QStringLiteral("<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" "
                       "yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    QStringList pages = boxes.split(QStringLiteral("</page>"));
    pages.removeLast(); // what follows the last page
    QVERIFY(pages.size() >= 3);
    // Half a point for rounding.
    const QRectF allowed = printable.adjusted(-0.5, -0.5, 0.5, 0.5);
    QStringList keyboard;
    for (int page = 0; page < pages.size(); ++page) {
        const auto paperSize = pageTag.match(pages[page]);
        QVERIFY(paperSize.hasMatch());
        // Both widths are in points. Rounding takes away the fraction by which a paper size in
        // points can differ between Qt and the PDF.
        QCOMPARE(qRound(paperSize.captured(1).toDouble()), qRound(size.size(QPageSize::Point).width()));
        for (auto word = wordTag.globalMatch(pages[page]); word.hasNext();) {
            const auto box = word.next();
            const QRectF at(QPointF(box.captured(1).toDouble(), box.captured(2).toDouble()),
                            QPointF(box.captured(3).toDouble(), box.captured(4).toDouble()));
            QVERIFY2(allowed.contains(at),
                     qPrintable(QStringLiteral("page %1: %2 at %3,%4-%5,%6 outside %7,%8-%9,%10")
                                    .arg(page + 1)
                                    .arg(box.captured(5))
                                    .arg(at.left())
                                    .arg(at.top())
                                    .arg(at.right())
                                    .arg(at.bottom())
                                    .arg(printable.left())
                                    .arg(printable.top())
                                    .arg(printable.right())
                                    .arg(printable.bottom())));
            // The keyboard picture is on the last page, so only that page's words are kept for the
            // check of the key caps.
            if (page == pages.size() - 1)
                keyboard.append(box.captured(5));
        }
    }
    // The loop above judges only words that the PDF holds and would not notice a key that is
    // missing altogether. These caps are therefore looked for by name.
    for (const QString& cap :
         {QStringLiteral("¥"), QStringLiteral("]"), QStringLiteral("/"), QStringLiteral("1")})
        QVERIFY2(keyboard.contains(cap), qPrintable(keyboard.join(u' ')));
}

void tst_Treport::certificateOfAPassedLevel_data()
{
    // The number is the index in the window's list of papers, with A4 first and A5 second.
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("paperName");
    QTest::newRow("A4") << 0 << QStringLiteral("A4");
    QTest::newRow("A5") << 1 << QStringLiteral("A5");
}

// Starts with no level passed, when no certificate can be had, then records a passed run and
// checks the certificate's paper, wording and margins in the saved PDF.
void tst_Treport::certificateOfAPassedLevel()
{
    QFETCH(int, paper);
    QFETCH(QString, paperName);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    QVERIFY2(!pdftotext.isEmpty() && !pdfinfo.isEmpty(),
             "pdftotext and pdfinfo (poppler-utils, installed by scripts/setup) are missing");
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    // Class and school are set before the window opens, since both names appear on the
    // certificate.
    f.state.ClassName = QStringLiteral("1年2組");
    f.state.SchoolName = QStringLiteral("市立みなみ小学校");
    // The levels are read from the data folder, so the list that the build put beside the program
    // is copied there before the window opens.
    QVERIFY(QFile::copy(TestSupport::builtAppDir() + QStringLiteral("levels.txt"),
                        f.folder() + QStringLiteral("levels.txt")));
    auto window = f.open();
    // Before any level: nothing to certify.
    QVERIFY(!button(*window, "SaveCertificate")->isEnabled());
    // The method refuses by itself too, not only through the disabled button, because a caller can
    // reach it directly.
    QVERIFY(!window->saveCertificateTo(f.folder() + QStringLiteral("none.pdf")));

    RunRecord passed;
    passed.user = kYamada;
    passed.className = f.state.ClassName;
    passed.drill = Drill::Japanese;
    // Course numbers count each list twice, once for each way of input: list 5 in romaji is 10 and
    // in kana would be 11. This matches course 9 above, list 4 in kana.
    passed.course = 5 * 2; // 短い文 in ローマ字
    passed.listName = QStringLiteral("短い文");
    passed.timeMode = int(TimeModeValue::Minute);
    passed.startedAt = QDateTime(QDate(2026, 12, 3), QTime(10, 15));
    passed.seconds = 60;
    // 260 hits and 4 misses give the score of 256 and, rounded, the 98.5% on the certificate. 145
    // kana in 60 seconds appear there as 145 a minute.
    passed.hits = 260;
    passed.misses = 4;
    passed.score = 256;
    passed.kana = 145;
    passed.level = QStringLiteral("1級");
    QCOMPARE(f.history.record(passed), HistoryStatus::Written);
    // Opened anew, because the first window had read the history before this run was recorded.
    window = f.open();
    auto* levels = window->findChild<QComboBox*>(QStringLiteral("CertificateLevel"));
    QCOMPARE(levels->count(), 1);
    QCOMPARE(levels->currentText(), QStringLiteral("ローマ字 1級"));
    QCOMPARE(cell(*window, QStringLiteral("Levels"), 1, 4), QStringLiteral("初段"));
    // Its table shows its rows and no blank below them, however tall the window.
    window->show();
    // Heights are settled only once the window is on screen, so the check of the table waits for
    // that.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto* levelsTable = window->findChild<QTableWidget*>(QStringLiteral("Levels"));
    const int last = levelsTable->rowCount() - 1;
    // The position of the last row plus its height is where the rows end. The visible area must
    // end there as well: less would hide a row, more would leave a blank.
    QCOMPARE(levelsTable->viewport()->height(),
             levelsTable->rowViewportPosition(last) + levelsTable->rowHeight(last));
    window->findChild<QComboBox*>(QStringLiteral("CertificatePaper"))->setCurrentIndex(paper);
    const QString path = f.folder() + QStringLiteral("certificate.pdf");
    QVERIFY(window->saveCertificateTo(path));
    if (!qEnvironmentVariableIsEmpty("KIBARIN_KEEP_PDF"))
        QFile::copy(path, qEnvironmentVariable("KIBARIN_KEEP_PDF"));

    QProcess info;
    info.start(pdfinfo, {path});
    QVERIFY(info.waitForFinished(20000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // QPageSize gives the upright size, A4 being 595 by 842 points. The page lies on its side, so
    // the width measured is compared with the height here, and the other way round.
    const QSizeF size = QPageSize(paper == 1 ? QPageSize::A5 : QPageSize::A4).size(QPageSize::Point);
    // One landscape page of the paper chosen.
    QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\n"))), qPrintable(infoText));
    const QRegularExpression pageSize(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto measured = pageSize.match(infoText);
    QVERIFY2(measured.hasMatch(), qPrintable(infoText));
    QCOMPARE(qRound(measured.captured(1).toDouble()), qRound(size.height()));
    QCOMPARE(qRound(measured.captured(2).toDouble()), qRound(size.width()));
    QVERIFY2(infoText.contains(paperName), qPrintable(infoText));

    QProcess text;
    text.start(pdftotext, {path, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    // Wide letter spacing and line breaks can split a phrase anywhere, so blanks, line ends and
    // ideographic spaces are removed from the text, and the ideographic ones from each expected
    // phrase too.
    const QString words =
        QString::fromUtf8(text.readAllStandardOutput()).remove(u' ').remove(u'\n').remove(u'\u3000');
    for (const QString& expected :
         {QStringLiteral("認　定　証"), kYamada + QStringLiteral("　殿"), QStringLiteral("ローマ字　1級"),
          QStringLiteral("2026年12月3日"), QStringLiteral("短い文"), QStringLiteral("145かな/分"),
          QStringLiteral("正確さ98.5%"), QStringLiteral("市立みなみ小学校　1年2組")})
        QVERIFY2(words.contains(QString(expected).remove(u'\u3000')), qPrintable(expected + u'|' + words));

    // Every word within the printable area.
    QProcess boxes;
    boxes.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QVERIFY(boxes.waitForFinished(20000));
    const QString boxText = QString::fromUtf8(boxes.readAllStandardOutput());
    // Margins of 12 mm on the chosen paper, in points, with half a point allowed for rounding.
    // They are stated here on their own, so a change of the certificate's margins has to be made
    // here as well.
    const QRectF printable =
        QPageLayout(QPageSize(paper == 1 ? QPageSize::A5 : QPageSize::A4), QPageLayout::Landscape,
                    QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter)
            .paintRect(QPageLayout::Point)
            .adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRegularExpression wordTag(
        QStringLiteral("<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" "
                       "xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    int count = 0;
    for (auto word = wordTag.globalMatch(boxText); word.hasNext(); ++count) {
        const auto box = word.next();
        const QRectF at(QPointF(box.captured(1).toDouble(), box.captured(2).toDouble()),
                        QPointF(box.captured(3).toDouble(), box.captured(4).toDouble()));
        QVERIFY2(printable.contains(at), qPrintable(box.captured(5)));
    }
    // Without a least number of words, a PDF with no readable text would pass the loop above.
    QVERIFY(count >= 8);
}

void tst_Treport::savingNeverReplacesAFileUnasked_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("kept when the answer is no") << false;
    QTest::newRow("replaced when the answer is yes") << true;
}

// Saves onto an existing file and answers the question with no or yes. Afterwards a second save,
// to a new name, goes out in the other encoding.
void tst_Treport::savingNeverReplacesAFileUnasked()
{
    QFETCH(bool, replace);
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    auto window = f.open();
    const QString path = f.folder() + QStringLiteral("class.csv");
    f.choose(path);
    TestSupport::writeFile(path, "old results");
    // The answer is laid ready before the click, because the question comes up and is answered
    // while click is still running.
    f.boxes.answers = {replace ? BoxAnswer::Yes : BoxAnswer::No};
    auto* status = window->findChild<QLabel*>(QStringLiteral("Status"));
    status->setText(QStringLiteral("D:/old.pdf に保存しました"));

    button(*window, "SaveCsv")->click();
    QCOMPARE(f.files.asked.size(), 1);
    // The proposed name is the user's name and the day of the fixture's clock, 5 March 2024.
    QVERIFY2(f.files.asked[0].endsWith(QStringLiteral("/山田太郎_20240305.csv")),
             qPrintable(f.files.asked[0]));
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown[0].buttons, BoxButtons::YesNo);
    QVERIFY(f.boxes.shown[0].text.contains(QStringLiteral("class.csv")));
    const QByteArray written = TestSupport::readFile(path);
    if (!replace) {
        QCOMPARE(written, QByteArray("old results"));
        // The line no longer speaks of a save that did not happen.
        QVERIFY2(!status->text().contains(QStringLiteral("保存しました")), qPrintable(status->text()));
        return;
    }
    QVERIFY(status->text().contains(QStringLiteral("class.csv に保存しました")));
    // The file starts with the three bytes of the UTF-8 byte order mark, which are cut off before
    // the text is compared.
    QVERIFY(written.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(written.mid(3));
    QVERIFY(text.startsWith(QStringLiteral("成績表\r\nユーザー名,山田太郎\r\n総打数,18342\r\n")));
    // One line for each of the fixture's 25 runs, recognised by drill, course, time mode, ending
    // and seconds.
    QCOMPARE(text.count(QStringLiteral(",ポジション練習,ホームポジション,３０秒,時間,30,")), 25);

    // In code page 932 when asked, and a new file needs no question.
    window->findChild<QWidget*>(QStringLiteral("Cp932"))->setProperty("checked", true);
    // The path is chosen without an extension, and the file read below is sjis.csv: the window
    // adds the ending itself.
    f.choose(f.folder() + QStringLiteral("sjis"));
    button(*window, "SaveCsv")->click();
    QCOMPARE(f.boxes.shown.size(), 1);
    // The same text in the other encoding and without a byte order mark: comparing all the bytes
    // shows that only the encoding changed.
    QCOMPARE(TestSupport::readFile(f.folder() + QStringLiteral("sjis.csv")), *Cp932::encode(text));
}

void tst_Treport::aFailedWriteSaysSoAndLeavesNoFile()
{
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    auto window = f.open();
    // The folder in this path does not exist, so the file cannot be created, whatever rights the
    // user running the test has.
    const QString path = f.folder() + QStringLiteral("missing/report.pdf");
    f.choose(path);
    button(*window, "SavePdf")->click();
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown[0].icon, BoxIcon::Warning);
    QVERIFY(f.boxes.shown[0].text.contains(QStringLiteral("書き込めませんでした")));
    QVERIFY(!QFile::exists(path));
    // Hidden files are listed too, so a temporary file left behind under a similar name would be
    // found.
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("report")),
             QStringList());
}

void tst_Treport::aLongCsvShowsProgressAndCanBeCancelled_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("written to the end") << false;
    QTest::newRow("cancelled: the old file stays whole") << true;
}

void tst_Treport::aLongCsvShowsProgressAndCanBeCancelled()
{
    QFETCH(bool, cancel);
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    // Added to the fixture's 25 runs, which makes writing long enough for the progress to come up
    // and be seen at work.
    QCOMPARE(f.history.recordAll(10000,
                                 [](qint64 i, RunRecord& run) {
                                     run.user = kYamada;
                                     run.startedAt =
                                         QDateTime(QDate(2024, 6, 1), QTime(19, 0)).addSecs(i * 60);
                                     run.seconds = 30;
                                 }),
             HistoryStatus::Written);
    auto window = f.open();
    const QString path = f.folder() + QStringLiteral("long.csv");
    TestSupport::writeFile(path, "old results");

    // The progress is shown while the runs are written, and its cancel button is pressed then.
    int progressSeen = 0;
    QTimer watch;
    watch.setInterval(0);
    // The timer can fire only when saveCsvTo lets events through while it writes. A save that
    // blocked the window would leave progressSeen at zero.
    connect(&watch, &QTimer::timeout, window.get(), [&] {
        auto* progress = window->findChild<QProgressDialog*>(QStringLiteral("CsvProgress"));
        // At zero no run has been written yet. Waiting for a larger value means that the cancel
        // falls in the middle of the writing.
        if (!progress || progress->value() <= 0)
            return;
        ++progressSeen;
        if (cancel)
            progress->cancel();
    });
    watch.start();
    const bool written = window->saveCsvTo(path, CsvEncoding::Utf8WithBom);
    watch.stop();
    QVERIFY(progressSeen > 0);
    QCOMPARE(written, !cancel);
    // The busy state must have been turned on during the save and be off again afterwards, on the
    // cancelled path too.
    QVERIFY(f.busy.busyCalls > 0);
    QVERIFY(!f.busy.busy);
    QCOMPARE(f.boxes.shown.size(), 0);
    // No temporary file is left beside it either way.
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("long")),
             QStringList{QStringLiteral("long.csv")});
    const QString status = TestSupport::labelText(window.get(), "Status");
    if (cancel) {
        // The runs written before the cancel must not have reached the chosen file, so its old
        // content is still there byte for byte.
        QCOMPARE(TestSupport::readFile(path), QByteArray("old results"));
        QVERIFY2(status.contains(QStringLiteral("中止")), qPrintable(status));
    } else {
        // The 25 runs of the fixture and the 10000 added here.
        QCOMPARE(QString::fromUtf8(TestSupport::readFile(path)).count(QStringLiteral(",ポジション練習,")),
                 10025);
        QVERIFY2(status.contains(QStringLiteral("保存しました")), qPrintable(status));
    }
}

// Changes size, choices and folder in a first window, closes it, and checks that a second window
// opens with all of them. The values travel through the options file in the data folder.
void tst_Treport::sizeIsRememberedAndClosingGoesBackToTheTitle()
{
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    const QString folder = f.folder() + QStringLiteral("class 3/");
    QVERIFY(QDir().mkpath(folder));
    QSize chosen;
    // Selects an entry and also sends the signal for a user's choice, which setCurrentIndex alone
    // does not send.
    const auto choose = [](QWidget& window, const char* name, int index) {
        auto* combo = window.findChild<QComboBox*>(QLatin1String(name));
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    };
    {
        auto window = f.open();
        window->show();
        // Within the small offscreen screen, which the window is kept inside.
        chosen = QSize(window->minimumWidth(), 500);
        window->resize(chosen);
        choose(*window, "Drill", 1);
        choose(*window, "Course", 3);
        choose(*window, "Mode", 1);
        choose(*window, "Range", 2);
        choose(*window, "KeyWindow", 3);
        f.choose(folder + QStringLiteral("report.pdf"));
        // Saving once makes this folder the last one used, which the proposals further down rely
        // on.
        button(*window, "SavePdf")->click();
        // Closing leads back to the title window, and it has to come before the options file is
        // read below.
        window->close();
        QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::Title});
    }
    const QString options = f.folder() + Treport::kOptionsFile;
    QCOMPARE(QSettings(options, QSettings::IniFormat).value(QStringLiteral("ReportWindow/Size")).toSize(),
             chosen);
    auto again = f.open();
    QCOMPARE(again->size(), chosen);
    QCOMPARE(again->findChild<QComboBox*>(QStringLiteral("Drill"))->currentText(),
             QStringLiteral("単語練習"));
    QCOMPARE(again->findChild<QComboBox*>(QStringLiteral("Course"))->currentIndex(), 3);
    QCOMPARE(again->findChild<QComboBox*>(QStringLiteral("Mode"))->currentIndex(), 1);
    QCOMPARE(again->findChild<QComboBox*>(QStringLiteral("Range"))->currentIndex(), 2);
    QCOMPARE(again->findChild<QComboBox*>(QStringLiteral("KeyWindow"))->currentIndex(), 3);
    QCOMPARE(again->data().progress.choice.drill, Drill::Word);
    QCOMPARE(again->data().progress.choice.course, 3);
    // The fourth entry of the list stands for the last 100 runs.
    QCOMPARE(again->data().weak.windowRuns, 100);
    // The next file is offered in the folder saved to last, under the user's name and the day.
    f.choose(QString());
    // No path is answered this time, as when the dialog is cancelled; the name proposed to it is
    // kept all the same.
    button(*again, "SaveCsv")->click();
    QCOMPARE(f.files.asked.last(), folder + QStringLiteral("山田太郎_20240305.csv"));
    QPrinter printer;
    again->setUpPrinter(printer);
    QCOMPARE(printer.docName(), QStringLiteral("山田太郎_20240305"));
    // Printed to a PDF file, the print dialog proposes that folder too, not the home folder.
    QString proposed;
    // Set before the click, because the click does not return while the modal print dialog is
    // open. The timer fires inside the dialog's own event loop, reads the proposed path and closes
    // it.
    QTimer::singleShot(200, again.get(), [&proposed] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The object name belongs to Qt's own print dialog and not to this program, so a change in
        // Qt could leave the proposal empty and fail the comparison below.
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            proposed = file->text();
        dialog->reject();
    });
    button(*again, "Print")->click();
    QCOMPARE(proposed, folder + QStringLiteral("山田太郎_20240305.pdf"));
    // The settings file is not where any of it goes.
    QVERIFY(!TestSupport::readFile(f.state.SettingsPath).contains("ReportWindow"));
}

void tst_Treport::aKeptSizeLargerThanTheScreenIsMadeToFit()
{
    // Kept on a large screen, opened on a small one (or at a large scale factor): the window, its
    // frame included, stays within the screen's free area, and it can be made that small.
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    {
        // QSettings writes to the file at the latest when it is destroyed, so the block ends
        // before the window reads the size.
        QSettings kept(f.folder() + Treport::kOptionsFile, QSettings::IniFormat);
        kept.setValue(QStringLiteral("ReportWindow/Size"), QSize(4000, 3000));
    }
    auto window = f.open();
    window->show();
    const QRect available = window->screen()->availableGeometry();
    // 16 pixels in width and 40 in height are allowed for the frame, which width() and height() do
    // not include.
    QVERIFY2(window->width() + 16 <= available.width() && window->height() + 40 <= available.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(window->width())
                            .arg(window->height())
                            .arg(available.width())
                            .arg(available.height())));
    QVERIFY(window->minimumWidth() <= window->width() && window->minimumHeight() <= window->height());
}

void tst_Treport::courseNamesAreWholeInALargerDesktopFont()
{
    // A desktop font of 12 points: the longest course name still fits its cell.
    const QFont desktop = QApplication::font();
    QFont larger = desktop;
    larger.setPointSize(12);
    QApplication::setFont(larger);
    // Restores the application's font however the test ends, since a failed check returns at once
    // and the larger font would reach the tests that follow.
    const auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    // The window is built after the font is changed, so its columns are measured with the larger
    // one.
    auto window = f.open();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("Table1"));
    QVERIFY(table);
    bool found = false;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* course = table->item(row, 0);
        if (!course || course->text() != QStringLiteral("ホーム＋上一段＋下一段"))
            continue;
        found = true;
        // The 8 pixels are room for the cell's own margins: a column exactly as wide as the text
        // would still cut it.
        QVERIFY2(table->columnWidth(0) >= table->fontMetrics().horizontalAdvance(course->text()) + 8,
                 qPrintable(QString::number(table->columnWidth(0))));
    }
    // Fails when no row has that name, as the width would then never have been checked.
    QVERIFY(found);
}

void tst_Treport::withNoUserRegisteredNoneIsAskedFor()
{
    // The plain fixture, without the users and runs that ReportFixture adds, but with a folder of
    // its own for the data.
    ServicesFixture f;
    f.useFolder();
    f.state.DataDir = f.folder();
    Treport window(f.services);
    const QString status = TestSupport::labelText(&window, "Status");
    QVERIFY2(status.startsWith(QStringLiteral("登録されたユーザーはいません。")), qPrintable(status));
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("UserList"))->placeholderText(),
             QStringLiteral("登録されたユーザーはいません"));
    QVERIFY(!button(window, "SaveCsv")->isEnabled());
}

void tst_Treport::anOddSizeFileIsLeftAlone_data()
{
    QTest::addColumn<int>("kind"); // a TestSupport::OddFile
    QTest::newRow("pipe") << int(TestSupport::OddFile::Fifo);
    QTest::newRow("link to /dev/zero") << int(TestSupport::OddFile::LinkToDevZero);
}

void tst_Treport::anOddSizeFileIsLeftAlone()
{
    // Opening and closing the window neither waits on a pipe nor reads for ever where the
    // window's size is kept.
    QFETCH(int, kind);
    ReportFixture f;
    f.state.CurrentUser = kYamada;
    const QString path = f.folder() + Treport::kOptionsFile;
    // The odd file takes the place of the options file before the window first looks for it.
    QVERIFY(TestSupport::placeOddFile(path, TestSupport::OddFile(kind)));

    // A reader waiting on the pipe would wait for ever: it is let go, and the test told.
    std::atomic<bool> done = false;
    std::atomic<bool> readerWaited = false;
    // Opening a pipe for writing without blocking succeeds only while someone has it open for
    // reading, so a success shows that the window is reading it. Closing it at once gives that
    // reader the end of the file. For the link the loop is not entered and the thread ends at
    // once.
    std::thread writerEnd([&] {
        const QByteArray native = QFile::encodeName(path);
        while (!done && kind == int(TestSupport::OddFile::Fifo)) {
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                readerWaited = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    {
        // The size a window opens with when nothing is kept.
        ReportFixture fresh;
        // A second fixture with a folder of its own has no options file, so its window shows the
        // default size to compare with.
        const QSize first = fresh.open()->size();
        auto window = f.open();
        window->show();
        QCOMPARE(window->size(), first);
        window->close();
    }
    // Set before the join, as the thread looks at this flag to leave its loop.
    done = true;
    writerEnd.join();
    QVERIFY(!readerWaited);
    // Closing must not have put an ordinary file in place of the pipe or the link. For the link,
    // QFileInfo looks at the device it leads to, which is no regular file either.
    QVERIFY(!QFileInfo(path).isFile());
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::Title});
}

void tst_Treport::aLateServerIsWaitedOnOrLeft_data()
{
    QTest::addColumn<bool>("waitOn");
    QTest::newRow("the user stops waiting") << false;
    QTest::newRow("the user waits and the server comes back") << true;
}

// The history on a server that hangs once the report has read it: reading again, the window keeps
// handling events (a timer on its thread never waits much longer than the deadline), a box says
// the server does not answer, and the user stops waiting or waits for the answer.
void tst_Treport::aLateServerIsWaitedOnOrLeft()
{
    QFETCH(bool, waitOn);
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // The PostgreSQL client library reads the password from the file named here, so it is set
    // before the first connection.
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
    const QString database = server.createDatabase(QStringLiteral("late_report"));
    ServerProxy proxy(server.host(), server.port());
    QVERIFY(proxy.port() > 0);
    ReportFixture f;
    PostgresAddress address = PostgresAddresses::parse(server.uri(database)).address;
    // Only the port is changed, so the window's history traffic runs through the proxy, which can
    // then be made to fall silent.
    address.port = proxy.port();
    // From here on the history lies in the new database. The 25 runs of the fixture went to the
    // earlier backend, so the window counts only the four recorded next.
    f.history.useBackend(PostgresRunBackend::offThread(f.state, address));
    QCOMPARE(f.history.recordAll(4,
                                 [](qint64 i, RunRecord& run) {
                                     run.user = kYamada;
                                     run.startedAt = QDateTime(QDate(2024, 5, 1), QTime(19, 0)).addDays(i);
                                     run.seconds = 30;
                                     run.hits = 40;
                                     run.misses = 3;
                                     run.score = 37;
                                     run.keys.count(26, false);
                                 }),
             HistoryStatus::Written);
    auto window = f.open();
    window->show();
    QCOMPARE(window->data().runCount, qint64{4});

    // The window has read its data by now, so what meets the silence is the reload below and not
    // the opening.
    proxy.setMode(ServerProxy::Mode::Silent);
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    int boxesSeen = 0;
    QPointer<QProgressDialog> seen;
    QTimer ticks;
    ticks.setInterval(20);
    // Runs in the event loop that goes on during reload. The gap between two ticks is how long the
    // window's thread was held up, and the longest one is kept.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        // The same box is met again on every tick, so it is counted once only. The pointer turns
        // null when the box is deleted, and a later box would be counted as a new one.
        if (!box || box->objectName() != QStringLiteral("ServerWaitingBox") || box == seen)
            return;
        seen = box;
        ++boxesSeen;
        // The answer comes a little later, as from a user. With the box as its context, the timer
        // is dropped if the box goes away before that.
        QTimer::singleShot(300, box, [box, waitOn, &proxy] {
            if (waitOn)
                proxy.setMode(ServerProxy::Mode::Forward);
            else
                box->cancel();
        });
    });
    ticks.start();
    // Returns only when the server has answered or the user has stopped waiting, so both must
    // happen through the timers set above.
    window->reload();
    ticks.stop();
    QCOMPARE(boxesSeen, 1);
    // One tick may be late by the deadline, during which the thread may wait for the server, and
    // by half a second for a slow machine.
    QVERIFY2(longestGap < DeadlineBackend::kDeadlineMs + 500, qPrintable(QString::number(longestGap)));
    if (waitOn) {
        QCOMPARE(window->data().runCount, qint64{4});
        QVERIFY(!QApplication::activeModalWidget());
        return;
    }
    // After giving up, the window shows no runs instead of the four read earlier, and the status
    // line says that the server did not answer.
    QCOMPARE(window->data().runCount, qint64{0});
    QVERIFY2(TestSupport::labelText(window.get(), "Status").contains(QStringLiteral("応答しませんでした")),
             qUtf8Printable(TestSupport::labelText(window.get(), "Status")));
    // The proxy forwards again before the window and the history are taken down, so nothing that
    // still waits for the server is left hanging.
    proxy.setMode(ServerProxy::Mode::Forward);
}

// Supplies a main function with a QApplication, which widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_Treport)
#include "tst_Treport.moc"
