/*
 * Drives the position practice engine through scripted key draws and checks what it leaves in the
 * shared AppState, the recorded view log and the recorded keyboard copies. A test sets the key
 * range, starts a run on a known target, loads the next draws into the random script and then
 * judges typed characters one at a time. Keys are numbered from 1 along the 47-character layout,
 * while key boxes count from 0. One test swaps the script for the clock-seeded source to check the
 * same rules over many draws.
 */
#include "position/PositionEngine.h"

#include "app/AppState.h"
#include "practice/EngineDoubles.h"
#include "practice/KeyboardDisplay.h"

#include <QTest>

#include <limits>

namespace {

// The home row group unless told otherwise.
struct Rig : EngineRig<PositionEngine, RecordingPositionView, &PositionEngine::StartPositionRun>
{
    // Both ends belong to the group: 26 is A and 37 is ], twelve keys in all. They must be in the
    // state before a run starts, because the first target is drawn from them.
    explicit Rig(int16_t firstKey = 26, int16_t lastKey = 37)
    {
        state.FirstKey = firstKey;
        state.LastKey = lastKey;
    }
};

} // namespace

class tst_PositionEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startSetsUpTheRunWithoutDrawingTheKeyboard();
    void hitMovesTheHighlight_data();
    void hitMovesTheHighlight();
    void missKeepsTheTarget_data();
    void missKeepsTheTarget();
    void nextTargetIsNeverTheSameKey();
    void groupOfOneKeyDoesNotHang();
    void countersStopAtTheirLimit();
    void targetsStayInTheGroupWithTheClockSeededSource();
    void judgedKeysAreTalliedUnderTheTarget();
};

void tst_PositionEngine::startSetsUpTheRunWithoutDrawingTheKeyboard()
{
    Rig rig;
    // Left over from a run before: all of it must be reset, and the first draw may repeat the
    // previous target.
    rig.state.HitCount = 9;
    rig.state.MissCount = 3;
    rig.state.Score = 6;
    rig.state.FingerNo = 8;
    rig.state.PrevTargetKey = 30;
    rig.random.script = {30};

    rig.engine.StartPositionRun();

    QCOMPARE(rig.random.seeds, 1);
    QCOMPARE(rig.state.KeyLayout, QStringLiteral("1234567890-^\\QWERTYUIOP@[ASDFGHJKL;:]ZXCVBNM,./"));
    // A single draw proves the reset: had the old previous target 30 survived, the scripted 30
    // would have been rejected and drawn again.
    QCOMPARE(rig.random.ranges, (QList<std::pair<int, int>>{{26, 37}}));
    QCOMPARE(rig.state.TargetKey, 30);
    QCOMPARE(rig.state.PrevTargetKey, 30);
    QCOMPARE(rig.state.HitCount, 0);
    QCOMPARE(rig.state.MissCount, 0);
    QCOMPARE(rig.state.Score, 0);
    QCOMPARE(rig.state.FingerNo, 0);
    QCOMPARE(rig.view.log, (QStringList{QStringLiteral("target G"), QStringLiteral("hits 0"),
                                        QStringLiteral("misses 0"), QStringLiteral("total 100"),
                                        QStringLiteral("uses 5"), QStringLiteral("user 山田 太郎")}));
    // Starting a run writes the labels but copies no picture; a test that needs a lit keyboard
    // calls RepaintKeyboard itself.
    QVERIFY(rig.surface.copies.isEmpty());
    QCOMPARE(rig.engine.targetCharacter(), QChar(u'G'));

    // Every run starts afresh and seeds again.
    rig.random.script = {26};
    rig.engine.StartPositionRun();
    QCOMPARE(rig.random.seeds, 2);
    QCOMPARE(rig.state.TargetKey, 26);
}

void tst_PositionEngine::hitMovesTheHighlight_data()
{
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<int>("lastKey");
    QTest::addColumn<int>("target");
    QTest::addColumn<QChar>("typed");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("nextText");
    QTest::addColumn<int>("nextFinger");

    // Letters match in either case although the layout holds capitals. The finger column is the
    // one for the next key, here D, not for the key typed.
    QTest::newRow("a for A") << 26 << 37 << 26 << QChar(u'a') << 28 << QStringLiteral("D") << 2;
    QTest::newRow("A for A") << 26 << 37 << 26 << QChar(u'A') << 37 << QStringLiteral("]") << 9;
    QTest::newRow("1 for 1") << 1 << 47 << 1 << QChar(u'1') << 47 << QStringLiteral("/") << 9;
    QTest::newRow("semicolon") << 26 << 37 << 35 << QChar(u';') << 32 << QStringLiteral("J") << 6;
    QTest::newRow("backslash on the yen key")
        << 1 << 13 << 13 << QChar(u'\\') << 7 << QStringLiteral("7") << 6;
}

