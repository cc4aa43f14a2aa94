/*
 * Drives the class view as a teacher would, through its menu entries, buttons, keys and tables,
 * inside a small running copy of the program whose history is filled from a fixture with known
 * figures. A test builds that program, opens the view on April 2024 and compares what the widgets,
 * the CSV and the PDF show with figures worked out by hand. The reading runs inside a call that
 * goes on handling events, so tests that interrupt it queue their click or timer first and start
 * the reading afterwards. One test swaps the file history for a PostgreSQL server behind a proxy
 * that can fall silent.
 */
#include "classview/Tclass.h"

#include "app/Ttitle.h"
#include "app/WindowFlow.h"
#include "classview/ClassFixture.h"
#include "history/DeadlineBackend.h"
#include "history/HistoryStore.h"
#include "history/PostgresRunBackend.h"
#include "program/ProgramWindows.h"
#include "program/StoredHistoryEraser.h"
#include "report/Treport.h"
#include "support/PostgresServer.h"
#include "support/ServerProxy.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"
#include "users/UserRegistry.h"

#include <QAction>
#include <QCalendarWidget>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Holds the flow in a base of its own because bases are built in the order they are listed: the
// flow exists before ServicesFixture is handed a reference to it, and is destroyed after it.
struct ProgramFlow
{
    WindowFlow flow;
};

// The program's windows over a history file holding the class fixture's runs, its pupils
// registered at this PC, which is set to their class.
struct ClassProgram : ProgramFlow, ServicesFixture
{
    ClassProgram() : ServicesFixture(flow)
    {
        // The folder and the class are put into the shared state before any pupil is registered or
        // any run recorded, since those steps below work from that state.
        useFolder();
        state.DataDir = folder();
        state.ClassName = ClassFixture::kClass;
        // A fixed moment after April, so what asks this clock gets the same answer whatever day
        // the tests run.
        clock.moment = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
        // SeedUserRecords takes no name, so each pupil is made the current user before the call.
        // The user is cleared after the loop, and the title window starts with nobody chosen. 小林
        // is left out on purpose of this list's use: aPupilNotRegisteredHereHasAReport needs a
        // name the registry lacks.
        UserRegistry registry(state, settings);
        for (const QString& name : {QStringLiteral("田中"), QStringLiteral("Sato"), QStringLiteral("伊藤"),
                                    QStringLiteral("山本")}) {
            state.CurrentUser = name;
            registry.SeedUserRecords();
            registry.AppendUserName(name);
        }
        state.CurrentUser.clear();
        // The program's ladder, which ranks the levels the fixture's runs passed.
        QFile::copy(TestSupport::builtAppDir() + QStringLiteral("levels.txt"),
                    state.AppDir + QStringLiteral("levels.txt"));
        const std::vector<RunRecord> runs = ClassFixture::runsWithLevels();
        // The store asks for the runs by number and the callback copies each into the record it is
        // given, so the vector has to stay alive until recordAll returns.
        history.recordAll(qint64(runs.size()), [&runs](qint64 i, RunRecord& run) { run = runs[size_t(i)]; });
        // The windows are registered with the flow before the title window is attached and shown,
        // as its menu entries open them through that flow.
        ProgramWindows::registerAll(flow, services, historyEraser);
        title = std::make_unique<Ttitle>(services, dir.path());
        ProgramWindows::attachTitle(flow, *title);
        title->show();
    }
    // Takes the windows down while the services, the eraser and the flow still exist, for members
    // and bases go only after this body has run. The title window goes first, then what the flow
    // opened, then whatever is left.
    ~ClassProgram()
    {
        title.reset();
        flow.deleteOpenWindows();
        TestSupport::deleteAllWindows();
    }

    // "成績" → "クラス成績" on the title window, then April's days read.
    Tclass* openApril()
    {
        // Triggers the menu action itself, so the way from the title window through the flow is
        // tested too. The result is null when no view appears or its first reading finds no run
        // before the wait runs out; callers check it before use.
        title->findChild<QAction*>(QStringLiteral("M2_1(2)"))->trigger();
        auto* view = shownWindow<Tclass>(QStringLiteral("Tclass"));
        if (!view || !QTest::qWaitFor([view] { return !view->isLoading() && view->figures().runs > 0; }))
            return nullptr;
        // Both days are set before the click, so that one reading takes the new range. The view is
        // returned right after the click, without another wait; tests that need the reading
        // finished check isLoading themselves.
        view->findChild<QDateEdit*>(QStringLiteral("From"))->setDate(ClassFixture::kFrom);
        view->findChild<QDateEdit*>(QStringLiteral("To"))->setDate(ClassFixture::kTo);
        view->findChild<QPushButton*>(QStringLiteral("Read"))->click();
        return view;
    }

    // The flow makes the windows, so a test has no pointer to them and looks them up by object
    // name. Hidden ones are passed over, which makes null mean "not on the screen" and not "does
    // not exist". A window of that name but another type gives null as well.
    template <class Window> static Window* shownWindow(const QString& name)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->objectName() == name)
                return qobject_cast<Window*>(window);
        }
        return nullptr;
    }

    // Declared before the title window and after the bases, so it is built on a finished history,
    // is ready when the constructor registers it, and outlives the title window.
    StoredHistoryEraser historyEraser{history};
    std::unique_ptr<Ttitle> title;
};

