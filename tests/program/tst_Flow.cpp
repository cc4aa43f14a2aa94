// Walks the program's paths from window to window as a user would, with the windows the
// application registers, a program folder of its own and message boxes answered by a double.
// After each step it checks which windows are shown, that the window left behind is gone, and at
// the end of a path what the settings and user list files hold.
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/HelpViewer.h"
#include "look/JapaneseFont.h"
#include "program/ProgramWindows.h"
#include "program/StoredHistoryEraser.h"
#include "app/Tabout.h"
#include "app/Ttitle.h"
#include "app/WindowFlow.h"
#include "history/HistoryStore.h"
#include "position/Tmain.h"
#include "practice/PracticeWindow.h"
#include "report/Treport.h"
#include "settings/SettingsStore.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using TestSupport::labelText;

namespace {

const QByteArray kSeedRecord = "0,0,0,00/00/00,00:00:00";
const QByteArray kSystemSections = "[KB_SYSTEM]\r\nNOW_USER=NOTHING\r\nENTRY=0\r\n[ENTRY_NAME]\r\nNAME=\r\n";

// A registered user's sections as registration writes them, with the totals given and a record
// line of its own for the keys in records ("SCORE30:1REC" and so on); every other key holds the
// line of a user without results.
QByteArray userSections(const QByteArray& user, int totalHit, int totalUse,
                        const QMap<QByteArray, QByteArray>& records = {})
{
    QByteArray file = "[" + user + "]\r\nTOTAL_HIT=" + QByteArray::number(totalHit) +
                      "\r\nTOTAL_USE=" + QByteArray::number(totalUse) + "\r\n";
    const struct
    {
        QByteArray prefix;
        int courses;
        QByteArray suffix;
    } tables[] = {{"SCORE30", 8, "REC"}, {"SCORE60", 8, "REC"}, {"TANGO30", 9, "TAN"}, {"TANGO60", 9, "TAN"}};
    for (const auto& table : tables) {
        file += "[" + table.prefix + ":" + user + "]\r\n";
        for (int course = 1; course <= table.courses; ++course) {
            const QByteArray key = QByteArray::number(course) + table.suffix;
            file += key + "=" + records.value(table.prefix + ":" + key, kSeedRecord) + "\r\n";
        }
    }
    return file;
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// The object names of the windows on the screen.
QStringList shownWindows()
{
    QStringList names;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            names.append(window->objectName());
    }
    return sorted(names);
}

QString activeWindow()
{
    const QWidget* active = QApplication::activeWindow();
    return active ? active->objectName() : QStringLiteral("<none>");
}

// The shown window of that name.
template <class Window = QWidget> Window* shown(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == name)
            return qobject_cast<Window*>(window);
    }
    return nullptr;
}

template <class Control> Control* control(const QWidget* window, const char* name)
{
    return window ? window->findChild<Control*>(QLatin1String(name)) : nullptr;
}

void clickItem(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    if (items.isEmpty())
        return;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

void doubleClickItem(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    if (items.isEmpty())
        return;
    const QPoint at = list->visualItemRect(items.first()).center();
    // A double click is a press and release followed by a second press that is the double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QString selectedText(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list ? list->selectedItems() : QList<QListWidgetItem*>{};
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// Where the keyboard sends a key: to the control that has the focus, or to the active window.
QWidget* keyboardTarget()
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget* target = keyboardTarget())
        QTest::keyClick(target, key, modifiers);
}

// The key that types the character.
void type(QChar character)
{
    if (QWidget* target = keyboardTarget())
        QTest::keyClick(target, character.toLatin1());
}

// The next character of the word drill's word: the typed part under it is filled up with blanks.
QChar nextWordCharacter(const QWidget* run)
{
    const QString word = labelText(run, "Label1");
    QString typed = labelText(run, "Label13");
    while (typed.endsWith(QLatin1Char(' ')))
        typed.chop(1);
    return typed.size() < word.size() ? word.at(typed.size()) : QChar();
}

} // namespace