void tst_PositionEngine::hitMovesTheHighlight()
{
    QFETCH(int, firstKey);
    QFETCH(int, lastKey);
    QFETCH(int, target);
    QFETCH(QChar, typed);
    QFETCH(int, next);
    QFETCH(QString, nextText);
    QFETCH(int, nextFinger);

    Rig rig{int16_t(firstKey), int16_t(lastKey)};
    rig.startOn(int16_t(target));
    // The start leaves FingerNo at 0, so this repaint is what lights the target and stores its
    // finger. The number is read now because the hit overwrites it.
    rig.display.RepaintKeyboard(target, rig.engine.targetCharacter());
    const int litFinger = rig.state.FingerNo;
    // Dropping the repaint's copies makes indexes 0 to 3 below belong to the hit alone.
    rig.surface.copies.clear();
    rig.random.script = {next};

    rig.engine.JudgePositionKey(typed);

    QCOMPARE(rig.state.HitCount, 1);
    QCOMPARE(rig.state.MissCount, 0);
    QCOMPARE(rig.state.TotalHits, 101);
    QCOMPARE(rig.state.TargetKey, next);
    // The new target is stored as the previous one at once, ready to be compared with the draw
    // after the next hit.
    QCOMPARE(rig.state.PrevTargetKey, next);
    QCOMPARE(rig.view.log, (QStringList{QStringLiteral("hits 1"), QStringLiteral("total 101"),
                                        QStringLiteral("target ") + nextText}));

    // The old key and finger go back to normal, then the new ones are lit: four copies.
    QCOMPARE(rig.surface.copies.size(), 4);
    QCOMPARE(rig.surface.copies[0].kind, SurfaceCopy::KeyBox);
    // Key 26 is drawn in box 25, hence the minus one.
    QCOMPARE(rig.surface.copies[0].box, target - 1);
    QCOMPARE(rig.surface.copies[1].kind, SurfaceCopy::FingerBox);
    QCOMPARE(rig.surface.copies[1].box, litFinger);
    QCOMPARE(rig.surface.copies[2].box, next - 1);
    QCOMPARE(rig.surface.copies[3].box, nextFinger);
    QCOMPARE(rig.surface.litKeyBoxes(), QList<int>{next - 1});
    QCOMPARE(rig.surface.litFingers(), QList<int>{nextFinger});
    QCOMPARE(rig.state.FingerNo, nextFinger);
}

void tst_PositionEngine::missKeepsTheTarget_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QChar>("typed");

    // The typed character is judged, not the physical key, so a shifted symbol misses even when
    // its key is the right one.
    QTest::newRow("shifted 1 for 1") << 1 << QChar(u'!');
    QTest::newRow("key outside the group") << 26 << QChar(u'Q');
    QTest::newRow("backspace") << 26 << QChar(u'\b');
    QTest::newRow("enter") << 26 << QChar(u'\r');
    QTest::newRow("blank") << 26 << QChar(u' ');
    QTest::newRow("shifted semicolon") << 35 << QChar(u'+');
    // Unicode upper-casing turns the dotless i into a plain I, so a general case conversion would
    // wrongly count this as a hit on key 21.
    QTest::newRow("dotless i for I") << 21 << QChar(u'\u0131');
    QTest::newRow("full-width A") << 26 << QChar(u'\uFF21');
}

void tst_PositionEngine::missKeepsTheTarget()
{
    QFETCH(int, target);
    QFETCH(QChar, typed);

    // The whole layout is used because targets 1 and 21 lie outside the home row.
    Rig rig(1, 47);
    rig.startOn(int16_t(target));
    const QString targetText = rig.state.KeyLayout.mid(target - 1, 1);

    rig.engine.JudgePositionKey(typed);
    rig.engine.JudgePositionKey(typed);

    QCOMPARE(rig.state.MissCount, 2);
    QCOMPARE(rig.state.HitCount, 0);
    QCOMPARE(rig.state.TotalHits, 100);
    QCOMPARE(rig.state.TargetKey, target);
    // A miss draws no random number, so the script needs no entry for it.
    QVERIFY(rig.random.ranges.isEmpty());
    const QString shown = QStringLiteral("target ") + targetText;
    QCOMPARE(rig.view.log, (QStringList{QStringLiteral("misses 1"), QStringLiteral("beep"), shown,
                                        QStringLiteral("misses 2"), QStringLiteral("beep"), shown}));
    // The same key and finger are lit again; nothing goes back to normal.
    QCOMPARE(rig.surface.litKeyBoxes(), QList<int>{target - 1});
    QCOMPARE(rig.surface.litFingers().size(), 1);
    // Looking at each copy, not just at the final picture, also catches a miss that first restores
    // the normal picture and then lights it again.
    for (const SurfaceCopy& copy : std::as_const(rig.surface.copies))
        QVERIFY(copy.source == ImageSource::TileSheet ? copy.rect.top() >= 96
                                                      : copy.source == ImageSource::ShortFingerLit ||
                                                            copy.source == ImageSource::TallFingerLit);
}

