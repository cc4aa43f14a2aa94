/*
 * Plays whole practice runs in the window by typing keys and moving a clock by hand, and compares
 * the labels, the state, the settings file, the result boxes and the drawn pixels with what should
 * come out. The Fixture seeds the settings file and the signed-in user before the window is made,
 * since opening it reads the best records and counts the run. Time passes only when a test sets
 * the monotonic clock, so 31 seconds need no waiting. The window deletes itself some time after
 * its run has ended, and therefore tests that end a run look at it through a QPointer.
 */
#include "position/Tmain.h"
#include "history/HistoryStore.h"
#include "look/AssetImages.h"
#include "practice/KeyboardModel.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>

namespace {

// The settings of the user taro: 100 lifetime hits in 4 runs, and a best 30-second home-row run
// of score 3.
QByteArray seededSettings()
{
    QByteArray file = "[taro]\r\nTOTAL_HIT=100\r\nTOTAL_USE=4\r\n";
    for (const char* section : {"SCORE30:taro", "SCORE60:taro"}) {
        file += QByteArray("[") + section + "]\r\n";
        for (int course = 1; course <= 8; ++course) {
            // A record line holds hits, misses and score, then date and time. Only course 1 of the
            // 30-second section gets a real one, 3,0,3; the other 15 are zeros, so a test can tell
            // which line was read or replaced.
            const bool seededBest = course == 1 && QByteArray(section) == "SCORE30:taro";
            file += QByteArray::number(course) +
                    "REC=" + (seededBest ? "3,0,3,23/12/01,08:00:00" : "0,0,0,00/00/00,00:00:00") + "\r\n";
        }
    }
    return file;
}

// A new practice window over a fresh settings file, with time standing still until the test moves it.
struct Fixture : ServicesFixture
{
    Fixture()
    {
        // Comes first, so that the file is in place before any window reads it. The totals set
        // below repeat what it says, as they would after signing in.
        useBuiltProgram(seededSettings());
        state.CurrentUser = QStringLiteral("taro");
        state.TotalHits = 100;
        state.TotalUses = 4;
        // Key numbers count from 1 and both ends belong to the range. KeyLayout counts from 0, so
        // key 26 is KeyLayout[25].
        state.FirstKey = 26; // home row
        state.LastKey = 37;
        // Courses count from 0 in the state and from 1 in the file: this one is kept as 1REC.
        state.CourseNo = 0;
        state.TimeMode = TimeModeValue::Seconds30;
    }

    // Makes the window without showing it, which is enough for tests of labels and geometry. Those
    // that depend on focus or painting use openShown().
    Tmain* open()
    {
        window = new Tmain(services);
        return window;
    }

    Tmain* openShown()
    {
        open();
        TestSupport::showActive(*window);
        return window;
    }

    QString label(const char* name) const { return TestSupport::labelText(window, name); }

    // The character Label1 asks for, as typed on the keyboard.
    QChar target() const
    {
        const QString shown = label("Label1");
        // The label shows a yen sign where the key is a backslash, so the picture is turned back
        // into the character to type.
        return shown == QString(QChar(0x00A5)) ? QLatin1Char('\\') : shown.at(0);
    }

    void type(QChar character) { QTest::keyClick(window, character.toLatin1()); }

    // The second tick n of the run, as the timer would bring it.
    void tick(int n)
    {
        // The clock moves before the slot is called, because the run also looks at the clock and
        // would otherwise still see the second before.
        monotonic.ms = n * 1000;
        window->onTimer1();
    }

    QString settingsFile() const { return QString::fromLatin1(TestSupport::readFile(state.SettingsPath)); }

    // Turns null when the window deletes itself after a run, which is how the tests notice that it
    // has gone.
    QPointer<Tmain> window;

    // Runs before the members and the services are destroyed, so the window never outlives what it
    // uses. If it has deleted itself already, the pointer is null and delete does nothing.
    ~Fixture() { delete window.data(); }
};

// Takes the key's number, counting from 1, while keyBox() counts from 0: tile(48) belongs to
// keyBox(47).
QImage tile(int keyIndex, KeyboardModel::TileSet set)
{
    const AssetImages assets(TestSupport::builtAppDir());
    return assets.image(AssetImages::Asset::TileSheet)
        .copy(QRect(KeyboardModel::TileOrigin(keyIndex, set), QSize(32, 32)));
}

QImage boxPixels(QWidget* box, int height = 32)
{
    // Brought into one pixel format, because QImage's comparison also tells images of different
    // formats apart. The cut keeps only the area that the picture covers.
    return box->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, 32, height);
}

} // namespace