struct ProgramFlow
{
    WindowFlow flow;
};

// The program as the application puts it together, in a program folder of its own: the shipped
// word lists, pictures and help copied in; the settings and user list files are the test's. The
// windows go from one to the next through the program's own flow.
struct Program : ProgramFlow, ServicesFixture
{
    Program() : ServicesFixture(flow) {}
    StoredHistoryEraser historyEraser{history};
    ~Program()
    {
        // The windows that are still open go before the stores they refer to.
        title.reset();
        flow.deleteOpenWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool copyShippedFiles()
    {
        const QDir built(qEnvironmentVariable("KIBARIN_APP_DIR"));
        if (!built.exists() || !QDir(folder()).mkpath(QStringLiteral("assets")) ||
            !QDir(folder()).mkpath(QStringLiteral("help")))
            return false;
        QStringList files = built.entryList({QStringLiteral("*.dat")}, QDir::Files);
        files.removeAll(QStringLiteral("kbr.dat"));
        for (const QString& sub : {QStringLiteral("assets"), QStringLiteral("help")}) {
            for (const QString& file : QDir(built.filePath(sub)).entryList(QDir::Files))
                files.append(sub + QLatin1Char('/') + file);
        }
        if (files.filter(QStringLiteral(".dat")).size() != 9)
            return false;
        return std::all_of(files.cbegin(), files.cend(), [&](const QString& file) {
            return QFile::copy(built.filePath(file), folder() + file);
        });
    }

    // Program start: the title window runs the start-up sequence and is shown.
    void start()
    {
        ProgramWindows::registerAll(flow, services, historyEraser);
        title = std::make_unique<Ttitle>(services, dir.path());
        ProgramWindows::attachTitle(flow, *title);
        title->show();
        title->activateWindow();
    }

    // Exactly these windows come to be shown, the first one active.
    bool shows(const QStringList& windows) const
    {
        return QTest::qWaitFor(
            [&] { return shownWindows() == sorted(windows) && activeWindow() == windows.first(); });
    }

    static QByteArray report()
    {
        return (QStringLiteral("shown: ") + shownWindows().join(QStringLiteral(", ")) +
                QStringLiteral("; active: ") + activeWindow())
            .toUtf8();
    }

    // The window that was left has been destroyed, once the deletions it asked for have run.
    static bool gone(const QPointer<QWidget>& left)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return left.isNull();
    }

    // A title menu item by its access keys: Alt and the menu's, then the item's.
    void choose(Qt::Key menuKey, Qt::Key itemKey) const
    {
        press(menuKey, Qt::AltModifier);
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
            return;
        QTest::keyClick(QApplication::activePopupWidget(), itemKey);
    }

    QByteArray settingsFile() const
    {
        return TestSupport::readFile(folder() + QStringLiteral("kibarin.ini"));
    }
    QByteArray userList() const { return TestSupport::readFile(folder() + QStringLiteral("kbr.dat")); }

    std::unique_ptr<Ttitle> title;
};

class tst_Flow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void registrationLeadsThroughBothDrills();
    void signInLeadsToPracticeAndToTheScores();
    void cancelLeadsBackToTheTitle_data();
    void cancelLeadsBackToTheTitle();
    void helpAndVersionOpenBesideTheTitle();
    void programEndsWithItsLastWindow();
    void optionsMenuEditsWordsAndOptionsAndLeadsBack();
    // Last: it runs the event loop until the program ends it.
    void endClosesEveryWindowAndStopsTheEventLoop();

private:
    std::unique_ptr<Program> m_program;
};

void tst_Flow::initTestCase()
{
    JapaneseFont::install();
}

void tst_Flow::init()
{
    m_program = std::make_unique<Program>();
    QVERIFY2(m_program->copyShippedFiles(), "KIBARIN_APP_DIR names the built program folder");
}

void tst_Flow::cleanup()
{
    m_program.reset();
}