void tst_PositionEngine::nextTargetIsNeverTheSameKey()
{
    Rig rig;
    rig.startOn(30);

    // Two draws of the current key 30 are thrown away and 31 is taken, which makes three recorded
    // draws for one hit.
    rig.random.script = {30, 30, 31};
    rig.engine.JudgePositionKey(u'G');
    QCOMPARE(rig.state.TargetKey, 31);
    QCOMPARE(rig.state.PrevTargetKey, 31);
    QCOMPARE(rig.random.ranges.size(), 3);

    // The same key may come back after one other.
    rig.random.script = {31, 30};
    rig.engine.JudgePositionKey(u'h');
    QCOMPARE(rig.state.TargetKey, 30);
    QCOMPARE(rig.state.HitCount, 2);
    // A rejected draw is repeated over the full group, so the range is the same for all five
    // draws.
    for (const auto& range : std::as_const(rig.random.ranges))
        QCOMPARE(range, (std::pair<int, int>{26, 37}));
}

void tst_PositionEngine::groupOfOneKeyDoesNotHang()
{
    // With first and last key equal, redrawing until the key differs would never end. The repeat
    // must be accepted, so two hits use two draws and the third scripted 5 stays unused.
    Rig rig(5, 5);
    rig.startOn(5);
    rig.random.script = {5, 5, 5};
    rig.engine.JudgePositionKey(u'5');
    rig.engine.JudgePositionKey(u'5');
    QCOMPARE(rig.state.HitCount, 2);
    QCOMPARE(rig.state.TargetKey, 5);
    QCOMPARE(rig.random.ranges.size(), 2);
}

void tst_PositionEngine::countersStopAtTheirLimit()
{
    Rig rig;
    rig.startOn(26);
    // Set after the start, which puts the hit and miss counts back to 0.
    rig.state.HitCount = 32766;
    rig.state.MissCount = 32766;
    rig.state.TotalHits = std::numeric_limits<int32_t>::max() - 1;

    for (int i = 0; i < 3; ++i) {
        // The first round brings the counters to their limits and the next two would overflow
        // them. The target character is asked for anew because each hit moves the target, and '!'
        // is not in the layout, so it misses on any target.
        rig.engine.JudgePositionKey(rig.engine.targetCharacter());
        rig.engine.JudgePositionKey(u'!');
    }

    QCOMPARE(rig.state.HitCount, 32767);
    QCOMPARE(rig.state.MissCount, 32767);
    QCOMPARE(rig.state.TotalHits, std::numeric_limits<int32_t>::max());
    QCOMPARE(rig.view.last(QStringLiteral("hits")), QStringLiteral("32767"));
    QCOMPARE(rig.view.last(QStringLiteral("misses")), QStringLiteral("32767"));
    QCOMPARE(rig.view.last(QStringLiteral("total")), QStringLiteral("2147483647"));
}

void tst_PositionEngine::targetsStayInTheGroupWithTheClockSeededSource()
{
    AppState state;
    state.FirstKey = 26;
    state.LastKey = 37;
    RecordingPositionView view;
    RecordingSurface surface;
    KeyboardDisplay display(surface, state.FingerNo);
    ClockSeededRandom random;
    PositionEngine engine(state, view, display, random);
    engine.StartPositionRun();

    // 48 slots let the key number from 1 to 47 serve as the index; slot 0 stays empty.
    QList<int> seen(48, 0);
    for (int i = 0; i < 2000; ++i) {
        const int16_t before = state.TargetKey;
        engine.JudgePositionKey(engine.targetCharacter());
        QVERIFY(state.TargetKey >= 26 && state.TargetKey <= 37);
        QVERIFY(state.TargetKey != before);
        ++seen[state.TargetKey];
    }
    QCOMPARE(state.HitCount, 2000);
    // Some 2000 / 12, or about 167, hits per key are expected, so a key that never turns up points
    // to a wrong range rather than bad luck.
    for (int key = 26; key <= 37; ++key)
        QVERIFY2(seen[key] > 0, qPrintable(QString::number(key)));
    // After 2000 moves one lit box remains, so no earlier target was left lit.
    QCOMPARE(surface.litKeyBoxes(), QList<int>{state.TargetKey - 1});
}

void tst_PositionEngine::judgedKeysAreTalliedUnderTheTarget()
{
    Rig rig(1, 47);
    rig.state.RunKeys.count(5, true); // left over from the run before
    rig.startOn(26);                  // A
    // The start clears the tallies of the run before.
    QCOMPARE(rig.state.RunKeys.targets[5], 0);
    rig.random.script = {27};          // S next
    rig.engine.JudgePositionKey(u'x'); // a miss counts against A, the key asked for
    rig.engine.JudgePositionKey(u'a'); // still the same ask
    rig.engine.JudgePositionKey(u'S');
    // Two keys were judged while A was asked for, yet it counts as one target with one miss:
    // targets count the asks, not the key presses.
    QCOMPARE(rig.state.RunKeys.targets[26], 1);
    QCOMPARE(rig.state.RunKeys.misses[26], 1);
    QCOMPARE(rig.state.RunKeys.targets[27], 1);
    QCOMPARE(rig.state.RunKeys.misses[27], 0);
    QCOMPARE(rig.state.RunKeys.targets[24], 0); // X, typed but never asked for
}

// No widget is created, so a core application without a display is enough. The moc output is
// included after the class because it needs the full definition.
QTEST_GUILESS_MAIN(tst_PositionEngine)
#include "tst_PositionEngine.moc"
