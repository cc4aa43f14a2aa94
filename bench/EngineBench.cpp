#include "Bench.h"

#include "app/AppState.h"
#include "position/PositionEngine.h"
#include "practice/KeyboardDisplay.h"
#include "practice/PracticeView.h"
#include "practice/RandomSource.h"
#include "word/WordEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

// One judged key of each drill, hit and miss, with the window and the picture taken out: what is
// left is the engine, the keyboard display's lookups and the random draws. A key must be judged
// in well under 10 microseconds so that it never lags behind typing.
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeysPerRound = 200000;
constexpr int kRounds = 7;

class NullSurface final : public KeyboardSurface
{
public:
    void copyToKeyBox(int, ImageSource, const QRect&) override {}
    void copyToFingerBox(int, ImageSource, const QRect&) override {}
    void setStoredFinger(int, ImageSource) override {}
};

// The requests both drills' views share, answered by nothing.
template <class View> class NullView : public View
{
public:
    void showUser(const QString&) override {}
    void showTotalHits(int32_t) override {}
    void showTotalUses(int32_t) override {}
    void showHits(int16_t) override {}
    void showMisses(int16_t) override {}
    void beep() override {}
};

class NullPositionView final : public NullView<PositionView>
{
public:
    void showTargetCharacter(const QString&) override {}
};

class NullWordView final : public NullView<WordView>
{
public:
    void showWord(const QString&) override {}
    void showTypedPart(const QString&) override {}
};

// Best of several rounds, in nanoseconds per key.
double nsPerKey(const std::function<void()>& judgeOneKey, const std::function<void()>& resetCounters)
{
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        resetCounters();
        const auto start = Clock::now();
        for (int key = 0; key < kKeysPerRound; ++key)
            judgeOneKey();
        const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
        best = std::min(best, elapsed.count() / kKeysPerRound);
    }
    return best;
}

void report(const char* operation, double ns)
{
    char line[128];
    std::snprintf(line, sizeof line, "bench %s ns_per_key=%.1f", operation, ns);
    addSummaryLine(line);
}

void positionBench()
{
    AppState state;
    state.FirstKey = 1; // all rows: the widest draw
    state.LastKey = 47;
    NullPositionView view;
    NullSurface surface;
    KeyboardDisplay display(surface, state.FingerNo);
    ClockSeededRandom random;
    PositionEngine engine(state, view, display, random);
    engine.StartPositionRun();
    const auto reset = [&] {
        state.HitCount = 0;
        state.MissCount = 0;
    };

    report("position_hit", nsPerKey([&] { engine.JudgePositionKey(engine.targetCharacter()); }, reset));
    report("position_miss", nsPerKey([&] { engine.JudgePositionKey(u'!'); }, reset));
}

void wordBench()
{
    AppState state;
    const char* words[] = {"printf", "WHILE",   "scanf", "Dim", "COMPUTE",
                           "GOTO",   "c:\\dos", "a[i]",  "x;",  "@echo"};
    const int count = int(std::size(words));
    for (int i = 0; i < count; ++i)
        state.WordList[i] = QString::fromLatin1(words[i]);
    state.FirstKey = 0;
    state.LastKey = int16_t(count - 1);
    NullWordView view;
    NullSurface surface;
    KeyboardDisplay display(surface, state.FingerNo);
    ClockSeededRandom random;
    WordEngine engine(state, view, display, random);
    engine.StartWordRun();
    const auto reset = [&] {
        state.HitCount = 0;
        state.MissCount = 0;
    };

    report("word_hit", nsPerKey([&] { engine.JudgeWordKey(state.TargetChar.at(0)); }, reset));
    report("word_miss", nsPerKey([&] { engine.JudgeWordKey(u'!'); }, reset));
}

} // namespace

void runEngineBench()
{
    positionBench();
    wordBench();
}