void tst_Flow::registrationLeadsThroughBothDrills()
{
    Program& p = *m_program;
    p.start();
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    // The first start made the settings file.
    QCOMPARE(p.settingsFile(), kSystemSections);

    p.choose(Qt::Key_L, Qt::Key_U); // "ユーザー登録(&U)"
    QVERIFY2(p.shows({QStringLiteral("Tset")}), p.report());
    QVERIFY(p.title->isHidden());
    QPointer<QWidget> left = shown(QStringLiteral("Tset"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcd"));
    press(Qt::Key_Return);
    QVERIFY2(p.shows({QStringLiteral("Tmenu1")}), p.report());
    QVERIFY(Program::gone(left));
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.shown.last().text, QStringLiteral("登録終了しました"));
    QCOMPARE(p.state.CurrentUser, QStringLiteral("abcd"));
    QCOMPARE(p.state.TotalHits, 0);
    QCOMPARE(p.state.TotalUses, 0);
    QCOMPARE(p.userList(), QByteArray("abcd\r\n"));

    // Enter presses the practice menu's first button, which has the focus.
    left = shown(QStringLiteral("Tmenu1"));
    press(Qt::Key_Return);
    QVERIFY2(p.shows({QStringLiteral("Tpoji")}), p.report());
    QVERIFY(Program::gone(left));

    // Arrows to the first row group, Enter, the combo's "３０秒モード", Enter, Enter on OK.
    left = shown(QStringLiteral("Tpoji"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QCOMPARE(control<QComboBox>(left, "Combo1")->currentText(), QStringLiteral("３０秒モード"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QVERIFY2(p.shows({QStringLiteral("Tmain")}), p.report());
    QVERIFY(Program::gone(left));
    QCOMPARE(p.state.CourseNo, int16_t{0});
    QCOMPARE(p.state.FirstKey, int16_t{26});
    QCOMPARE(p.state.LastKey, int16_t{37});
    QCOMPARE(p.state.TimeMode, TimeModeValue::Seconds30);

    auto* run = shown<PracticeWindow>(QStringLiteral("Tmain"));
    QVERIFY(run);
    QVERIFY(run->isTimerRunning());
    QCOMPARE(labelText(run, "Label12"), QStringLiteral("abcd"));
    QCOMPARE(labelText(run, "Label7"), QStringLiteral("0"));
    QCOMPARE(labelText(run, "Label8"), QStringLiteral("1"));
    for (int hit = 0; hit < 3; ++hit) {
        const QString target = labelText(run, "Label1");
        QCOMPARE(target.size(), 1);
        type(target.at(0));
    }
    type(QLatin1Char('1')); // not on the home row: a miss
    QCOMPARE(labelText(run, "Label4"), QStringLiteral("3"));
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("1"));

    // Escape presses EXIT: the run ends, its setup dialog opens afresh.
    left = run;
    press(Qt::Key_Escape);
    QVERIFY2(p.shows({QStringLiteral("Tpoji")}), p.report());
    QVERIFY(Program::gone(left));
    QCOMPARE(p.boxes.shown.last().title, QStringLiteral("ポジション練習 EXIT"));
    QCOMPARE(p.boxes.shown.last().text,
             QStringLiteral("ヒット　：　3\r\nミス　　：　1\r\nスコア　：　2\r\n\r\n平均　　：　3"));
    QVERIFY(control<QListWidget>(shown(QStringLiteral("Tpoji")), "List1")->selectedItems().isEmpty());

    // "ｷｬﾝｾﾙ" leads to a fresh practice menu with the focus on its first button.
    left = shown(QStringLiteral("Tpoji"));
    QTest::mouseClick(control<QPushButton>(left, "Command2"), Qt::LeftButton);
    QVERIFY2(p.shows({QStringLiteral("Tmenu1")}), p.report());
    QVERIFY(Program::gone(left));
    QWidget* menu = shown(QStringLiteral("Tmenu1"));
    QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>(menu, "Command1(0)"));

    // "単語練習(&J)" by its access key, then the first word list by a click and OK.
    left = menu;
    press(Qt::Key_J, Qt::AltModifier);
    QVERIFY2(p.shows({QStringLiteral("Ttango")}), p.report());
    QVERIFY(Program::gone(left));
    left = shown(QStringLiteral("Ttango"));
    clickItem(control<QListWidget>(left, "List1"), QStringLiteral("基礎英単語"));
    QTest::mouseClick(control<QPushButton>(left, "command1"), Qt::LeftButton);
    QVERIFY2(p.shows({QStringLiteral("Tmain2")}), p.report());
    QVERIFY(Program::gone(left));
    QCOMPARE(p.state.CourseNo, int16_t{0});
    QCOMPARE(p.state.FirstKey, int16_t{0});
    QVERIFY(p.state.LastKey > 0);

    run = shown<PracticeWindow>(QStringLiteral("Tmain2"));
    QVERIFY(run);
    QCOMPARE(labelText(run, "Label7"), QStringLiteral("3"));
    QCOMPARE(labelText(run, "Label8"), QStringLiteral("2"));
    for (int hit = 0; hit < 2; ++hit) {
        const QChar next = nextWordCharacter(run);
        QVERIFY2(!next.isNull(), qPrintable(labelText(run, "Label1")));
        type(next);
    }
    QCOMPARE(labelText(run, "Label4"), QStringLiteral("2"));
    QCOMPARE(labelText(run, "Label5"), QStringLiteral("0"));

    left = run;
    press(Qt::Key_Escape);
    QVERIFY2(p.shows({QStringLiteral("Ttango")}), p.report());
    QVERIFY(Program::gone(left));
    QCOMPARE(p.boxes.shown.last().title, QStringLiteral("単語練習 EXIT"));
    QCOMPARE(p.boxes.shown.last().text,
             QStringLiteral("ヒット　：　2\r\nミス　　：　0\r\nスコア　：　2\r\n\r\n平均　　：　2"));

    left = shown(QStringLiteral("Ttango"));
    press(Qt::Key_Escape);
    QVERIFY2(p.shows({QStringLiteral("Tmenu1")}), p.report());
    QVERIFY(Program::gone(left));

    // "タイトルへ(&T)" by its access key: the title window that was hidden all along.
    left = shown(QStringLiteral("Tmenu1"));
    press(Qt::Key_T, Qt::AltModifier);
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    QVERIFY(Program::gone(left));
    QCOMPARE(shown(QStringLiteral("Ttitle")), p.title.get());

    // Two runs counted, five hits, and EXIT kept no record in either drill.
    QCOMPARE(p.settingsFile(), kSystemSections + userSections("abcd", 5, 2));
    QCOMPARE(p.userList(), QByteArray("abcd\r\n"));
    QCOMPARE(p.boxes.shown.size(), 3);

    // "成績印刷(&P)": the report of the signed-in user, both runs in its history with every key
    // judged; Escape goes back to the title.
    p.choose(Qt::Key_S, Qt::Key_P);
    QVERIFY2(p.shows({QStringLiteral("Treport")}), p.report());
    auto* report = shown<Treport>(QStringLiteral("Treport"));
    QCOMPARE(report->user(), QStringLiteral("abcd"));
    QCOMPARE(report->data().runCount, 2);
    QCOMPARE(report->data().weak.runs, 2);
    int judged = 0;
    for (const KeyRate& key : report->data().weak.keys)
        judged += key.targets;
    QCOMPARE(judged, 6);
    left = report;
    press(Qt::Key_Escape);
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    QVERIFY(Program::gone(left));
    QCOMPARE(p.settingsFile(), kSystemSections + userSections("abcd", 5, 2));
}

void tst_Flow::signInLeadsToPracticeAndToTheScores()
{
    Program& p = *m_program;
    const QByteArray before = kSystemSections + userSections("wxyz", 7, 1) + userSections("abcd", 1234, 10);
    TestSupport::writeFile(p.folder() + QStringLiteral("kibarin.ini"), before);
    TestSupport::writeFile(p.folder() + QStringLiteral("kbr.dat"), "wxyz\r\nabcd\r\n");
    p.start();
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    QCOMPARE(p.settingsFile(), before);
    p.choose(Qt::Key_L, Qt::Key_L); // "練習開始(&L)"
    QVERIFY2(p.shows({QStringLiteral("UserSel")}), p.report());
    QCOMPARE(p.state.AfterSignIn, int16_t{1});
    QPointer<QWidget> left = shown(QStringLiteral("UserSel"));
    auto* names = control<QListWidget>(left, "List1");
    QCOMPARE(names->count(), 2);
    clickItem(names, QStringLiteral("abcd"));
    press(Qt::Key_Return);
    QVERIFY2(p.shows({QStringLiteral("Tmenu1")}), p.report());
    QVERIFY(Program::gone(left));
    QCOMPARE(p.state.CurrentUser, QStringLiteral("abcd"));
    QCOMPARE(p.state.TotalHits, 1234);
    QCOMPARE(p.state.TotalUses, 10);

    left = shown(QStringLiteral("Tmenu1"));
    press(Qt::Key_F, Qt::AltModifier); // "ポジション練習(&F)"
    QVERIFY2(p.shows({QStringLiteral("Tpoji")}), p.report());
    QVERIFY(Program::gone(left));
    left = shown(QStringLiteral("Tpoji"));
    clickItem(control<QListWidget>(left, "List1"), QStringLiteral("ホームポジション"));
    QTest::mouseClick(control<QPushButton>(left, "command1"), Qt::LeftButton);
    QVERIFY2(p.shows({QStringLiteral("Tmain")}), p.report());
    QVERIFY(Program::gone(left));

    auto* run = shown<PracticeWindow>(QStringLiteral("Tmain"));
    QVERIFY(run);
    QCOMPARE(labelText(run, "Label7"), QStringLiteral("1234"));
    QCOMPARE(labelText(run, "Label8"), QStringLiteral("11"));
    for (int hit = 0; hit < 4; ++hit)
        type(labelText(run, "Label1").at(0));
    // The 30th second does not end a 30-second run; the 31st does. Time moves only when the test
    // moves it.
    p.monotonic.ms = 30'000;
    run->onTimer1();
    QCOMPARE(shownWindows(), QStringList{QStringLiteral("Tmain")});
    left = run;
    p.monotonic.ms = 31'000;
    run->onTimer1();
    QVERIFY2(p.shows({QStringLiteral("Tpoji")}), p.report());
    QVERIFY(Program::gone(left));
    QCOMPARE(p.boxes.shown.size(), 2);
    QCOMPARE(p.boxes.shown[0].title, QStringLiteral("３０秒モード"));
    QCOMPARE(p.boxes.shown[0].text, QStringLiteral("ヒット : 4\r\nミス    : 0\r\nスコア : 4"));
    QCOMPARE(p.boxes.shown[1].text, QStringLiteral("記録更新しました！"));
    const QByteArray after = kSystemSections + userSections("wxyz", 7, 1) +
                             userSections("abcd", 1238, 11, {{"SCORE30:1REC", "4,0,4,24/03/05,09:07:03"}});
    QCOMPARE(p.settingsFile(), after);

    left = shown(QStringLiteral("Tpoji"));
    press(Qt::Key_Escape);
    QVERIFY2(p.shows({QStringLiteral("Tmenu1")}), p.report());
    QVERIFY(Program::gone(left));
    left = shown(QStringLiteral("Tmenu1"));
    press(Qt::Key_Escape); // "タイトルへ(&T)" is the cancel button
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    QVERIFY(Program::gone(left));

    p.choose(Qt::Key_S, Qt::Key_L); // "成績表示(&L)"
    QVERIFY2(p.shows({QStringLiteral("UserSel")}), p.report());
    QCOMPARE(p.state.AfterSignIn, int16_t{2});
    left = shown(QStringLiteral("UserSel"));
    doubleClickItem(control<QListWidget>(left, "List1"), QStringLiteral("abcd"));
    QVERIFY2(p.shows({QStringLiteral("Tsmode")}), p.report());
    QVERIFY(Program::gone(left));

    QPointer<QWidget> selection = shown(QStringLiteral("Tsmode"));
    auto* views = control<QListWidget>(selection, "List1");
    clickItem(views, QStringLiteral("ポジション練習３０秒"));
    QTest::mouseClick(control<QPushButton>(selection, "Command1"), Qt::LeftButton);
    // The score table opens over the selection dialog, which stays open.
    QVERIFY2(p.shows({QStringLiteral("Tscore"), QStringLiteral("Tsmode")}), p.report());
    QCOMPARE(p.state.ScoreView, int16_t{1});
    QPointer<QWidget> table = shown(QStringLiteral("Tscore"));
    QCOMPARE(labelText(table, "Label2"), QStringLiteral("abcd"));
    QCOMPARE(labelText(table, "Label4"), QStringLiteral("1238 "));
    QCOMPARE(labelText(table, "Label6"), QStringLiteral("11 "));
    QCOMPARE(labelText(table, "HIT(0)"), QStringLiteral("4 "));
    QCOMPARE(labelText(table, "SCORE(0)"), QStringLiteral("4 "));
    QCOMPARE(labelText(table, "DAT(0)"), QStringLiteral("24/03/05"));
    QCOMPARE(labelText(table, "TIM(0)"), QStringLiteral("09:07:03"));

    // "終了": the table goes, the selection dialog is active again with its choice.
    press(Qt::Key_Return);
    QVERIFY2(p.shows({QStringLiteral("Tsmode")}), p.report());
    QVERIFY(Program::gone(table));
    QVERIFY(selection);
    QCOMPARE(selectedText(views), QStringLiteral("ポジション練習３０秒"));
    QTRY_COMPARE(QApplication::focusWidget(), views);

    QTest::mouseClick(control<QPushButton>(selection, "Command2"), Qt::LeftButton);
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    QVERIFY(Program::gone(selection));

    // The score path only read the file.
    QCOMPARE(p.settingsFile(), after);
    QCOMPARE(p.userList(), QByteArray("wxyz\r\nabcd\r\n"));
    QCOMPARE(p.boxes.shown.size(), 2);
}

void tst_Flow::cancelLeadsBackToTheTitle_data()
{
    QTest::addColumn<int>("menuKey");
    QTest::addColumn<int>("itemKey");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("afterSignIn");
    QTest::newRow("registration") << int(Qt::Key_L) << int(Qt::Key_U) << QStringLiteral("Tset") << 0;
    QTest::newRow("sign-in for practice")
        << int(Qt::Key_L) << int(Qt::Key_L) << QStringLiteral("UserSel") << 1;
    QTest::newRow("sign-in for the scores")
        << int(Qt::Key_S) << int(Qt::Key_L) << QStringLiteral("UserSel") << 2;
}

void tst_Flow::cancelLeadsBackToTheTitle()
{
    QFETCH(int, menuKey);
    QFETCH(int, itemKey);
    QFETCH(QString, dialog);
    QFETCH(int, afterSignIn);
    Program& p = *m_program;
    const QByteArray before = kSystemSections + userSections("abcd", 5, 2);
    TestSupport::writeFile(p.folder() + QStringLiteral("kibarin.ini"), before);
    TestSupport::writeFile(p.folder() + QStringLiteral("kbr.dat"), "abcd\r\n");
    p.start();
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());

    p.choose(Qt::Key(menuKey), Qt::Key(itemKey));
    QVERIFY2(p.shows({dialog}), p.report());
    QCOMPARE(p.state.AfterSignIn, int16_t(afterSignIn));
    QPointer<QWidget> left = shown(dialog);
    // A name typed into the registration box, or picked in the list by its first letters; then
    // "ｷｬﾝｾﾙ".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcd"));
    QTest::mouseClick(control<QPushButton>(left, "Command2"), Qt::LeftButton);
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    QVERIFY(Program::gone(left));

    QVERIFY(p.state.CurrentUser.isEmpty());
    QVERIFY(p.boxes.shown.isEmpty());
    QCOMPARE(p.settingsFile(), before);
    QCOMPARE(p.userList(), QByteArray("abcd\r\n"));
}

void tst_Flow::optionsMenuEditsWordsAndOptionsAndLeadsBack()
{
    Program& p = *m_program;
    p.start();
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    const QByteArray shipped = TestSupport::readFile(p.folder() + QStringLiteral("ttango.dat"));

    // A word typed into the editor and saved with the keyboard alone; Escape leads back.
    p.choose(Qt::Key_O, Qt::Key_F);
    QVERIFY2(p.shows({QStringLiteral("WordEditor")}), p.report());
    QPointer<QWidget> left = shown(QStringLiteral("WordEditor"));
    for (QChar character : QStringLiteral("zz,x"))
        type(character);
    press(Qt::Key_Return);
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_Escape);
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    QVERIFY(Program::gone(left));
    // The program folder is the data folder here: the program's own list is kept aside.
    QCOMPARE(TestSupport::readFile(p.folder() + QStringLiteral("ttango.dat")), shipped + "\"zz,x\"\r\n");
    QCOMPARE(TestSupport::readFile(p.folder() + QStringLiteral("ttango.org")), shipped);

    // The miss sound, the option that has the focus, switched off with the space bar.
    p.choose(Qt::Key_O, Qt::Key_E);
    QVERIFY2(p.shows({QStringLiteral("OptionsDialog")}), p.report());
    left = shown(QStringLiteral("OptionsDialog"));
    press(Qt::Key_Space);
    QVERIFY(!p.state.MissSound);
    QVERIFY(p.state.KeepHistory);
    press(Qt::Key_Escape);
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    QVERIFY(Program::gone(left));
    QVERIFY(QFile::exists(p.folder() + QStringLiteral("options.ini")));
    QVERIFY(p.boxes.shown.isEmpty());

    // A signed-in user's history erased from the options, after a yes to the question.
    p.state.CurrentUser = QStringLiteral("山田");
    RunRecord run;
    run.user = p.state.CurrentUser;
    run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    run.seconds = 30;
    QCOMPARE(p.history.record(run), HistoryStatus::Written);
    QCOMPARE(p.history.runCount(p.state.CurrentUser), qint64(1));
    p.choose(Qt::Key_O, Qt::Key_E);
    QVERIFY2(p.shows({QStringLiteral("OptionsDialog")}), p.report());
    auto* erase =
        shown(QStringLiteral("OptionsDialog"))->findChild<QPushButton*>(QStringLiteral("EraseHistory"));
    QVERIFY(erase && erase->isEnabled());
    p.boxes.answers = {BoxAnswer::Yes};
    erase->click();
    QCOMPARE(p.history.runCount(p.state.CurrentUser), qint64(0));
    QCOMPARE(p.boxes.shown.size(), 2);
    QCOMPARE(p.boxes.shown.last().text, QStringLiteral("履歴を消去しました"));
}

void tst_Flow::helpAndVersionOpenBesideTheTitle()
{
    Program& p = *m_program;
    p.start();
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());

    p.choose(Qt::Key_H, Qt::Key_C); // "目次(&C)"
    QVERIFY2(p.shows({QStringLiteral("HelpViewer"), QStringLiteral("Ttitle")}), p.report());
    auto* viewer = shown<HelpViewer>(QStringLiteral("HelpViewer"));
    QVERIFY(viewer);
    QVERIFY(!viewer->isSearching());
    p.title->activateWindow();
    QVERIFY2(p.shows({QStringLiteral("Ttitle"), QStringLiteral("HelpViewer")}), p.report());
    p.choose(Qt::Key_H, Qt::Key_S); // "ｷｰﾜｰﾄﾞで検索(&S)...."
    QVERIFY2(p.shows({QStringLiteral("HelpViewer"), QStringLiteral("Ttitle")}), p.report());
    QCOMPARE(shown<HelpViewer>(QStringLiteral("HelpViewer")), viewer);
    QVERIFY(viewer->isSearching());

    p.title->activateWindow();
    QVERIFY2(p.shows({QStringLiteral("Ttitle"), QStringLiteral("HelpViewer")}), p.report());
    p.choose(Qt::Key_H, Qt::Key_V); // "ﾊﾞｰｼﾞｮﾝ情報(&V)"
    QVERIFY2(p.shows({QStringLiteral("Tabout"), QStringLiteral("HelpViewer"), QStringLiteral("Ttitle")}),
             p.report());
    QPointer<QWidget> about = shown(QStringLiteral("Tabout"));
    QCOMPARE(about.data(), p.title->versionWindow());

    // The version window's OK closes only that window.
    press(Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([] {
        return shownWindows() == sorted({QStringLiteral("HelpViewer"), QStringLiteral("Ttitle")});
    }));
    QVERIFY(Program::gone(about));
    QVERIFY(p.boxes.shown.isEmpty());
    QCOMPARE(p.state.AfterSignIn, int16_t{0});
}

