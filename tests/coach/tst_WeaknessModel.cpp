// The weakness model on small tables worked by hand, and the picker that draws from it.
#include "coach/CoachPicker.h"
#include "coach/WeaknessModel.h"
#include "practice/RandomSource.h"

#include <QTest>

#include <map>

namespace {

struct KeyRun
{
    int key;
    int asks;
    int misses;
    int timedHits;
    int hitMs;
};

KeyTally tallyOf(std::initializer_list<KeyRun> keys)
{
    KeyTally tally;
    for (const KeyRun& k : keys) {
        const auto i = size_t(k.key);
        tally.targets[i] = k.asks;
        tally.misses[i] = k.misses;
        tally.timedHits[i] = k.timedHits;
        tally.hitMs[i] = k.hitMs;
    }
    return tally;
}

class SeededRandom final : public RandomSource
{
public:
    void seedFromClock() override {}
    int drawIndex(int first, int last) override
    {
        return std::uniform_int_distribution<int>(first, last)(m_engine);
    }

private:
    std::mt19937 m_engine{7};
};

constexpr double kEpsilon = 1e-5;

} // namespace

class tst_WeaknessModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneRun_data();
    void oneRun();
    void recentRunsWeighMore();
    void withoutHistoryEveryKeyIsOrdinary();
    void pickerAimsAtTheWeakKeys();
    void aMissRaisesAKeyAtOnceAndCleanHitsLowerIt();
    void itemsAreChosenByTheirWeakKeys();
};

// One run (weight 1): key 1 asked once and missed, key 2 accurate at 200 ms, key 3 accurate but
// slow (600 ms), key 4 fast (100 ms) but wrong a third of its keystrokes, key 5 never asked.
// Keystrokes 2 + 10 + 10 + 15 = 37, misses 6: p̄ = 6/37. Mean hit times 200, 600, 100: median 200.
void tst_WeaknessModel::oneRun_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("missRate");
    QTest::addColumn<double>("typicalMs");
    QTest::addColumn<double>("weakness");
    const double pBar = 6.0 / 37;
    // p = (M + 5 p̄) / (K + 5), t = (T + 5·200) / (N + 5), W = ½ p/p̄ + ½ t/200.
    QTest::newRow("never asked: the learner's own rate and time") << 5 << pBar << 200.0 << 1.0;
    QTest::newRow("asked once and missed: drawn toward the mean")
        << 1 << (1 + 5 * pBar) / 7 << 200.0 << 0.5 * (1 + 5 * pBar) / 7 / pBar + 0.5;
    QTest::newRow("accurate at the median time") << 2 << 5 * pBar / 15 << 200.0 << 0.5 / 3 + 0.5;
    QTest::newRow("slow but accurate")
        << 3 << 5 * pBar / 15 << 6400.0 / 14 << 0.5 / 3 + 0.5 * 6400.0 / 14 / 200;
    QTest::newRow("fast but wrong") << 4 << (5 + 5 * pBar) / 20 << 1900.0 / 14
                                    << 0.5 * (5 + 5 * pBar) / 20 / pBar + 0.5 * 1900.0 / 14 / 200;
}

void tst_WeaknessModel::oneRun()
{
    QFETCH(int, key);
    QFETCH(double, missRate);
    QFETCH(double, typicalMs);
    QFETCH(double, weakness);
    WeaknessModel model(KeyFamily::Keys);
    model.addRun(tallyOf({{1, 1, 1, 0, 0}, {2, 10, 0, 9, 1800}, {3, 10, 0, 9, 5400}, {4, 10, 5, 9, 900}}));
    model.finish();
    QVERIFY(qAbs(model.meanMissRate() - 6.0 / 37) < kEpsilon);
    QCOMPARE(model.medianMs(), 200.0);
    const KeyWeakness& k = model.key(key);
    QVERIFY2(qAbs(k.missRate - missRate) < kEpsilon, qPrintable(QString::number(k.missRate)));
    QVERIFY2(qAbs(k.typicalMs - typicalMs) < kEpsilon, qPrintable(QString::number(k.typicalMs)));
    QVERIFY2(qAbs(k.weakness - weakness) < kEpsilon, qPrintable(QString::number(k.weakness)));
    // Slow-but-accurate and fast-but-wrong both rank above the sure key and the key never asked
    // stays ordinary.
    QVERIFY(model.key(3).weakness > model.key(2).weakness);
    QVERIFY(model.key(4).weakness > model.key(5).weakness);
}

// Two runs, the newest first: key 1 was missed in the older run only, key 2 in the newest.
// Weights 1 and 0.93: K1 = 10 + 0.93·20 = 28.6, M1 = 9.3; K2 = 20 + 0.93·10 = 29.3, M2 = 10; p̄ = 1/3.
void tst_WeaknessModel::recentRunsWeighMore()
{
    WeaknessModel model(KeyFamily::Keys);
    model.addRun(tallyOf({{1, 10, 0, 0, 0}, {2, 10, 10, 0, 0}}));
    model.addRun(tallyOf({{1, 10, 10, 0, 0}, {2, 10, 0, 0, 0}}));
    model.finish();
    QCOMPARE(model.runs(), 2);
    QCOMPARE(model.key(1).runsSinceAsked, 0);
    QCOMPARE(model.key(3).runsSinceAsked, -1);
    const double pBar = 19.3 / 57.9;
    QVERIFY(qAbs(model.meanMissRate() - pBar) < kEpsilon);
    QVERIFY(qAbs(model.key(1).missRate - (9.3 + 5 * pBar) / 33.6) < kEpsilon);
    QVERIFY(qAbs(model.key(2).missRate - (10 + 5 * pBar) / 34.3) < kEpsilon);
    // Without any timed key, slowness is 1 for all.
    QCOMPARE(model.key(2).slowness, 1.0);
    QVERIFY(qAbs(model.key(2).weakness - (0.5 * (10 + 5 * pBar) / 34.3 / pBar + 0.5)) < kEpsilon);
    QVERIFY(model.key(2).weakness > model.key(1).weakness);
}