class tst_Tmain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void looksLikeThePositionWindow();
    void labelsAtStart();
    void backslashShowsAsYen();
    void everyKeyReachesTheEngine_data();
    void everyKeyReachesTheEngine();
    void exitEndsTheRun_data();
    void exitEndsTheRun();
    void unlimitedRunHasNoTimer();
    void wholeTimedRun_data();
    void wholeTimedRun();
    void keyboardLightsTheTarget();
    void keyTimesAreTheIntervalsTyped();
};

void tst_Tmain::initTestCase()
{
    // When this fails QtTest skips the tests, so missing pictures give one clear message and not a
    // row of failed pixel comparisons.
    QVERIFY2(AssetImages(TestSupport::builtAppDir()).isComplete(), "the program folder lacks its pictures");
}

void tst_Tmain::looksLikeThePositionWindow()
{
    Fixture f;
    Tmain* w = f.open();
    QCOMPARE(w->objectName(), QStringLiteral("Tmain"));
    QCOMPARE(w->windowTitle(), QStringLiteral("ポジション練習"));
    // Without buttons in its title bar the window is left through EXIT or Escape; a close request
    // that still arrives is covered in exitEndsTheRun.
    QVERIFY(!(w->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal limits mean that the size cannot be changed, so the fixed positions checked below stay
    // valid.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::black));

    const auto* exit = w->findChild<QPushButton*>(QStringLiteral("Command1"));
    QVERIFY(exit);
    QCOMPARE(exit->text(), QStringLiteral("EXIT"));
    QCOMPARE(exit->geometry(), QRect(424, 248, 49, 25));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label1"))->geometry(), QRect(216, 40, 49, 41));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Hit  =>"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("Miss =>"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label2"))->palette().color(QPalette::WindowText),
             QColor(0x00, 0xFF, 0x00));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label3"))->palette().color(QPalette::WindowText),
             QColor(0xFF, 0x00, 0x00));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label5"))->palette().color(QPalette::WindowText),
             QColor(Qt::white));
    QCOMPARE(w->keyboardPanel().keyBox(0)->geometry().topLeft(), QPoint(32, 72));
    QCOMPARE(w->keyboardPanel().fingerBox(0)->geometry().bottomLeft(), QPoint(72, 208 + 64));

    // Counted to notice a control that was added or lost: 12 + 1 + 48 + 10 + 1 makes 72 direct
    // children.
    int children = 0;
    for (const QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        ++children;
        QVERIFY2(w->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
    // The labels and EXIT, the key and finger boxes, and the next-key object a screen reader reads.
    QCOMPARE(children, 12 + 1 + 48 + 10 + 1);
    // Typed keys must arrive as they are, not through an input method.
    for (const QWidget* widget : w->findChildren<QWidget*>())
        QVERIFY2(!widget->testAttribute(Qt::WA_InputMethodEnabled), qPrintable(widget->objectName()));
    QVERIFY(!w->testAttribute(Qt::WA_InputMethodEnabled));
}

void tst_Tmain::labelsAtStart()
{
    Fixture f;
    // Opening the window has to set both counts back, or the new run would start at 9 and 4.
    f.state.HitCount = 9; // left over from the run before
    f.state.MissCount = 4;
    Tmain* w = f.open();
    QCOMPARE(f.label("Label11"), QStringLiteral("使用者:"));
    QCOMPARE(f.label("Label12"), QStringLiteral("taro"));
    QCOMPARE(f.label("Label9"), QStringLiteral("総打数:"));
    QCOMPARE(f.label("Label7"), QStringLiteral("100"));
    QCOMPARE(f.label("Label10"), QStringLiteral("総使用数:"));
    QCOMPARE(f.label("Label8"), QStringLiteral("5")); // this run counts already
    QCOMPARE(f.label("Label4"), QStringLiteral("0"));
    QCOMPARE(f.label("Label5"), QStringLiteral("0"));
    QCOMPARE(f.label("Label6"), QString());
    QCOMPARE(f.state.TotalUses, 5);
    // The target is picked from the course's range, so a test can rely on the range but not on a
    // certain key.
    QVERIFY(f.state.TargetKey >= 26 && f.state.TargetKey <= 37);
    QCOMPARE(f.label("Label1"), QString(KeyboardModel::KeyLayout[f.state.TargetKey - 1]));
    QCOMPARE(f.label("Label1").size(), 1);

    // The best records were read under the hourglass, which is gone again.
    QCOMPARE(f.busy.busyCalls, 1);
    QVERIFY(!f.busy.busy);
    // This is the seeded 1REC line of the 30-second section, so the entry [0][0] was filled from
    // the file.
    QCOMPARE(f.state.BestRecords[0][0].score, 3);
    QCOMPARE(f.state.BestRecords[0][0].dateText, QStringLiteral("23/12/01"));
    QVERIFY(w->isTimerRunning());
    QVERIFY(w->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(f.boxes.shown.isEmpty());
}

void tst_Tmain::backslashShowsAsYen()
{
    Fixture f;
    // With a range of one key the target is known, and it stays the same after a hit. That is why
    // both presses below can count as hits.
    f.state.FirstKey = 13;
    f.state.LastKey = 13;
    f.open();
    QCOMPARE(f.state.TargetKey, 13);
    QCOMPARE(f.label("Label1"), QString(QChar(0x00A5)));
    f.type(QLatin1Char('\\'));
    QCOMPARE(f.state.HitCount, 1);
    // Some Japanese keyboard layouts type the yen sign on that key.
    QKeyEvent yen(QEvent::KeyPress, Qt::Key_yen, Qt::NoModifier, QString(QChar(0x00A5)));
    QApplication::sendEvent(f.window, &yen);
    QCOMPARE(f.state.HitCount, 2);
    QCOMPARE(f.state.MissCount, 0);
}

// Key 0 stands for the target, which is not known until the window is open. The other rows give
// the key and its text themselves.
void tst_Tmain::everyKeyReachesTheEngine_data()
{
    QTest::addColumn<QString>("focused"); // the control that holds the focus, or none
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("misses");

    // Qt would press a focused button on Space, and Return may do so in a dialog. During a run
    // both must be judged as typed keys instead, or a slip would end the practice.
    QTest::newRow("Enter on EXIT is a miss")
        << QStringLiteral("Command1") << int(Qt::Key_Return) << QStringLiteral("\r") << 0 << 1;
    QTest::newRow("space on EXIT is a miss")
        << QStringLiteral("Command1") << int(Qt::Key_Space) << QStringLiteral(" ") << 0 << 1;
    QTest::newRow("target on EXIT is a hit") << QStringLiteral("Command1") << 0 << QString() << 1 << 0;
    QTest::newRow("target on a key box is a hit")
        << QStringLiteral("Picture1(3)") << 0 << QString() << 1 << 0;
    QTest::newRow("Backspace on the window is a miss")
        << QString() << int(Qt::Key_Backspace) << QStringLiteral("\b") << 0 << 1;
    // A key without text is neither a hit nor a miss.
    QTest::newRow("an arrow types nothing") << QString() << int(Qt::Key_Left) << QString() << 0 << 0;
}

void tst_Tmain::everyKeyReachesTheEngine()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, hits);
    QFETCH(int, misses);

    Fixture f;
    Tmain* w = f.openShown();
    QWidget* receiver = focused.isEmpty() ? w : w->findChild<QWidget*>(focused);
    QVERIFY(receiver);
    receiver->setFocus();
    if (key == 0) {
        const QChar target = f.target();
        QTest::keyClick(receiver, target.toLatin1());
    } else {
        QTest::sendKeyEvent(QTest::Click, receiver, Qt::Key(key), text, Qt::NoModifier);
    }

    QCOMPARE(f.state.HitCount, hits);
    QCOMPARE(f.state.MissCount, misses);
    QCOMPARE(f.label("Label4"), QString::number(hits));
    QCOMPARE(f.label("Label5"), QString::number(misses));
    // The lifetime total grows by hits only; a miss leaves it at 100.
    QCOMPARE(f.label("Label7"), QString::number(100 + hits));
    // Nothing pressed EXIT.
    QVERIFY(f.boxes.shown.isEmpty());
    QVERIFY(f.navigator.shownWindows.isEmpty());
    QVERIFY(w->isVisible());
}

void tst_Tmain::exitEndsTheRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("timeMode");
    QTest::newRow("Escape, timed run") << QStringLiteral("escape") << 0;
    QTest::newRow("Escape on the EXIT button, unlimited run") << QStringLiteral("escape on EXIT") << 2;
    QTest::newRow("click on EXIT") << QStringLiteral("click") << 1;
    // A key event that carries the Escape character without the Escape key code, as an event made
    // of several keys pressed in quick succession can: still EXIT, never a judged key.
    QTest::newRow("Escape as the text of a key event") << QStringLiteral("escape text") << 0;
    QTest::newRow("Escape by its key symbol alone") << QStringLiteral("escape symbol") << 0;
    QTest::newRow("a close request from the desktop") << QStringLiteral("close") << 0;
}