// The table's rows as shown, one text a row, cells separated by "|".
QStringList rowsOf(const QTableView* table)
{
    QStringList rows;
    // Asks the model the view itself uses, so after sortByColumn the rows come in the sorted
    // order. The texts are the display ones, such as "2分", not the values sorted by.
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// Gives the PDF's text, or the reason it could not be had as text. Callers need no separate error
// path: a message has no page breaks, so the page count fails and prints it.
QString pdfText(const QString& path)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QStringLiteral("pdftotext (poppler-utils, installed by scripts/setup) is missing");
    QProcess process;
    // The layout option keeps a table row's cells on one line, which the patterns in
    // pdfThroughPdftotext depend on; "-" sends the text to standard output instead of a file.
    process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // The wait comes first because the exit code means something only once the process has ended.
    // A program that fails to start or takes over 20 seconds takes the same branch.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data to supply
// rows to the test it is named after. Each test builds its own ClassProgram, so runs erased or
// added in one are not seen by the next. PGPASSFILE, set in the hung-server test, does stay set
// for the rest of the process.
class tst_Tclass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheClassFromTheTitleMenu();
    void sortsByAnyColumnAndOpensThePupilsReport();
    void anotherChoiceChangesTheColumnsAndTheWeeks();
    void csvBytes_data();
    void csvBytes();
    void pdfThroughPdftotext();
    void theReportGoesOnToTheClassView();
    void theTeacherErasesAPupilAfterAsking();
    void aPupilNotRegisteredHereHasAReport();
    void theWindowAnswersOnAHungServer();
    void aLongStatusWraps();
    void datesOpenTheirCalendarFromTheKeyboard();
    void onlyARunLeftByExit();
    void theWindowAnswersWhileItReads_data();
    void theWindowAnswersWhileItReads();
};

void tst_Tclass::showsTheClassFromTheTitleMenu()
{
    ClassProgram p;
    Tclass* view = p.openApril();
    QVERIFY(view);
    QVERIFY(p.title->isHidden());
    QVERIFY(!view->isLoading());
    // The total of the practice column checked below: Sato 4, 伊藤 1, 山本 1 and 田中 23 make 29.
    QCOMPARE(view->figures().runs, qint64{29});
    QCOMPARE(TestSupport::labelText(view, "Facts"),
             QStringLiteral("クラス 1年2組　　期間 2024/04/01〜2024/04/30　　生徒 4人　　練習 29回"));
    QCOMPARE(TestSupport::labelText(view, "Status"), QStringLiteral("4人、29回"));
    // The home row in 30 seconds, practised most, is the one shown first.
    QCOMPARE(view->findChild<QComboBox*>(QStringLiteral("Choice"))->currentText(),
             QStringLiteral("ポジション練習 ホームポジション ３０秒（3人、26回）"));
    // The first five cells cover all the pupil's runs of the days; the next four cover the chosen
    // drill alone. So 山本 has 1 run but 0 counted, with dashes for the scores. The trend sets the
    // latest ten runs against the ten before them and needs 20, which only 田中's 22 reach.
    QCOMPARE(rowsOf(view->findChild<QTableView*>(QStringLiteral("Pupils"))),
             (QStringList{QStringLiteral("Sato|4|2分|5.1%|2024/04/10|3|40|30|－|9級"),
                          QStringLiteral("伊藤|1|0分|22.2%|2024/04/03|1|5|5|－|10級"),
                          QStringLiteral("山本|1|1分|10.5%|2024/04/05|0|－|－|－|－"),
                          QStringLiteral("田中|23|11分|8.7%|2024/04/23|22|31|31|+10.0|8級")}));
    const auto* weeks = view->findChild<QTableWidget*>(QStringLiteral("Weeks"));
    // Weeks start on Monday, and April's runs fall in those of the 1st, 8th, 15th and 22nd. In the
    // second, two pupils practised, so the median is the mean of their two averages, 27.5.
    QCOMPARE(weeks->rowCount(), 4);
    QCOMPARE(weeks->item(1, 0)->text() + u' ' + weeks->item(1, 1)->text() + u' ' + weeks->item(1, 2)->text(),
             QStringLiteral("2024/04/08 2人 27.5"));
    // The 26 here is reached differently from the 26 of the choice above: each pupil's latest 20
    // runs of any drill count, so 4 + 1 + 1 + 20, with 田中's 23 cut to 20.
    QCOMPARE(TestSupport::labelText(view, "KeyWindowText"),
             QStringLiteral("各生徒の直近20回の練習が対象：計26回分（2024/04/02〜2024/04/23）"));
    const auto* weakest = view->findChild<QTableWidget*>(QStringLiteral("Weakest"));
    // The share is misses over hits and misses together. S was asked 90 times and missed 90 times,
    // so 90 of 180 strokes, 50.0%, ahead of J with 3 of 9.
    QCOMPARE(weakest->item(0, 1)->text(), QStringLiteral("S"));
    // The count per level beside the pupils: the ladder's 13 levels, the highest first, and none.
    const auto* counts = view->findChild<QTableWidget*>(QStringLiteral("LevelCounts"));
    // Its title on two whole lines, each within the narrow column.
    const auto* countsTitle = view->findChild<QLabel*>(QStringLiteral("LevelCountsTitle"));
    QCOMPARE(countsTitle->text(), QStringLiteral("級ごとの人数\n（ポジション・単語）"));
    for (const QString& line : countsTitle->text().split(u'\n'))
        QVERIFY2(countsTitle->fontMetrics().horizontalAdvance(line) <= countsTitle->width(),
                 qPrintable(line));
    QCOMPARE(counts->width(), countsTitle->width());
    // The spoken name is the same title without the line break that the narrow column needs.
    QCOMPARE(counts->accessibleName(), QStringLiteral("級ごとの人数（ポジション・単語）"));
    // Thirteen levels and the row for none make 14. The three dan take rows 0 to 2 and 1級 is row
    // 3, so 8級 is row 10 and 未合格 row 13. The counts add up to the four pupils.
    QCOMPARE(counts->rowCount(), 14);
    QCOMPARE(counts->item(0, 0)->text(), QStringLiteral("三段"));
    QCOMPARE(counts->item(10, 0)->text() + counts->item(10, 1)->text(), QStringLiteral("8級1人"));
    QCOMPARE(counts->item(13, 0)->text() + counts->item(13, 1)->text(), QStringLiteral("未合格1人"));
    QVERIFY(p.boxes.shown.isEmpty());

    view->close();
    QVERIFY(QTest::qWaitFor([&p] { return p.title->isVisible(); }));
}