void tst_WeaknessModel::withoutHistoryEveryKeyIsOrdinary()
{
    WeaknessModel model(KeyFamily::Kana);
    model.finish();
    QCOMPARE(model.runs(), 0);
    QCOMPARE(model.meanMissRate(), WeaknessModel::kDefaultMissRate);
    for (const int key : WeaknessModel::familyKeys(KeyFamily::Kana))
        QCOMPARE(model.key(key).weakness, 1.0);
    QCOMPARE(WeaknessModel::familyKeys(KeyFamily::Kana).size(), size_t(48));
    QCOMPARE(WeaknessModel::familyKeys(KeyFamily::Keys).size(), size_t(47));

    // Before any run the picker has no focus and draws every key alike.
    CoachPicker picker(model, WeaknessModel::familyKeys(KeyFamily::Kana));
    QVERIFY(!picker.hasHistory());
    QVERIFY(picker.focus().empty());
    SeededRandom random;
    std::map<int, int> asks;
    for (int i = 0; i < 48000; ++i)
        ++asks[picker.nextKey(random)];
    QCOMPARE(asks.size(), size_t(48));
    for (const auto& [key, count] : asks)
        QVERIFY2(count > 800 && count < 1200, qPrintable(QStringLiteral("%1: %2").arg(key).arg(count)));
}

// Two keys clearly weak over ten runs: each run asks every key 10 times, keys 5 and 20 are missed
// 5 times.
WeaknessModel twoWeakKeys()
{
    WeaknessModel model(KeyFamily::Keys);
    KeyTally run;
    for (int key = 1; key <= 47; ++key)
        run.targets[size_t(key)] = 10;
    run.misses[5] = 5;
    run.misses[20] = 5;
    for (int i = 0; i < 10; ++i)
        model.addRun(run);
    model.finish();
    return model;
}

void tst_WeaknessModel::pickerAimsAtTheWeakKeys()
{
    const WeaknessModel model = twoWeakKeys();
    CoachPicker picker(model, WeaknessModel::familyKeys(KeyFamily::Keys));
    QCOMPARE(picker.focus(), (std::vector<int>{5, 20}));
    // 60 % between the two equal focus keys, 20 % by weight over all 47 and 20 % alike.
    const double total = 2 * model.key(5).weakness + 45 * model.key(1).weakness;
    QVERIFY(qAbs(picker.share(5) - (0.3 + 0.2 * model.key(5).weakness / total + 0.2 / 47)) < kEpsilon);
    QVERIFY(qAbs(picker.share(1) - (0.2 * model.key(1).weakness / total + 0.2 / 47)) < kEpsilon);
    SeededRandom random;
    std::map<int, int> asks;
    for (int i = 0; i < 47000; ++i)
        ++asks[picker.nextKey(random)];
    QCOMPARE(asks.size(), size_t(47)); // every key still comes
    QVERIFY2(asks[5] > 14000 && asks[20] > 14000, qPrintable(QString::number(asks[5])));
}

void tst_WeaknessModel::aMissRaisesAKeyAtOnceAndCleanHitsLowerIt()
{
    const WeaknessModel model = twoWeakKeys();
    CoachPicker picker(model, WeaknessModel::familyKeys(KeyFamily::Keys));
    const double before = picker.share(30);
    picker.judged(30, true);
    QVERIFY2(picker.share(30) > 4 * before, qPrintable(QString::number(picker.share(30))));
    QCOMPARE(picker.focus(), (std::vector<int>{5, 20, 30}));
    // Judging it again while it is still asked is the same ask: its hit does not ease it yet.
    const double missed = picker.weight(30);
    picker.judged(30, false);
    QCOMPARE(picker.weight(30), missed);
    // Clean hits lower it again, down to a floor.
    for (int i = 0; i < 20; ++i)
        picker.judged(30, false);
    QVERIFY(picker.weight(30) < model.key(30).weakness);
    QCOMPARE(picker.weight(30), model.key(30).weakness * CoachPicker::kMinBoost);
    QCOMPARE(picker.focus(), (std::vector<int>{5, 20}));
}

void tst_WeaknessModel::itemsAreChosenByTheirWeakKeys()
{
    const WeaknessModel model = twoWeakKeys();
    CoachPicker picker(model, WeaknessModel::familyKeys(KeyFamily::Keys));
    // 2,000 items: one in fifty carries key 5 or key 20.
    std::vector<std::vector<int>> items;
    for (int i = 0; i < 2000; ++i)
        items.push_back(i % 50 == 0 ? std::vector<int>{5, 1, 20} : std::vector<int>{1 + i % 3, 30, 40});
    picker.setItems(items);
    SeededRandom random;
    int weak = 0;
    int previous = -1;
    for (int i = 0; i < 10000; ++i) {
        const int item = picker.nextItem(random, previous);
        QVERIFY(item >= 0 && item < 2000 && item != previous);
        weak += item % 50 == 0;
        previous = item;
    }
    // At random 2 %; aimed, the focus's 60 % and a little more.
    QVERIFY2(weak > 5800, qPrintable(QString::number(weak)));
}

QTEST_GUILESS_MAIN(tst_WeaknessModel)
#include "tst_WeaknessModel.moc"
