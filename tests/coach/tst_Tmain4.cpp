// The weak-key drill through its real window: what the learner's history says they miss is what
// the run asks for, and a miss in the run counts at once.
#include "coach/CoachSession.h"
#include "coach/Tmain4.h"
#include "history/HistoryStore.h"
#include "japanese/JisKeys.h"
#include "practice/KeyboardModel.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <map>

namespace {

// Drives the real drill window keystroke by keystroke and checks that the keys it asks for follow
// the recorded history. Each test builds its own Fixture, so no state passes between tests. A test
// that needs history seeds it first and then opens the window. It then reads the target from the
// engine or the text from the labels, types it, and compares the counters in the shared state, the
// marked keys and the picker's shares. Where draws are random, the checks use wide bounds rather
// than exact counts.
struct Fixture : ServicesFixture
{
    Fixture()
    {
        useBuiltProgram("[taro]\r\nTOTAL_HIT=0\r\nTOTAL_USE=0\r\n");
        state.DataDir = folder();
        state.CurrentUser = QStringLiteral("taro");
        state.TimeMode = TimeModeValue::Unlimited;
    }

    // Ten runs of a drill asking every key of the family ten times, the weak keys missed five
    // times each.
    void seedHistory(Drill drill, int inputWay, const std::vector<int>& weak)
    {
        for (int i = 0; i < 10; ++i) {
            RunRecord run;
            run.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            run.user = state.CurrentUser;
            run.drill = drill;
            run.inputWay = inputWay;
            run.course = drill == Drill::Japanese ? inputWay : 0; // a list typed that way
            run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, i));
            run.timeMode = int(TimeModeValue::Unlimited);
            run.ending = RunEnding::Exit;
            run.seconds = 600;
            // Key numbers start at 1 and index the tallies directly. Every key gets 2500 ms over
            // 10 timed hits, 250 ms each, so speed favours no key and only the misses set the weak
            // ones apart.
            for (int key = 1; key <= KeyTally::kKeys; ++key) {
                run.keys.targets[size_t(key)] = 10;
                run.keys.timedHits[size_t(key)] = 10;
                run.keys.hitMs[size_t(key)] = 2500;
            }
            for (const int key : weak)
                run.keys.misses[size_t(key)] = 5;
            // The totals are summed from the tallies so that the record agrees with itself: two
            // weak keys give 2 × 5 = 10 misses, and the score is the hits less those 10.
            for (int key = 1; key <= KeyTally::kKeys; ++key) {
                run.hits += run.keys.targets[size_t(key)];
                run.misses += run.keys.misses[size_t(key)];
            }
            run.score = qMax(0, run.hits - run.misses);
            QCOMPARE(history.record(run), HistoryStatus::Written);
        }
    }

    Tmain4* open(int family)
    {
        // The course number picks the family and must be set before the window is built. The tests
        // pass 0 for single keys, 1 for romaji, 2 for kana and 3 for words.
        state.CourseNo = int16_t(family);
        window = new Tmain4(services);
        TestSupport::showActive(*window);
        return window;
    }

    void type(QChar character) { QTest::keyClick(window, character.toLatin1()); }
    QChar target() const { return KeyboardModel::KeyCharacter(window->engine().targetKeyIndex()).value(); }

    QPointer<Tmain4> window;
    // The window goes first, while the state and services it was built with still exist. The
    // QPointer turns null if a test has already deleted the window, and deleting null does
    // nothing.
    ~Fixture() { delete window.data(); }
};

int keyOf(char character)
{
    return KeyboardModel::KeyIndexOf(QLatin1Char(character)).value();
}

} // namespace

class tst_Tmain4 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void theWeakKeysAreAskedFarMoreOften();
    void aMissRaisesThatKeysShareAtOnce();
    void withoutHistoryItSaysSoAndSpreadsEvenly();
    void readingsAreChosenByTheirWeakKeys();
    void wordsAreChosenByTheirWeakKeys();
    void kanaKeysAreNamedByTheirKana();
    void theRunIsKeptAsTheWeakKeyDrills();
};

void tst_Tmain4::initTestCase()
{
    // Qt Test runs this once before the other tests and skips them if it fails, so a missing
    // picture is reported here and not as a string of window failures.
    QVERIFY2(AssetImages(TestSupport::builtAppDir()).isComplete(), "the program folder lacks its pictures");
}