void tst_Tclass::sortsByAnyColumnAndOpensThePupilsReport()
{
    ClassProgram p;
    Tclass* view = p.openApril();
    QVERIFY(view);
    auto* table = view->findChild<QTableView*>(QStringLiteral("Pupils"));
    // By time practised, most first: 山本's 95 seconds come before 伊藤's 30 although "1分" and
    // "0分" would sort as texts too; by miss share most first.
    table->sortByColumn(2, Qt::DescendingOrder);
    // Sorted as text, "2分" would come above "11分" and put Sato first, so this row shows that the
    // seconds are compared.
    QCOMPARE(rowsOf(table).first().section(u'|', 0, 0), QStringLiteral("田中"));
    QCOMPARE(rowsOf(table).at(2).section(u'|', 0, 0), QStringLiteral("山本"));
    table->sortByColumn(3, Qt::DescendingOrder);
    // 伊藤's 22.2% is the largest share, yet as text "8.7%" would beat it.
    QCOMPARE(rowsOf(table).first().section(u'|', 0, 0), QStringLiteral("伊藤"));
    // By best score: 山本 has none and goes below every score.
    table->sortByColumn(6, Qt::DescendingOrder);
    QStringList names;
    for (const QString& row : rowsOf(table))
        names.append(row.section(u'|', 0, 0));
    QCOMPARE(names, (QStringList{QStringLiteral("Sato"), QStringLiteral("田中"), QStringLiteral("伊藤"),
                                 QStringLiteral("山本")}));
    // By level, by its rank and not its text: 8級 above 9級 above 10級, 山本 with none below.
    for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
        table->sortByColumn(9, order);
        names.clear();
        for (const QString& row : rowsOf(table))
            names.append(row.section(u'|', 0, 0) + u' ' + row.section(u'|', 9, 9));
        QStringList highestFirst{QStringLiteral("田中 8級"), QStringLiteral("Sato 9級"),
                                 QStringLiteral("伊藤 10級"), QStringLiteral("山本 －")};
        // Ascending is the exact reverse, so a pupil with no level comes first there: having none
        // ranks below the lowest level and is not pinned to the bottom.
        if (order == Qt::AscendingOrder)
            std::reverse(highestFirst.begin(), highestFirst.end());
        QCOMPARE(names, highestFirst);
    }
    // The loop above ended ascending by level, where the second row is 伊藤. Sorting by best score
    // again puts 田中 there, which the Enter step below counts on.
    table->sortByColumn(6, Qt::DescendingOrder);

    // Enter on the second row opens 田中's report, reading 田中's runs of the class: all 25 of
    // them, those of March and May too.
    p.state.ClassName = QStringLiteral("別のクラス");
    table->setFocus();
    // The row number is that of the sorted table. In the order by name the second row is 伊藤, so a
    // report looked up by unsorted position would open for the wrong pupil.
    table->setCurrentIndex(table->model()->index(1, 0));
    QTest::keyClick(table, Qt::Key_Return);
    auto* report = ClassProgram::shownWindow<Treport>(QStringLiteral("Treport"));
    QVERIFY(report);
    QCOMPARE(report->user(), QStringLiteral("田中"));
    // April's 23 runs and two from outside it. The class set at this PC was changed just before,
    // so the report finds them only if it is given the view's class.
    QCOMPARE(report->data().runCount, qint64{25});
    // The weak keys again take no more than the latest 20 runs, here out of 25.
    QCOMPARE(report->data().weak.runs, 20);
    // Closing it goes back to the class view, not to the title window.
    report->close();
    QVERIFY(QTest::qWaitFor([view] { return QApplication::activeWindow() == view; }));
    QVERIFY(p.title->isHidden());
    QVERIFY(view->isVisible());
    // Opening and closing the report must leave the PC's own class as it was.
    QCOMPARE(p.state.ClassName, QStringLiteral("別のクラス"));
}

