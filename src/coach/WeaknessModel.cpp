/*
 * Reduces a learner's runs to one weakness figure per key. addRun folds each run into weighted
 * sums and lowers the weight for the next, older one, so the order of calls matters. finish then
 * derives the learner's own miss rate and median time from the family's keys and measures each key
 * against them. The two family functions sort runs and courses into the family whose model they
 * belong to.
 */
#include "coach/WeaknessModel.h"

#include "history/RunRecord.h"

#include <algorithm>

// Course 0, the words course 3 and any other number fall to Keys.
KeyFamily familyOfCoachCourse(int course)
{
    return course == 1 ? KeyFamily::Romaji : course == 2 ? KeyFamily::Kana : KeyFamily::Keys;
}

KeyFamily familyOf(const RunRecord& run)
{
    switch (run.drill) {
    case Drill::Position:
    case Drill::Word:
        return KeyFamily::Keys;
    case Drill::Japanese:
        return run.inputWay == 1 ? KeyFamily::Kana : KeyFamily::Romaji;
    case Drill::Coach:
        break;
    }
    return familyOfCoachCourse(run.course);
}

std::vector<int> WeaknessModel::familyKeys(KeyFamily family)
{
    std::vector<int> keys;
    const int last = family == KeyFamily::Kana ? KeyTally::kKeys : KeyTally::kKeys - 1;
    for (int key = 1; key <= last; ++key)
        keys.push_back(key);
    return keys;
}

void WeaknessModel::addRun(const KeyTally& keys)
{
    // Four plain sums per key, without a branch, so that a long history adds quickly.
    const double w = m_weight;
    // A miss counts as a keystroke as well: 10 asks with 2 misses add 12 keystrokes and 2 misses,
    // times the weight.
    for (size_t k = 1; k < m_keys.size(); ++k) {
        m_sums.keystrokes[k] += w * (double(keys.targets[k]) + double(keys.misses[k]));
        m_sums.misses[k] += w * double(keys.misses[k]);
        m_sums.timedHits[k] += w * double(keys.timedHits[k]);
        m_sums.hitMs[k] += w * double(keys.hitMs[k]);
    }
    // Apart, so that the sums above stay one vectorised loop.
    for (size_t k = 1; k < m_keys.size(); ++k)
        m_sums.runsSinceAsked[k] =
            m_sums.runsSinceAsked[k] < 0 && keys.targets[k] > 0 ? m_runs : m_sums.runsSinceAsked[k];
    // Raised only after the loop above has used it as the run's age: a key asked in the newest run
    // gets 0, one first met in the third run added gets 2.
    ++m_runs;
    // A run thousands of runs old weighs nothing: the weight stops at zero rather than going on
    // into numbers too small for the processor to add quickly.
    m_weight = m_weight * kDecay < 1e-12 ? 0 : m_weight * kDecay;
}

void WeaknessModel::finish()
{
    for (size_t k = 1; k < m_keys.size(); ++k) {
        m_keys[k].keystrokes = m_sums.keystrokes[k];
        m_keys[k].misses = m_sums.misses[k];
        m_keys[k].timedHits = m_sums.timedHits[k];
        m_keys[k].hitMs = m_sums.hitMs[k];
        m_keys[k].runsSinceAsked = m_sums.runsSinceAsked[k];
    }
    double keystrokes = 0;
    double misses = 0;
    std::vector<double> means;
    for (const int k : familyKeys(m_family)) {
        const KeyWeakness& key = m_keys[static_cast<size_t>(k)];
        keystrokes += key.keystrokes;
        misses += key.misses;
        if (key.timedHits > 0)
            means.push_back(key.hitMs / key.timedHits);
    }
    m_meanMissRate = keystrokes > 0 ? misses / keystrokes : kDefaultMissRate;
    m_medianMs = 0;
    if (!means.empty()) {
        std::sort(means.begin(), means.end());
        const size_t half = means.size() / 2;
        // With an even count the two middle means are averaged: 200, 240, 300 and 400 ms give 270.
        m_medianMs = means.size() % 2 ? means[half] : (means[half - 1] + means[half]) / 2;
    }
    // The floor avoids a division by zero for a learner without misses, whose keys then differ by
    // slowness alone.
    const double missScale = std::max(m_meanMissRate, kMinMissRate);
    for (size_t k = 1; k < m_keys.size(); ++k) {
        KeyWeakness& key = m_keys[k];
        // With a mean rate of 0.05, a key asked once and missed once has 2 keystrokes and gets (1
        // + 0.25) / (2 + 5), about 0.18 instead of 0.5.
        key.missRate = (key.misses + kMissPrior * m_meanMissRate) / (key.keystrokes + kMissPrior);
        key.typicalMs =
            m_medianMs > 0 ? (key.hitMs + kTimePrior * m_medianMs) / (key.timedHits + kTimePrior) : 0;
        key.slowness = m_medianMs > 0 ? key.typicalMs / m_medianMs : 1;
        // A key with twice the learner's miss rate and median speed gets 0.5 * 2 + 0.5 * 1 = 1.5.
        key.weakness = 0.5 * key.missRate / missScale + 0.5 * key.slowness;
    }
}