void tst_Tmain::exitEndsTheRun()
{
    QFETCH(QString, how);
    QFETCH(int, timeMode);

    Fixture f;
    f.state.TimeMode = static_cast<TimeModeValue>(timeMode);
    // Signed in with these totals: the file holds them too.
    f.state.TotalHits = 1234;
    f.state.TotalUses = 9;
    // File and state have to agree on the totals. With this run they become 1234 + 4 = 1238 hits
    // in 9 + 1 = 10 uses, which the end of the test finds in the file.
    f.settings.WriteSettings({{QStringLiteral("taro"), QStringLiteral("TOTAL_HIT"), QStringLiteral("1234")},
                              {QStringLiteral("taro"), QStringLiteral("TOTAL_USE"), QStringLiteral("9")}});
    // Held by QPointer: a close request lets the event loop delete the window before the checks.
    const QPointer<Tmain> w = f.openShown();
    // Two ticks let some seconds pass in the timed rows, so that the zero checked at the end
    // proves a reset.
    f.tick(1);
    f.tick(2);
    for (int i = 0; i < 4; ++i)
        f.type(f.target());
    // Not a character of the home row, so it is a sure miss. With the 4 hits before it the score
    // is 4 - 1 = 3.
    f.type(QLatin1Char('!'));

    if (how == QLatin1String("escape")) {
        QTest::keyClick(w, Qt::Key_Escape);
    } else if (how == QLatin1String("escape on EXIT")) {
        auto* exit = w->findChild<QPushButton*>(QStringLiteral("Command1"));
        exit->setFocus();
        QTest::keyClick(exit, Qt::Key_Escape);
    } else if (how == QLatin1String("escape text")) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QStringLiteral("\x1b"), Qt::NoModifier);
    } else if (how == QLatin1String("escape symbol")) {
        // Key code and text both say nothing here. Only the native key symbol 0xFF1B, which is
        // Escape in X11, tells what was pressed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 9, 0xFF1B, 0, QString());
        QApplication::sendEvent(w, &press);
    } else if (how == QLatin1String("click")) {
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    } else {
        QVERIFY(!w->close()); // not closed there and then: it is EXIT, which ends the run first
        QVERIFY(f.boxes.shown.isEmpty());
        // The run is ended later from the event loop, so the box has to be waited for, unlike in
        // the other ways out.
        QTRY_COMPARE(f.boxes.shown.size(), 1);
    }

    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.first().title, QStringLiteral("ポジション練習 EXIT"));
    // The average is the lifetime hits divided by the uses, with the fraction cut off: 1238 / 10 =
    // 123.8 shows as 123.
    QCOMPARE(f.boxes.shown.first().text,
             QStringLiteral("ヒット　：　4\r\nミス　　：　1\r\nスコア　：　3\r\n\r\n"
                            "平均　　：　123"));
    QCOMPARE(f.boxes.shown.first().icon, BoxIcon::None);
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PositionSetup});
    QCOMPARE(f.state.ElapsedSeconds, 0);
    // The window may be deleted by now, so the pointer is tested before it is used.
    QVERIFY(w.isNull() || !w->isTimerRunning());
    const QString file = f.settingsFile();
    QVERIFY(file.contains(QStringLiteral("TOTAL_HIT=1238\r\n")));
    QVERIFY(file.contains(QStringLiteral("TOTAL_USE=10\r\n")));
    QVERIFY(file.contains(QStringLiteral("1REC=3,0,3,23/12/01,08:00:00\r\n"))); // EXIT keeps no record
    QTRY_VERIFY(f.window.isNull());
}