void tst_Tmain4::theWeakKeysAreAskedFarMoreOften()
{
    Fixture f;
    const int q = keyOf('Q');
    const int p = keyOf('P');
    f.seedHistory(Drill::Position, 0, {q, p});
    Tmain4* w = f.open(0);
    QCOMPARE(w->markedKeys(), (std::vector<int>{q, p}));
    QCOMPARE(TestSupport::labelText(w, "Label16"), QStringLiteral("いま重点的に練習しているキー: Q P"));
    std::map<int, int> asks;
    for (int i = 0; i < 400; ++i) {
        // The ask is counted before the key is typed, because a right key moves the target on.
        ++asks[w->engine().targetKeyIndex()];
        // The label shows the backslash key as a yen sign, so the expected text is converted while
        // the typed character stays a backslash.
        QCOMPARE(TestSupport::labelText(w, "Label1"), QString(f.target()).replace(u'\\', QChar(0x00A5)));
        f.type(f.target());
    }
    QCOMPARE(f.state.HitCount, 400);
    QCOMPARE(f.state.MissCount, 0);
    const int others = 400 - asks[q] - asks[p];
    // Each weak key about 30 % of the asks; the 45 others share the rest.
    QVERIFY2(asks[q] > 80 && asks[p] > 80, qPrintable(QStringLiteral("%1 %2").arg(asks[q]).arg(asks[p])));
    // With 120 asks for each weak key, 160 remain for the others and the bound is 10 * 160 / 45 =
    // 35. Multiplying first keeps the integer division from rounding 160 / 45 down to 3.
    QVERIFY(asks[q] > 10 * others / 45 && asks[p] > 10 * others / 45);
    QVERIFY(asks.size() > 30); // the rest is spread over the keys
}

void tst_Tmain4::aMissRaisesThatKeysShareAtOnce()
{
    Fixture f;
    const int q = keyOf('Q');
    const int p = keyOf('P');
    f.seedHistory(Drill::Word, 0, {q, p});
    Tmain4* w = f.open(0);
    // Right keys are typed until an unmarked key comes up, so the miss below falls on a key that
    // still has an ordinary, small share.
    while (w->engine().targetKeyIndex() == q || w->engine().targetKeyIndex() == p)
        f.type(f.target());
    const int key = w->engine().targetKeyIndex();
    const double before = w->engine().picker().share(key);
    // The wrong key is A, or S when A itself is asked, so this stroke can't be a hit.
    f.type(f.target() == u'A' ? u'S' : u'A');
    QCOMPARE(f.state.MissCount, 1);
    // An ordinary key holds roughly 40 % / 45, or 0.9 %, so joining the marked keys lifts it well
    // past four times that.
    QVERIFY2(w->engine().picker().share(key) > 4 * before, qPrintable(QString::number(before)));
    QCOMPARE(w->markedKeys().size(), size_t(3));
    QVERIFY(TestSupport::labelText(w, "Label16").endsWith(CoachSession::keyName(key, KeyFamily::Keys)));
    // Typed right at last and then asked without a miss, it eases off again.
    f.type(f.target());
    // The limit of 400 turns a key that never eases off into a failed comparison below instead of
    // an endless loop.
    for (int i = 0; i < 400 && w->markedKeys().size() == 3; ++i)
        f.type(f.target());
    QCOMPARE(w->markedKeys(), (std::vector<int>{q, p}));
}

void tst_Tmain4::withoutHistoryItSaysSoAndSpreadsEvenly()
{
    Fixture f;
    Tmain4* w = f.open(0);
    QVERIFY(w->markedKeys().empty());
    QCOMPARE(TestSupport::labelText(w, "Label16"),
             QStringLiteral("まだ練習の記録がないので、すべてのキーを同じように練習します"));
    std::map<int, int> asks;
    // 470 asks over 47 keys average 10 each, so a count of 40 would be four times the even share.
    for (int i = 0; i < 470; ++i) {
        ++asks[w->engine().targetKeyIndex()];
        f.type(f.target());
    }
    QVERIFY(asks.size() > 40);
    for (const auto& [key, count] : asks)
        QVERIFY2(count < 40, qPrintable(QStringLiteral("%1: %2").arg(key).arg(count)));
}

// ローマ字: items from every list, chosen for the keys Z and F the history misses.
void tst_Tmain4::readingsAreChosenByTheirWeakKeys()
{
    Fixture f;
    const int z = keyOf('Z');
    const int fKey = keyOf('F');
    f.seedHistory(Drill::Japanese, 0, {z, fKey});
    const CoachSession::Items all = CoachSession::itemsOf(f.state, KeyFamily::Romaji);
    QVERIFY(all.items.size() > 1000);
    // This is the yardstick for the drill: the part of all items that carry Z or F. An item with
    // both keys counts once, since the condition adds at most 1.
    int carrying = 0;
    for (const std::vector<int>& keys : all.keys)
        carrying += std::find(keys.begin(), keys.end(), z) != keys.end() ||
                    std::find(keys.begin(), keys.end(), fKey) != keys.end();
    const double atRandom = double(carrying) / double(all.keys.size());

    Tmain4* w = f.open(1);
    QCOMPARE(TestSupport::labelText(w, "Label16"), QStringLiteral("いま重点的に練習しているキー: f z"));
    int items = 0;
    int aimed = 0;
    for (; items < 60; ++items) {
        const QString guide = TestSupport::labelText(w, "Label15");
        QVERIFY(!guide.isEmpty());
        aimed += guide.contains(u'z') || guide.contains(u'f');
        const int hits = f.state.HitCount;
        // The guide was copied before typing, so the loop keeps to this item even when the window
        // moves on. Each character must count as exactly one hit.
        for (const QChar c : guide)
            f.type(c);
        QCOMPARE(f.state.HitCount, hits + guide.size());
    }
    QCOMPARE(f.state.MissCount, 0);
    // Both bounds must hold: if 10 % of the items carried a weak key, doubling would ask for more
    // than 12 of 60, while the second bound asks for more than 30.
    QVERIFY2(double(aimed) / items > 2 * atRandom && aimed > items / 2,
             qPrintable(QStringLiteral("%1 of %2, at random %3").arg(aimed).arg(items).arg(atRandom)));
}