void tst_Flow::programEndsWithItsLastWindow()
{
    Program& p = *m_program;
    p.start();
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    p.choose(Qt::Key_H, Qt::Key_V); // "ﾊﾞｰｼﾞｮﾝ情報(&V)"
    QVERIFY2(p.shows({QStringLiteral("Tabout"), QStringLiteral("Ttitle")}), p.report());
    QPointer<QWidget> about = p.title->versionWindow();

    // Inside the program's event loop, the title window is closed as the window system closes it
    // (its close box, Alt+F4). The version window keeps the program running until it closes too.
    QStringList openAfterTitle;
    bool ranOn = false;
    QTimer::singleShot(0, [&] {
        p.title->windowHandle()->close();
        QTimer::singleShot(0, [&] {
            ranOn = true;
            openAfterTitle = shownWindows();
            if (about)
                about->windowHandle()->close();
        });
    });
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safety.start(10'000);
    const int code = QCoreApplication::exec();
    safety.stop();

    QVERIFY(ranOn);
    QCOMPARE(openAfterTitle, QStringList{QStringLiteral("Tabout")});
    QCOMPARE(code, 0);
    QCOMPARE(shownWindows(), QStringList{});
    QVERIFY(Program::gone(about));
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_Flow::endClosesEveryWindowAndStopsTheEventLoop()
{
    Program& p = *m_program;
    p.start();
    QVERIFY2(p.shows({QStringLiteral("Ttitle")}), p.report());
    p.choose(Qt::Key_H, Qt::Key_C);
    QVERIFY2(p.shows({QStringLiteral("HelpViewer"), QStringLiteral("Ttitle")}), p.report());
    p.title->activateWindow();
    QVERIFY2(p.shows({QStringLiteral("Ttitle"), QStringLiteral("HelpViewer")}), p.report());
    p.choose(Qt::Key_H, Qt::Key_V);
    QVERIFY2(p.shows({QStringLiteral("Tabout"), QStringLiteral("HelpViewer"), QStringLiteral("Ttitle")}),
             p.report());
    QPointer<QWidget> about = p.title->versionWindow();
    QPointer<QWidget> viewer = p.title->helpViewer();
    p.title->activateWindow();
    QVERIFY2(p.shows({QStringLiteral("Ttitle"), QStringLiteral("Tabout"), QStringLiteral("HelpViewer")}),
             p.report());

    // "終了(&E)" chosen from inside the program's event loop. With the last window's closing
    // not ending the loop here, the loop returns only when the program asks it to.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(0, [&p] { p.choose(Qt::Key_L, Qt::Key_E); });
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safety.start(10'000);
    const int code = QCoreApplication::exec();
    safety.stop();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);

    QCOMPARE(code, 0);
    QCOMPARE(shownWindows(), QStringList{});
    QVERIFY(p.title);
    QVERIFY(Program::gone(about));
    QVERIFY(Program::gone(viewer));
    QVERIFY(p.boxes.shown.isEmpty());
}

QTEST_MAIN(tst_Flow)
#include "tst_Flow.moc"