void tst_Tmain::unlimitedRunHasNoTimer()
{
    Fixture f;
    f.state.TimeMode = TimeModeValue::Unlimited;
    Tmain* w = f.openShown();
    QVERIFY(!w->isTimerRunning());
    QVERIFY(!w->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    // An hour later the run still goes on and counts every key.
    f.tick(3600);
    for (int i = 0; i < 3; ++i)
        f.type(f.target());
    QCOMPARE(f.state.HitCount, 3);
    // Without a time limit the seconds are not counted, even when a tick arrives.
    QCOMPARE(f.state.ElapsedSeconds, 0);
    QVERIFY(f.boxes.shown.isEmpty());
    QVERIFY(w->isVisible());
}

void tst_Tmain::wholeTimedRun_data()
{
    QTest::addColumn<bool>("endedByKey");
    QTest::newRow("the 31st tick comes from the timer") << false;
    QTest::newRow("the 31st tick is due when a key comes") << true;
}

void tst_Tmain::wholeTimedRun()
{
    QFETCH(bool, endedByKey);

    Fixture f;
    Tmain* w = f.openShown();
    // A key pressed while a result box is open reaches the window but belongs to no run.
    f.boxes.whileOpen = [&f](const MessageBoxRequest&) {
        // The character is the current target, so it would count as a hit if the ended run still
        // judged keys. The hit count after the boxes shows that it does not.
        if (f.window)
            f.type(f.target());
    };

    QList<int> targets;
    for (int second = 1; second <= 30; ++second) {
        f.tick(second);
        // Hits at 5, 10, 15, 20, 25 and 30 seconds make 6, and the miss after the loop brings the
        // score to 5.
        if (second % 5 == 0) {
            targets.append(f.state.TargetKey);
            f.type(f.target());
        }
    }
    f.type(QLatin1Char('!'));
    // The 30th tick still belongs to the run, and keys typed after it count. Only the 31st ends
    // it.
    QCOMPARE(f.state.ElapsedSeconds, 30);
    QVERIFY2(f.boxes.shown.isEmpty(), "the run ended before its 31st second");
    QCOMPARE(f.state.HitCount, 6);
    QCOMPARE(f.state.MissCount, 1);
    // Two targets in a row must differ, or the learner would not see that a hit had moved the
    // lesson on.
    for (int i = 1; i < targets.size(); ++i)
        QVERIFY(targets[i] != targets[i - 1]);

    if (endedByKey) {
        // Only the clock says that the time is over. The key has to end the run before it is
        // judged, so it adds no hit although it is the right one.
        f.monotonic.ms = 31000; // the timer has not fired yet
        f.type(f.target());
    } else {
        f.tick(31);
    }

    QCOMPARE(f.boxes.shown.size(), 2);
    QCOMPARE(f.boxes.shown[0].title, QStringLiteral("３０秒モード"));
    QCOMPARE(f.boxes.shown[0].text, QStringLiteral("ヒット : 6\r\nミス    : 1\r\nスコア : 5"));
    QCOMPARE(f.boxes.shown[0].icon, BoxIcon::None);
    // The score of 5 beats the seeded 3, so a second box tells of the new record.
    QCOMPARE(f.boxes.shown[1].text, QStringLiteral("記録更新しました！"));
    QCOMPARE(f.boxes.shown[1].title, QStringLiteral("３０秒モード"));
    // Still 6: neither the keys typed into the result boxes nor the key that came too late were
    // added.
    QCOMPARE(f.state.HitCount, 6);
    QCOMPARE(f.state.TotalHits, 106);
    QCOMPARE(f.state.ElapsedSeconds, 0);
    QVERIFY(!w->isTimerRunning());

    const QString file = f.settingsFile();
    QVERIFY2(file.contains(QStringLiteral("[taro]\r\nTOTAL_HIT=106\r\nTOTAL_USE=5\r\n")), qPrintable(file));
    // Only the line of the course just played is replaced. The next course and the 60-second
    // section keep their zeros.
    QVERIFY2(
        file.contains(QStringLiteral("[SCORE30:taro]\r\n1REC=6,1,5,24/03/05,09:07:03\r\n2REC=0,0,0,00/00/00,"
                                     "00:00:00\r\n")),
        qPrintable(file));
    QVERIFY(file.contains(QStringLiteral("[SCORE60:taro]\r\n1REC=0,0,0,00/00/00,00:00:00\r\n")));

    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PositionSetup});
    QVERIFY(!w->isVisible());
    // Time goes on, but the ended run neither ticks nor judges.
    f.monotonic.ms = 40000;
    // The window may still be waiting for its deletion, and a late tick must then change nothing
    // and show no third box.
    if (f.window)
        f.window->onTimer1();
    QCOMPARE(f.boxes.shown.size(), 2);
    QTRY_VERIFY(f.window.isNull());
}

