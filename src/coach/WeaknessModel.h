#pragma once

#include "app/AppState.h"

#include <array>
#include <vector>

struct RunRecord;

// The three families of keys a learner's weakness is kept for: the keys of the position and word
// drills (typed as their characters), the keys typed for ローマ字 and the keys typed for かな. A key
// weak in one family may be sure in another (the "k" of a word and of "か").
enum class KeyFamily : int
{
    Keys = 0,
    Romaji = 1,
    Kana = 2
};

// The weak-key drill's courses: single keys, readings in ローマ字, readings in かな, and words (of the
// position and word keys' family, as the single keys).
inline constexpr int kCoachCourses = 4;
inline constexpr int kCoachWordsCourse = 3;
KeyFamily familyOfCoachCourse(int course);

// The family a run's keys belong to: the position and word drills' runs are Keys, the Japanese
// drill's by their input way, the weak-key drill's by its course (which is the family).
KeyFamily familyOf(const RunRecord& run);

// One key's figures in the model, all over the runs read, each run weighing kDecay^age.
struct KeyWeakness
{
    double keystrokes = 0; // asks plus misses: the keystrokes made for the key
    double misses = 0;
    double timedHits = 0;
    double hitMs = 0;
    double missRate = 0;     // smoothed share of the keystrokes that missed
    double typicalMs = 0;    // smoothed time of a hit, 0 while the learner has no timed key
    double slowness = 1;     // typicalMs over the learner's median key time
    double weakness = 1;     // the key's weakness: 1 is an ordinary key of this learner
    int runsSinceAsked = -1; // runs newer than the newest that asked for it; -1 when none did
};

// How weak each key is for one learner and family, from the learner's own runs:
//
//   w_r  = kDecay^age               the newest run weighs 1, each older run kDecay times the one after
//   K_k  = Σ w_r (asks + misses)    keystrokes made for key k;  M_k = Σ w_r misses
//   p̄    = Σ M / Σ K                the learner's own miss rate (kDefaultMissRate with no keystroke)
//   p_k  = (M_k + kMissPrior·p̄) / (K_k + kMissPrior)
//                                  a key's miss rate drawn toward the learner's own, so that a key
//                                  asked once or twice does not dominate and a key never asked is p̄
//   m    = median over the keys with a timed hit of their mean hit time (T_k / N_k)
//   t_k  = (T_k + kTimePrior·m) / (N_k + kTimePrior)    T_k, N_k: Σ w_r hit ms, Σ w_r timed hits
//   s_k  = t_k / m                  slowness (1 where no key is timed)
//   W_k  = ½ · p_k / max(p̄, kMinMissRate) + ½ · s_k
//
// An ordinary key of the learner has W = 1; twice the learner's miss rate or twice the median
// time each add ½. The help page gives the same formula.
class WeaknessModel
{
public:
    static constexpr double kDecay = 0.93; // a run 10 runs older weighs about half
    static constexpr double kMissPrior = 5;
    static constexpr double kTimePrior = 5;
    static constexpr double kDefaultMissRate = 0.05;
    static constexpr double kMinMissRate = 0.01;
    // How many of the latest runs the drill reads: older ones weigh below 1/1000.
    static constexpr int kRunsRead = 200;

    explicit WeaknessModel(KeyFamily family = KeyFamily::Keys) : m_family(family)
    {
        m_sums.runsSinceAsked.fill(-1);
    }

    KeyFamily family() const { return m_family; }
    // Runs are added newest first; each call is one run older than the one before.
    void addRun(const KeyTally& keys);
    // Computes every key's weakness from the runs added; call once after the last addRun.
    void finish();

    int runs() const { return m_runs; }
    double meanMissRate() const { return m_meanMissRate; }
    double medianMs() const { return m_medianMs; }
    // By key index 1..48; element 0 unused.
    const std::array<KeyWeakness, KeyTally::kKeys + 1>& keys() const { return m_keys; }
    const KeyWeakness& key(int index) const { return m_keys[static_cast<size_t>(index)]; }
    // The keys a family asks for: 1..47, and the ろ key 48 in かな.
    static std::vector<int> familyKeys(KeyFamily family);

private:
    KeyFamily m_family;
    int m_runs = 0;
    double m_weight = 1;
    double m_meanMissRate = kDefaultMissRate;
    double m_medianMs = 0;
    std::array<KeyWeakness, KeyTally::kKeys + 1> m_keys{};
    struct Sums
    {
        std::array<double, KeyTally::kKeys + 1> keystrokes{};
        std::array<double, KeyTally::kKeys + 1> misses{};
        std::array<double, KeyTally::kKeys + 1> timedHits{};
        std::array<double, KeyTally::kKeys + 1> hitMs{};
        std::array<int, KeyTally::kKeys + 1> runsSinceAsked{};
    } m_sums;
};