void tst_Tclass::anotherChoiceChangesTheColumnsAndTheWeeks()
{
    ClassProgram p;
    Tclass* view = p.openApril();
    QVERIFY(view);
    auto* choice = view->findChild<QComboBox*>(QStringLiteral("Choice"));
    // The home row in 30 seconds, the home row without a limit, and the word drill in one minute,
    // which is index 2.
    QCOMPARE(choice->count(), 3);
    choice->setCurrentIndex(2);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the test sends it.
    Q_EMIT choice->activated(2);
    QCOMPARE(TestSupport::labelText(view, "ChoiceText"),
             QStringLiteral("対象回数・最高・最新・傾向：単語練習 ") +
                 ReportFigures::courseName(Drill::Word, 1) + QStringLiteral(" １分"));
    const QStringList rows = rowsOf(view->findChild<QTableView*>(QStringLiteral("Pupils")));
    // Against the first drill, Sato's runs, time, miss share and last day stay and only the four
    // cells of the choice change. The level stays too, because position and word drills share one
    // line of levels.
    QCOMPARE(rows.first(), QStringLiteral("Sato|4|2分|5.1%|2024/04/10|1|50|50|－|9級"));
    QCOMPARE(rows.last(), QStringLiteral("田中|23|11分|8.7%|2024/04/23|0|－|－|－|8級"));
    // The one word run, Sato's of 10 April, leaves a single week.
    QCOMPARE(view->findChild<QTableWidget*>(QStringLiteral("Weeks"))->rowCount(), 1);

    // Every class: the other class's pupil joins, with a column for the class.
    auto* classes = view->findChild<QComboBox*>(QStringLiteral("ClassList"));
    classes->setCurrentIndex(classes->findData(QString()));
    view->findChild<QPushButton*>(QStringLiteral("Read"))->click();
    // The four pupils of 1年2組 and one of 1年3組.
    QCOMPARE(view->figures().pupils.size(), size_t(5));
    // The class comes in right after the name and moves the later columns along by one, so the
    // column numbers used in the other tests hold for a view of a single class.
    QVERIFY(view->sheet().table(QStringLiteral("Pupils"))->columns.at(1).title == QStringLiteral("クラス"));
    QVERIFY(classes->findData(QStringLiteral("1年3組")) >= 0);
}

void tst_Tclass::csvBytes_data()
{
    QTest::addColumn<bool>("cp932");
    QTest::newRow("UTF-8 with its mark") << false;
    QTest::newRow("code page 932") << true;
}

// Compares the whole file byte by byte, so the line ends, the mark and the encoding count as much
// as the figures. One expected text serves both rows and is encoded at the end; a change to a
// label, a note or the order of the sheet has to be made in it.
void tst_Tclass::csvBytes()
{
    QFETCH(bool, cp932);
    ClassProgram p;
    Tclass* view = p.openApril();
    QVERIFY(view);
    const QString path = p.folder() + QStringLiteral("class.csv");
    QVERIFY(view->saveCsvTo(path, cp932 ? CsvEncoding::Cp932 : CsvEncoding::Utf8WithBom));
    QVERIFY(p.boxes.shown.isEmpty());
    // The figures worked out beside the class fixture, in the sheet's words, then every pupil's
    // every choice.
    const QString expected = QStringLiteral(
        "\uFEFF" // the mark that tells UTF-8
        u"クラス成績\r\n"
        u"クラス,1年2組\r\n"
        u"期間,2024/04/01〜2024/04/30\r\n"
        u"生徒,4人\r\n"
        u"練習,29回\r\n"
        u"対象回数・最高・最新・傾向：ポジション練習 ホームポジション ３０秒\r\n"
        u"\r\n"
        u"生徒ごとの成績\r\n"
        u"名前,練習回数,練習時間,ミス率,最終練習日,対象回数,最高,最新,傾向,級\r\n"
        u"Sato,4,2分,5.1%,2024/04/10,3,40,30,－,9級\r\n"
        u"伊藤,1,0分,22.2%,2024/04/03,1,5,5,－,10級\r\n"
        u"山本,1,1分,10.5%,2024/04/05,0,－,－,－,－\r\n"
        u"田中,23,11分,8.7%,2024/04/23,22,31,31,+10.0,8級\r\n"
        u"練習回数・練習時間・ミス率（打鍵のうちミスの割合）は、期間中のすべての練習から。\r\n"
        u"対象回数・最高・最新・傾向は、上の練習で時間いっぱい練習した回（時間無制限ではすべての回）から。\r"
        u"\n"
        u"傾向は、最新10回の平均スコアからその前の10回の平均を引いた差。20回に満たなければ「－」。\r\n"
        u"級は、上の練習の系統（ポジション・単語）で期間の最終日までに合格したいちばん上の級。\r\n"
        u"\r\n"
        u"級ごとの人数（ポジション・単語）\r\n"
        u"級,人数\r\n"
        u"三段,0人\r\n"
        u"二段,0人\r\n"
        u"初段,0人\r\n"
        u"1級,0人\r\n"
        u"2級,0人\r\n"
        u"3級,0人\r\n"
        u"4級,0人\r\n"
        u"5級,0人\r\n"
        u"6級,0人\r\n"
        u"7級,0人\r\n"
        u"8級,1人\r\n"
        u"9級,1人\r\n"
        u"10級,1人\r\n"
        u"未合格,1人\r\n"
        u"\r\n"
        u"週ごとの推移\r\n"
        u"ポジション練習 ホームポジション ３０秒\r\n"
        u"4週、3人、26回\r\n"
        u"\r\n"
        u"クラスの中央値（週ごと）\r\n"
        u"週（月曜日から）,練習した生徒,中央値\r\n"
        u"2024/04/01,3人,13.0\r\n"
        u"2024/04/08,2人,27.5\r\n"
        u"2024/04/15,1人,27.0\r\n"
        u"2024/04/22,1人,31.0\r\n"
        u"その週に練習した生徒ひとりずつの平均スコアを並べた真ん中の値です（偶数人なら真ん中の二人の平均）。"
        u"\r\n"
        u"\r\n"
        u"苦手キー\r\n"
        u"各生徒の直近20回の練習が対象：計26回分（2024/04/02〜2024/04/23）\r\n"
        u"色が濃いキーほどミスが多く、数字はミス率（%"
        u"、打鍵のうちミスの割合）。灰色のキーは出題されていません。\r\n"
        u"\r\n"
        u"クラスでミスの多いキー（5回以上出題されたキー）\r\n"
        u"順位,キー,指,出題回数,ミス回数,ミス率\r\n"
        u"1,S,左薬指,90,90,50.0%\r\n"
        u"2,J,右人差指,6,3,33.3%\r\n"
        u"3,.,右薬指,8,2,20.0%\r\n"
        u"4,A,左小指,235,12,4.9%\r\n"
        u"\r\n"
        u"指ごとのミス率\r\n"
        u"指,出題回数,ミス回数,ミス率\r\n"
        u"左小指,235,12,4.9%\r\n"
        u"左薬指,90,90,50.0%\r\n"
        u"左中指,0,0,－\r\n"
        u"左人差指,0,0,－\r\n"
        u"右人差指,6,3,33.3%\r\n"
        u"右中指,0,0,－\r\n"
        u"右薬指,8,2,20.0%\r\n"
        u"右小指,0,0,－\r\n"
        u"\r\n"
        u"キーの速さと変化\r\n"
        u"キーごとの時間の記録はまだありません（前の版で記録した練習には時間がありません）。\r\n"
        u"\r\n"
        u"遅いキー（5回以上時間を測ったキー）\r\n"
        u"順位,キー,指,測った回数,平均時間\r\n"
        u"\r\n"
        u"クラスでミスの多いキーの変化（各生徒の初めの半分と最近の半分の練習）\r\n"
        u"キー,ミス率（初め）,ミス率（最近）,平均時間（初め）,平均時間（最近）\r\n"
        u"S,50.0%,50.0%,—,—\r\n"
        u"J,－,－,—,—\r\n"
        u".,－,20.0%,—,—\r\n"
        u"A,1.6%,4.3%,—,—\r\n"
        u"\r\n"
        u"生徒ごと・練習ごとの成績\r\n"
        u"名前,練習,コース,時間,対象回数,最高,最新,最新の日時,傾向\r\n"
        u"Sato,ポジション練習,ホームポジション,３０秒,3,40,30,2024/04/10 10:00:00,－\r\n"
        u"Sato,単語練習,ＢＡＳＩＣ,１分,1,50,50,2024/04/10 15:00:00,－\r\n"
        u"伊藤,ポジション練習,ホームポジション,３０秒,1,5,5,2024/04/03 16:00:00,－\r\n"
        u"山本,ポジション練習,ホームポジション,時間無制限,1,15,15,2024/04/05 16:00:00,－\r\n"
        u"田中,ポジション練習,ホームポジション,３０秒,22,31,31,2024/04/22 16:00:00,+10.0\r\n");
    const QByteArray bytes = TestSupport::readFile(path);
    // Copied before the comparison, so a file that fails it can still be looked at. QFile::copy
    // does not overwrite: both rows use the same path, so the first row's file is the one kept
    // unless the path is changed between them.
    if (!qEnvironmentVariableIsEmpty("KIBARIN_KEEP_CSV"))
        QFile::copy(path, qEnvironmentVariable("KIBARIN_KEEP_CSV"));
    // Code page 932 has no byte order mark, so the first character of the expected text is dropped
    // for it; the UTF-8 row keeps it.
    if (cp932)
        QCOMPARE(bytes, TestSupport::cp932(expected.mid(1)));
    else
        QCOMPARE(bytes, expected.toUtf8());
}