void tst_Tmain::keyboardLightsTheTarget()
{
    Fixture f;
    Tmain* w = f.openShown();
    const KeyboardPanel& panel = w->keyboardPanel();
    const int first = f.state.TargetKey;
    // Waited for, because the first painting comes through the event loop after the window is
    // shown.
    QTRY_COMPARE(boxPixels(panel.keyBox(first - 1)), tile(first, KeyboardModel::TileSet::Lit));
    const AssetImages assets(TestSupport::builtAppDir());
    // The result can be dereferenced here because the character comes from KeyLayout itself, so it
    // has a finger.
    const int finger = *KeyboardModel::FingerOfCharacter(KeyboardModel::KeyLayout[first - 1]);
    // Finger pictures come in two heights. The expected picture is chosen by the height, and the
    // comparison covers just that much of the box.
    const bool tall = KeyboardModel::FingerCopyHeight(finger) == 64;
    const QImage litFinger =
        assets.image(tall ? AssetImages::Asset::TallFingerLit : AssetImages::Asset::ShortFingerLit);
    QCOMPARE(boxPixels(panel.fingerBox(finger), litFinger.height()), litFinger);

    f.type(f.target());
    const int second = f.state.TargetKey;
    QVERIFY(second != first);
    QCOMPARE(boxPixels(panel.keyBox(second - 1)), tile(second, KeyboardModel::TileSet::Lit));
    // The key that was hit must go dark again, or more than one key would be lit.
    QCOMPARE(boxPixels(panel.keyBox(first - 1)), tile(first, KeyboardModel::TileSet::Normal));
    // Key 48 is outside the range 26 to 37, so it is never a target and stays unlit.
    QCOMPARE(boxPixels(panel.keyBox(47)), tile(48, KeyboardModel::TileSet::Normal));

    // Coming back from another window shows the keyboard unlit until the next repaint.
    QWidget other;
    QVERIFY(TestSupport::showActive(other));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(boxPixels(panel.keyBox(second - 1)), tile(second, KeyboardModel::TileSet::Normal));
    w->repaint();
    QCOMPARE(boxPixels(panel.keyBox(second - 1)), tile(second, KeyboardModel::TileSet::Lit));
}

