#include "Bench.h"

#include "coach/CoachPicker.h"
#include "coach/WeaknessModel.h"
#include "practice/RandomSource.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

// The weak-key drill on a simulated learner. Each of the 47 keys has its own miss chance; five
// start weak. A key's miss chance falls with the asks it gets, as a learning curve:
//   e(n) = kFloor + (e0 - kFloor) · exp(-n / kLearning).
// One run is kRunAsks asks; a missed ask is asked again until it is hit (each try a keystroke), as
// the drills ask. Adaptive runs draw with the CoachPicker from the model of the runs so far;
// random runs draw every key alike.
namespace {

constexpr int kKeys = 47;
constexpr int kWeak = 5;
constexpr int kRunAsks = 200;
constexpr double kFloor = 0.02;
constexpr double kLearning = 150;
constexpr double kTarget = 0.06;

class BenchRandom final : public RandomSource
{
public:
    explicit BenchRandom(unsigned seed) : m_engine(seed) {}
    void seedFromClock() override {}
    int drawIndex(int first, int last) override
    {
        return std::uniform_int_distribution<int>(first, last)(m_engine);
    }
    double unit() { return std::uniform_real_distribution<double>(0, 1)(m_engine); }

private:
    std::mt19937 m_engine;
};

struct Learner
{
    std::array<double, kKeys + 1> start{};
    std::array<double, kKeys + 1> asked{};
    std::array<int, kWeak> weakest{};
    bool learns = true;

    explicit Learner(BenchRandom& random)
    {
        for (int key = 1; key <= kKeys; ++key)
            start[size_t(key)] = 0.03 + 0.05 * random.unit();
        // Five keys, spread over the board, start weak.
        for (int i = 0; i < kWeak; ++i) {
            weakest[size_t(i)] = 3 + i * 9;
            start[size_t(weakest[size_t(i)])] = 0.25 + 0.05 * i;
        }
    }
    double missChance(int key) const
    {
        const double e0 = start[size_t(key)];
        return learns ? kFloor + (e0 - kFloor) * std::exp(-asked[size_t(key)] / kLearning) : e0;
    }
    bool weakOnesLearned() const
    {
        return std::all_of(weakest.begin(), weakest.end(),
                           [this](int key) { return missChance(key) < kTarget; });
    }
};

// One run: the keys drawn by draw(), judged by the learner, counted as the drills count them. The
// keystrokes made are added to keystrokes.
template <class Draw>
KeyTally practise(Learner& learner, BenchRandom& random, CoachPicker* picker, Draw draw, long& keystrokes)
{
    KeyTally tally;
    for (int ask = 0; ask < kRunAsks; ++ask) {
        const int key = draw();
        bool missed = true;
        while (missed) {
            missed = random.unit() < learner.missChance(key);
            tally.count(key, missed);
            if (picker)
                picker->judged(key, missed);
            ++keystrokes;
        }
        learner.asked[size_t(key)] += 1;
    }
    return tally;
}

WeaknessModel modelOf(const std::vector<KeyTally>& runs)
{
    WeaknessModel model(KeyFamily::Keys);
    for (auto run = runs.rbegin(); run != runs.rend() && model.runs() < WeaknessModel::kRunsRead; ++run)
        model.addRun(*run);
    model.finish();
    return model;
}

// Random runs first, as a learner comes to the drill with a history; then the share of the asks of
// adaptive runs that fall on the five weakest keys, and every key's asks over each three runs.
void aim()
{
    BenchRandom random(11);
    Learner learner(random);
    learner.learns = false;
    std::vector<KeyTally> runs;
    long keystrokes = 0;
    for (int i = 0; i < 10; ++i)
        runs.push_back(practise(
            learner, random, nullptr, [&] { return random.drawIndex(1, kKeys); }, keystrokes));
    long weakAsks = 0;
    long asks = 0;
    int leftOut = 0; // keys not asked in some window of three runs
    std::array<int, kKeys + 1> lastThree{};
    for (int i = 0; i < 30; ++i) {
        const WeaknessModel model = modelOf(runs);
        CoachPicker picker(model, WeaknessModel::familyKeys(KeyFamily::Keys));
        KeyTally run = practise(
            learner, random, &picker, [&] { return picker.nextKey(random); }, keystrokes);
        for (int key = 1; key <= kKeys; ++key) {
            asks += run.targets[size_t(key)];
            if (std::find(learner.weakest.begin(), learner.weakest.end(), key) != learner.weakest.end())
                weakAsks += run.targets[size_t(key)];
            lastThree[size_t(key)] = run.targets[size_t(key)] > 0 ? 0 : lastThree[size_t(key)] + 1;
            leftOut += lastThree[size_t(key)] >= 3;
        }
        runs.push_back(run);
    }
    const double share = 100.0 * double(weakAsks) / double(asks);
    std::printf("coach aim: %ld of %ld asks on the 5 weakest of 47 keys (%.1f %%, 10.6 %% at random); "
                "keys left out of three runs in a row: %d\n",
                weakAsks, asks, share, leftOut);
    char line[128];
    std::snprintf(line, sizeof line, "bench coach_aim weakest5_share=%.1f keys_left_out_3_runs=%d", share,
                  leftOut);
    addSummaryLine(line);
}

long keystrokesToLearn(bool adaptive, unsigned seed)
{
    BenchRandom random(seed);
    Learner learner(random);
    std::vector<KeyTally> runs;
    long keystrokes = 0;
    // The same two random runs first: the history the drill starts from.
    for (int i = 0; i < 2; ++i)
        runs.push_back(practise(
            learner, random, nullptr, [&] { return random.drawIndex(1, kKeys); }, keystrokes));
    keystrokes = 0;
    for (int i = 0; i < 2000 && !learner.weakOnesLearned(); ++i) {
        if (adaptive) {
            const WeaknessModel model = modelOf(runs);
            CoachPicker picker(model, WeaknessModel::familyKeys(KeyFamily::Keys));
            runs.push_back(practise(
                learner, random, &picker, [&] { return picker.nextKey(random); }, keystrokes));
        } else {
            runs.push_back(practise(
                learner, random, nullptr, [&] { return random.drawIndex(1, kKeys); }, keystrokes));
        }
    }
    return keystrokes;
}

void effect()
{
    long random = 0;
    long adaptive = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        random += keystrokesToLearn(false, seed);
        adaptive += keystrokesToLearn(true, seed);
    }
    const double ratio = double(random) / double(adaptive);
    std::printf(
        "coach effect: keystrokes until the 5 weakest keys miss under %.0f %%: random %ld, adaptive %ld "
        "(8 learners)\n",
        kTarget * 100, random / 8, adaptive / 8);
    char line[160];
    std::snprintf(line, sizeof line, "bench coach_effect keystrokes_ratio=%.2f random=%ld adaptive=%ld",
                  ratio, random / 8, adaptive / 8);
    addSummaryLine(line);
}