void tst_Tclass::pdfThroughPdftotext()
{
    ClassProgram p;
    Tclass* view = p.openApril();
    QVERIFY(view);
    const QString path = p.folder() + QStringLiteral("class.pdf");
    QVERIFY(view->savePdfTo(path));
    if (!qEnvironmentVariableIsEmpty("KIBARIN_KEEP_PDF"))
        QFile::copy(path, qEnvironmentVariable("KIBARIN_KEEP_PDF"));
    const QString text = pdfText(path);
    // pdftotext ends a page with a form feed, the last one included, so the empty piece after it
    // is skipped. The four pages are the pupils, the weeks, the keys and the change of the keys.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY2(pages.size() == 4, qPrintable(text));
    // Each page's heading names the class and the days.
    for (const QString& page : pages)
        QVERIFY2(page.section(u'\n', 0, 1).contains(QStringLiteral("1年2組")) &&
                     page.section(u'\n', 0, 1).contains(QStringLiteral("期間 2024/04/01〜2024/04/30")),
                 qPrintable(page));
    // The layout pads the columns with a varying number of spaces, hence the \s+ between cells.
    // The plus of the trend is escaped, as it would otherwise be read as a repeat.
    QVERIFY2(pages[0].contains(QRegularExpression(
                 QStringLiteral("田中\\s+23\\s+11分\\s+8.7%\\s+2024/04/23\\s+22\\s+31\\s+31\\s+\\+10.0"))),
             qPrintable(pages[0]));
    QVERIFY(pages[0].contains(QRegularExpression(QStringLiteral("山本\\s+1\\s+1分\\s+10.5%"))));
    // The level column and the count per level, on the pupils' page.
    QVERIFY2(pages[0].contains(QRegularExpression(QStringLiteral("\\+10.0\\s+8級"))), qPrintable(pages[0]));
    QVERIFY(pages[0].contains(QStringLiteral("級ごとの人数（ポジション・単語）")));
    for (const QString& count :
         {QStringLiteral("三段\\s+0人"), QStringLiteral("8級\\s+1人"), QStringLiteral("未合格\\s+1人")})
        QVERIFY2(pages[0].contains(QRegularExpression(count)), qPrintable(count));
    // Every note whole on the paper, to its last words.
    for (const QString& end :
         {QStringLiteral("期間中のすべての練習から。"), QStringLiteral("すべての回）から。"),
          QStringLiteral("満たなければ「－」。"), QStringLiteral("いちばん上の級。")})
        QVERIFY2(pages[0].contains(end), qPrintable(end));
    QVERIFY(pages[1].contains(QStringLiteral("真ん中の二人の平均）。")));
    QVERIFY2(pages[1].contains(QRegularExpression(QStringLiteral("2024/04/08\\s+2人\\s+27.5"))),
             qPrintable(pages[1]));
    QVERIFY2(pages[2].contains(QRegularExpression(QStringLiteral("1\\s+S\\s+左薬指\\s+90\\s+90\\s+50.0%"))),
             qPrintable(pages[2]));
    QVERIFY2(pages[3].contains(QRegularExpression(QStringLiteral("A\\s+1.6%\\s+4.3%"))),
             qPrintable(pages[3]));
}