// Words of every word list, chosen for the keys Q and Z the position drill's history misses.
void tst_Tmain4::wordsAreChosenByTheirWeakKeys()
{
    Fixture f;
    const int q = keyOf('Q');
    const int z = keyOf('Z');
    f.seedHistory(Drill::Position, 0, {q, z});
    const CoachSession::Items all = CoachSession::wordsOf(f.state);
    QVERIFY(all.items.size() > 1000);
    const auto carries = [](const QString& word) {
        return word.contains(u'q', Qt::CaseInsensitive) || word.contains(u'z', Qt::CaseInsensitive);
    };
    int carrying = 0;
    for (const auto& [word, reading] : all.items)
        carrying += carries(word);
    const double atRandom = double(carrying) / double(all.items.size());

    Tmain4* w = f.open(3);
    QCOMPARE(TestSupport::labelText(w, "Label16"), QStringLiteral("いま重点的に練習しているキー: Q Z"));
    int aimed = 0;
    constexpr int kWords = 60;
    for (int i = 0; i < kWords; ++i) {
        const QString word = TestSupport::labelText(w, "Label1");
        QVERIFY(!word.isEmpty());
        aimed += carries(word);
        for (int c = 0; c < word.size(); ++c) {
            // Keys are looked up by upper-case character, so a lower-case letter in a word is
            // raised first. Each character of a word needs a key, as the result is dereferenced
            // unchecked.
            QCOMPARE(w->engine().targetKeyIndex(),
                     *KeyboardModel::KeyIndexOf(KeyboardModel::AsciiUpper(word.at(c))));
            if (c > 0)
                QCOMPARE(TestSupport::labelText(w, "Label13"), word.left(c));
            f.type(word.at(c));
        }
    }
    QCOMPARE(f.state.MissCount, 0);
    QVERIFY2(double(aimed) / kWords > 2 * atRandom && aimed > kWords / 3,
             qPrintable(QStringLiteral("%1 of %2, at random %3").arg(aimed).arg(kWords).arg(atRandom)));
}

void tst_Tmain4::kanaKeysAreNamedByTheirKana()
{
    Fixture f;
    const int minus = keyOf('-'); // ほ
    f.seedHistory(Drill::Japanese, 1, {JisKeys::kRoKey, minus});
    Tmain4* w = f.open(2);
    QCOMPARE(TestSupport::labelText(w, "Label16"), QStringLiteral("いま重点的に練習しているキー: ほ ろ"));
    // The history was seeded in the opposite order, so the order of the marked keys comes from the
    // drill and not from the seeding.
    QCOMPARE(w->markedKeys(), (std::vector<int>{minus, JisKeys::kRoKey}));
    QVERIFY(w->engine().isKana());
    QVERIFY(!TestSupport::labelText(w, "Label14").isEmpty()); // a reading to type
    // The Japanese drill's own setup finds its input way as it left it.
    QCOMPARE(f.state.InputWay, 1);
    // Closing the window puts the input way back, so it is deleted here, before the fixture ends,
    // to let the state be read afterwards.
    delete f.window.data();
    QCOMPARE(f.state.InputWay, 0);
}

void tst_Tmain4::theRunIsKeptAsTheWeakKeyDrills()
{
    Fixture f;
    Tmain4* w = f.open(0);
    for (int i = 0; i < 5; ++i)
        f.type(f.target());
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    std::vector<RunRecord> runs;
    // Up to five runs are asked for and the callback returns true to go on, so a run stored twice
    // would show up in the count of 1. Nothing was seeded, so that one run is the one just typed.
    QVERIFY(f.history.forEachLatestRunKeys(f.state.CurrentUser, 5, [&](const RunRecord& r) {
        runs.push_back(r);
        return true;
    }));
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].drill, Drill::Coach);
    QCOMPARE(runs[0].course, 0);
    QCOMPARE(f.state.TotalUses, 1);
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::CoachSetup});
}

// The window needs a full application object, which this macro creates. The moc include after it
// is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_Tmain4)
#include "tst_Tmain4.moc"