// Keys typed at known moments: each hit's time since the judgement before it is kept with its key,
// but not the run's first key nor a hit after a pause longer than the bound.
void tst_Tmain::keyTimesAreTheIntervalsTyped()
{
    Fixture f;
    f.state.DataDir = f.folder();
    f.state.TimeMode = TimeModeValue::Unlimited;
    Tmain* w = f.openShown();
    // One entry more than there are keys, so that key numbers 1 to 48 serve as the index and entry
    // 0 stays unused.
    std::array<int, 49> expectedMs{};
    std::array<int, 49> expectedHits{};
    // (moment, hit or miss); the gaps: first key, 300, a miss 200 after, its hit 250 after the miss,
    // a pause of 2250, then 400, 2000 (the bound itself is timed) and 150.
    const std::pair<int, bool> presses[] = {{1000, true}, {1300, true}, {1500, false}, {1750, true},
                                            {4000, true}, {4400, true}, {6400, true},  {6550, true}};
    int last = -1;
    for (const auto& [at, hit] : presses) {
        f.monotonic.ms = at;
        // Read together with the character before typing, since a hit moves on to the next target
        // and the time belongs to the key just asked for.
        const int key = f.state.TargetKey;
        const QChar target = f.target();
        // Measured from the press before, hit or miss: the hit at 1750 counts 250 from the miss at
        // 1500, not 450 from the hit at 1300. The pause before 4000 is not timed, but 4000 is the
        // start for the 400 after it.
        const int since = last < 0 ? -1 : at - last;
        if (hit && since >= 0 && since <= 2000) {
            expectedMs[size_t(key)] += since;
            ++expectedHits[size_t(key)];
        }
        // A miss needs a character other than the target: A, or S when A is the one asked for.
        f.type(hit ? target : (target == u'A' ? u'S' : u'A'));
        last = at;
    }
    // A run without a time limit ends only by EXIT, and its key times are looked for in the
    // history after that.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(f.state.HitCount, 7);

    const KeyWindow kept = f.history.latestKeys(f.state.CurrentUser, 1);
    QCOMPARE(kept.runs, 1);
    int timed = 0;
    for (size_t key = 1; key <= 48; ++key) {
        QCOMPARE(kept.keys.hitMs[key], expectedMs[key]);
        QCOMPARE(kept.keys.timedHits[key], expectedHits[key]);
        timed += kept.keys.timedHits[key];
    }
    // Of the 7 hits the first has nothing before it and the one at 4000 follows too long a pause,
    // which leaves 5 timed ones. This also shows that the loop did not just compare zeros.
    QCOMPARE(timed, 5);
}

QTEST_MAIN(tst_Tmain)
#include "tst_Tmain.moc"