void tst_Tclass::theTeacherErasesAPupilAfterAsking()
{
    ClassProgram p;
    Tclass* view = p.openApril();
    QVERIFY(view);
    QVERIFY(QTest::qWaitFor([view] { return !view->isLoading(); }));
    auto* table = view->findChild<QTableView*>(QStringLiteral("Pupils"));
    table->sortByColumn(0, Qt::AscendingOrder);
    // The name is read from the row, not written out, so the test holds for whichever pupil sorts
    // second.
    const QString name = rowsOf(table).at(1).section(u'|', 0, 0);
    const qint64 runs = p.history.runCount(name);
    QVERIFY(runs > 0);
    // The table's context action asks first; No keeps everything.
    auto* erase = table->findChild<QAction*>(QStringLiteral("ErasePupil"));
    // Being a child of the table is not enough: with the ActionsContextMenu policy Qt builds the
    // menu from the widget's own list of actions, so both are checked.
    QVERIFY(erase && table->actions().contains(erase));
    QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    table->setCurrentIndex(table->model()->index(1, 0));
    // The answer is laid down before the trigger, because the question is asked and answered
    // inside it.
    p.boxes.answers = {BoxAnswer::No};
    erase->trigger();
    QCOMPARE(p.boxes.shown.size(), 1);
    QVERIFY2(p.boxes.shown.last().text.contains(name), qUtf8Printable(p.boxes.shown.last().text));
    QCOMPARE(p.history.runCount(name), runs);
    // Yes erases every run of that pupil, of the other days too, and reads the class again.
    p.boxes.answers = {BoxAnswer::Yes};
    erase->trigger();
    QCOMPARE(p.history.runCount(name), 0);
    // The last box after Yes is the one that reports the result, not the question. Its number has
    // to be the count taken before the erasing.
    QVERIFY2(p.boxes.shown.last().text.contains(QStringLiteral("%1回を消去しました").arg(runs)),
             qUtf8Printable(p.boxes.shown.last().text));
    QVERIFY(QTest::qWaitFor([view] { return !view->isLoading(); }));
    QVERIFY(!rowsOf(table).join(u'\n').contains(name));
    QCOMPARE(int(view->figures().pupils.size()), 3);
}

void tst_Tclass::theReportGoesOnToTheClassView()
{
    ClassProgram p;
    p.title->findChild<QAction*>(QStringLiteral("M2_1(1)"))->trigger();
    auto* report = ClassProgram::shownWindow<Treport>(QStringLiteral("Treport"));
    QVERIFY(report);
    report->findChild<QPushButton*>(QStringLiteral("ClassView"))->click();
    QVERIFY(QTest::qWaitFor([] { return ClassProgram::shownWindow<Tclass>(QStringLiteral("Tclass")); }));
    // shownWindow sees visible windows only, so this asks that the report is off the screen while
    // the class view is open, not that it has been deleted.
    QVERIFY(!ClassProgram::shownWindow<Treport>(QStringLiteral("Treport")));
    QVERIFY(p.title->isHidden());
    // Closed, it goes back to the report it came from.
    ClassProgram::shownWindow<Tclass>(QStringLiteral("Tclass"))->close();
    QVERIFY(QTest::qWaitFor([] { return ClassProgram::shownWindow<Treport>(QStringLiteral("Treport")); }));
    QVERIFY(p.title->isHidden());
    // From the title window, it goes back there.
    ClassProgram::shownWindow<Treport>(QStringLiteral("Treport"))->close();
    QVERIFY(QTest::qWaitFor([&p] { return p.title->isVisible(); }));
    p.title->findChild<QAction*>(QStringLiteral("M2_1(2)"))->trigger();
    auto* view = ClassProgram::shownWindow<Tclass>(QStringLiteral("Tclass"));
    // Waits for the reading to finish, as closing during one is a case of its own, tested in
    // theWindowAnswersWhileItReads.
    QVERIFY(view && QTest::qWaitFor([view] { return !view->isLoading(); }));
    view->close();
    QVERIFY(QTest::qWaitFor([&p] { return p.title->isVisible(); }));
    // The way back depends on how the view was opened this time; the earlier trip through the
    // report must not bring the report up again.
    QVERIFY(!ClassProgram::shownWindow<Treport>(QStringLiteral("Treport")));
}