// The next item of 2,000, with the judgement before it (which moves the focus).
void next()
{
    BenchRandom random(5);
    WeaknessModel model(KeyFamily::Keys);
    KeyTally run;
    for (int key = 1; key <= kKeys; ++key) {
        run.targets[size_t(key)] = 20;
        run.misses[size_t(key)] = random.drawIndex(0, 6);
        run.timedHits[size_t(key)] = 20;
        run.hitMs[size_t(key)] = 20 * random.drawIndex(150, 450);
    }
    model.addRun(run);
    model.finish();
    CoachPicker picker(model, WeaknessModel::familyKeys(KeyFamily::Keys));
    std::vector<std::vector<int>> items(2000);
    for (std::vector<int>& item : items)
        for (int i = random.drawIndex(3, 14); i > 0; --i)
            item.push_back(random.drawIndex(1, kKeys));
    QElapsedTimer timer;
    timer.start();
    picker.setItems(items);
    const double setupMs = msSince(timer);
    constexpr int kDraws = 200000;
    std::vector<int> keys(kDraws);
    std::vector<char> misses(kDraws);
    for (int i = 0; i < kDraws; ++i) {
        keys[size_t(i)] = random.drawIndex(1, kKeys);
        misses[size_t(i)] = random.drawIndex(0, 9) == 0;
    }
    int item = -1;
    long sum = 0;
    timer.restart();
    for (int i = 0; i < kDraws; ++i) {
        picker.judged(keys[size_t(i)], misses[size_t(i)] != 0);
        item = picker.nextItem(random, item);
        sum += item;
    }
    const double us = msSince(timer) * 1000 / kDraws;
    std::printf("coach next: %.3f us a judgement and next item of 2000 (items indexed in %.1f ms; %ld)\n", us,
                setupMs, sum % 7);
    char line[96];
    std::snprintf(line, sizeof line, "bench coach_next us_per_item=%.3f", us);
    addSummaryLine(line);
}

// The model built from a million runs, each with every key asked and timed.
void model()
{
    BenchRandom random(3);
    std::vector<KeyTally> pool(1000);
    for (KeyTally& run : pool)
        for (int key = 1; key <= KeyTally::kKeys; ++key) {
            run.targets[size_t(key)] = random.drawIndex(0, 30);
            run.misses[size_t(key)] = random.drawIndex(0, 4);
            run.timedHits[size_t(key)] = run.targets[size_t(key)];
            run.hitMs[size_t(key)] = run.targets[size_t(key)] * random.drawIndex(100, 600);
        }
    constexpr int kRuns = 1000000;
    QElapsedTimer timer;
    timer.start();
    WeaknessModel built(KeyFamily::Keys);
    for (int i = 0; i < kRuns; ++i)
        built.addRun(pool[size_t(i) % pool.size()]);
    built.finish();
    const double ms = msSince(timer);
    std::printf("coach model: %d runs in %.1f ms (median key time %.0f ms)\n", kRuns, ms, built.medianMs());
    char line[96];
    std::snprintf(line, sizeof line, "bench coach_model runs=%d ms=%.1f", kRuns, ms);
    addSummaryLine(line);
}

} // namespace

void runCoachBench()
{
    aim();
    effect();
    next();
    model();
}