// The teacher's PC: a pupil who practised at another PC of the class is not registered here, and
// the report opened from the class view reads the pupil's runs all the same.
void tst_Tclass::aPupilNotRegisteredHereHasAReport()
{
    ClassProgram p;
    RunRecord elsewhere =
        ClassFixture::run(QStringLiteral("小林"), Drill::Position, 0, 0, ClassFixture::april(8), 42);
    // Goes straight into the history without touching the registry, and before the view is opened,
    // so that its reading finds the run.
    QCOMPARE(p.history.record(elsewhere), HistoryStatus::Written);
    Tclass* view = p.openApril();
    QVERIFY(view && QTest::qWaitFor([view] { return !view->isLoading(); }));
    auto* table = view->findChild<QTableView*>(QStringLiteral("Pupils"));
    int row = -1;
    for (int i = 0; i < table->model()->rowCount(); ++i) {
        if (table->model()->index(i, 0).data().toString() == QStringLiteral("小林"))
            row = i;
    }
    QVERIFY(row >= 0);
    auto* report = qobject_cast<Treport*>(view->openPupil(row));
    QVERIFY(report);
    QCOMPARE(report->user(), QStringLiteral("小林"));
    QCOMPARE(report->data().runCount, qint64{1});
    QVERIFY(report->findChild<QTabWidget*>(QStringLiteral("Views"))->isEnabled());
    QVERIFY(
        !TestSupport::labelText(report, "Status").contains(QStringLiteral("登録されたユーザーはいません")));
}

// The class's server hangs once the class view is connected: the window keeps handling events
// (a timer on its thread never waits much longer than the deadline), says so, and 中止 ends it.
void tst_Tclass::theWindowAnswersOnAHungServer()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
    const QString database = server.createDatabase(QStringLiteral("hung_class"));
    // Declared before the program, so it is destroyed after it and still passes traffic on while
    // the program's connection is closed.
    ServerProxy proxy(server.host(), server.port());
    QVERIFY(proxy.port() > 0);
    ClassProgram p;
    PostgresAddress address = PostgresAddresses::parse(server.uri(database)).address;
    // Only the port is changed: the backend talks to the proxy, which hands everything on to the
    // server until it is told to fall silent.
    address.port = proxy.port();
    p.history.useBackend(PostgresRunBackend::offThread(p.state, address));
    const std::vector<RunRecord> runs = ClassFixture::runs();
    // The constructor recorded its runs in the file, and the history now uses a new database, so
    // the runs are recorded once more there.
    QCOMPARE(p.history.recordAll(qint64(runs.size()),
                                 [&runs](qint64 i, RunRecord& run) { run = runs[size_t(i)]; }),
             HistoryStatus::Written);
    Tclass* view = p.openApril();
    QVERIFY(view && QTest::qWaitFor([view] { return !view->isLoading(); }));
    QCOMPARE(view->figures().runs, qint64{29});

    // Silenced after a complete reading, so the connection is already up and the next reading is
    // the one that gets no answer.
    proxy.setMode(ServerProxy::Mode::Silent);
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    bool told = false;
    QTimer ticks;
    ticks.setInterval(20);
    QObject::connect(&ticks, &QTimer::timeout, view, [&] {
        // restart gives the time since the last tick and begins again. The timer lives on the
        // window's thread, so a blocked event loop shows up as one gap far longer than the 20 ms
        // between ticks.
        longestGap = std::max(longestGap, sinceTick.restart());
        if (!told && TestSupport::labelText(view, "Status").contains(QStringLiteral("応答しません"))) {
            // Set at the first sight of the message, so the later ticks do not each queue a click
            // on the stop button.
            told = true;
            // Waited on a while longer, then stopped.
            QTimer::singleShot(600, view,
                               [view] { view->findChild<QPushButton*>(QStringLiteral("Stop"))->click(); });
        }
    });
    ticks.start();
    // Does not return until the reading has ended, and handles events meanwhile; the ticks and the
    // delayed click above run inside this call.
    view->load();
    ticks.stop();
    QVERIFY(told);
    QVERIFY(!view->isLoading());
    QVERIFY2(longestGap < DeadlineBackend::kDeadlineMs + 500, qPrintable(QString::number(longestGap)));
    // The wording moves to the past tense once the reading is given up: 応答しません while waiting,
    // 応答しませんでした afterwards.
    QVERIFY2(TestSupport::labelText(view, "Status").contains(QStringLiteral("応答しませんでした")),
             qUtf8Printable(TestSupport::labelText(view, "Status")));
    // Lets traffic through again before the program and its backend are taken down.
    proxy.setMode(ServerProxy::Mode::Forward);
}

// The no-rights message with the server's words is long: it wraps, and the window stays within
// a 1,280-pixel screen with every column of the table in view.
void tst_Tclass::aLongStatusWraps()
{
    ClassProgram p;
    Tclass* view = p.openApril();
    QVERIFY(view && QTest::qWaitFor([view] { return !view->isLoading(); }));
    // Taken before the long text is set. A label that does not wrap asks for the width of its
    // whole line and would push the window's minimum up with it, so the two widths have to be
    // equal.
    const int before = view->minimumSizeHint().width();
    auto* status = view->findChild<QLabel*>(QStringLiteral("Status"));
    status->setText(
        QStringLiteral("この接続には、クラス全体の成績を読む権限がありません。先生用のデータベースユーザーで"
                       "接続してください。（履歴のサーバー 192.168.10.20:5432/kibarin で、この接続には"
                       "履歴を使う権限がありません\n詳細: ERROR: permission denied for table runs）"));
    QCOMPARE(view->minimumSizeHint().width(), before);
    QVERIFY2(view->minimumSizeHint().width() <= 1280,
             qPrintable(QString::number(view->minimumSizeHint().width())));
    view->resize(1000, view->height());
    // The window system may apply a new size a little later, so this is tried repeatedly.
    QTRY_VERIFY(view->width() <= 1000);
    QVERIFY(status->width() <= view->width());
}

void tst_Tclass::datesOpenTheirCalendarFromTheKeyboard()
{
    ClassProgram p;
    Tclass* view = p.openApril();
    QVERIFY(view && QTest::qWaitFor([view] { return !view->isLoading(); }));
    for (const char* name : {"From", "To"}) {
        auto* edit = view->findChild<QDateEdit*>(QLatin1String(name));
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
            edit->setFocus();
            // Kept because Down without Alt steps the date in a QDateEdit; opening the calendar
            // must leave the day alone.
            const QDate before = edit->date();
            QTest::keyClick(edit, key, modifiers);
            // calendarWidget gives null when the edit has no calendar popup, so it is tested
            // before it is used.
            QTRY_VERIFY2(edit->calendarWidget() && edit->calendarWidget()->isVisible(), name);
            QCOMPARE(edit->date(), before);
            // Sent to the calendar, which has the keyboard while open. It has to be gone before
            // the next key is tried, or that one would be taken for a success.
            QTest::keyClick(edit->calendarWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!edit->calendarWidget()->isVisible());
        }
    }
}

// A class whose only run was left by EXIT: no drill can be compared, and the list and the sheet
// both say so rather than one naming a course the other does not have.
void tst_Tclass::onlyARunLeftByExit()
{
    ClassProgram p;
    RunRecord left =
        ClassFixture::run(QStringLiteral("田中"), Drill::Position, 3, 0, ClassFixture::april(9), 12);
    // Put in a class of its own, so that the run is the only one read once this class is asked
    // for.
    left.className = QStringLiteral("2年3組");
    left.ending = RunEnding::Exit;
    QCOMPARE(p.history.record(left), HistoryStatus::Written);
    Tclass* view = p.openApril();
    QVERIFY(view && QTest::qWaitFor([view] { return !view->isLoading(); }));
    auto* classes = view->findChild<QComboBox*>(QStringLiteral("ClassList"));
    // Typed in, not picked, as the list can be edited.
    classes->setEditText(QStringLiteral("2年3組"));
    view->findChild<QPushButton*>(QStringLiteral("Read"))->click();
    QVERIFY(QTest::qWaitFor([view] { return !view->isLoading(); }));
    QCOMPARE(view->figures().runs, qint64{1});
    auto* choice = view->findChild<QComboBox*>(QStringLiteral("Choice"));
    // The run counts in the total, but drills are compared only by runs that lasted their full
    // time, so there is nothing to choose. With no entry selected the box shows its placeholder,
    // which must therefore say something.
    QCOMPARE(choice->count(), 0);
    QVERIFY(!choice->placeholderText().isEmpty());
    const QString named = TestSupport::labelText(view, "ChoiceText");
    QVERIFY2(named.contains(QStringLiteral("時間いっぱい練習した回がありません")) &&
                 !named.contains(ReportFigures::drillName(Drill::Position)),
             qUtf8Printable(named));
}

void tst_Tclass::theWindowAnswersWhileItReads_data()
{
    QTest::addColumn<bool>("closing");
    QTest::newRow("中止 stops the reading") << false;
    QTest::newRow("closing stops it, then closes") << true;
}

void tst_Tclass::theWindowAnswersWhileItReads()
{
    QFETCH(bool, closing);
    ClassProgram p;
    Tclass* view = p.openApril();
    QVERIFY(view);
    // Becomes null when the view is deleted, so the closing row can tell that without touching a
    // dead pointer.
    QPointer<Tclass> watched(view);
    // Told after every run, the window handles the click that comes in meanwhile.
    view->setProgressInterval(0);
    bool sawProgress = false;
    // Queued before load is called, so it fires at the first moment the reading handles events.
    // What it sees is the state halfway through: stop on offer, saving not yet allowed.
    QTimer::singleShot(0, view, [view, closing, &sawProgress] {
        auto* stop = view->findChild<QPushButton*>(QStringLiteral("Stop"));
        sawProgress = view->isLoading() && stop->isVisible() && stop->isEnabled() &&
                      !view->findChild<QPushButton*>(QStringLiteral("SavePdf"))->isEnabled();
        if (closing)
            view->close();
        else
            stop->click();
    });
    view->load();
    QVERIFY(sawProgress);
    if (closing) {
        // A deleteLater is not carried out by processing events alone outside a running event
        // loop, so the deferred deletes are sent by hand before each look at the pointer.
        QVERIFY(QTest::qWaitFor([&watched] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watched.isNull();
        }));
        QVERIFY(p.title->isVisible());
        // The view no longer exists here, and the checks below would use it.
        return;
    }
    QVERIFY(!view->isLoading());
    // A complete reading of April gives 29, so fewer shows that it was cut short; the runs read so
    // far stay on display and the status says so.
    QVERIFY(view->figures().runs < 29);
    QCOMPARE(TestSupport::labelText(view, "Status"),
             QStringLiteral("読み込みを中止しました。表示は途中までの練習のものです。"));
    QVERIFY(p.boxes.shown.isEmpty());
    QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("Stop"))->isVisible());
}

// Starts a QApplication, which widgets need. The moc file is included below because the class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_Tclass)
#include "tst_Tclass.moc"
