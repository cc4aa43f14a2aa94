#pragma once

#include "coach/WeaknessModel.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class RandomSource;

// Draws the weak-key drill's keys and items. Each key's draw weight is its weakness times a boost
// kept within the run: a miss multiplies it by kMissBoost at once, a clean hit (no miss while the
// key was asked) by kHitEase, within kMinBoost..kMaxBoost. The focus is the kFocus keys of the
// highest weight above the median of the keys' weaknesses as the run began (none while every key
// weighs the same, as before the first run; a key eased by clean hits never joins it). kFocusShare of the
// draws go to the focus, in proportion to the weights; kWeightedShare to any key of the family in proportion
// to its weight (so a miss raises a key's share at once, focus or not); the rest to every key in turn, so
// that no key learned is left out: the first round of a run the keys longest not asked first (never
// asked first of all), each later round shuffled.
//
// Items (words, readings) are drawn the same way: an item is taken for a focus key among the items
// that carry the most of that key (kItemsPerKey of them, by the key's share of the item's
// keystrokes), otherwise any item alike.
class CoachPicker
{
public:
    static constexpr int kFocus = 5;
    static constexpr int kFocusShare = 60; // percent
    static constexpr int kWeightedShare = 20;
    static constexpr double kMissBoost = 1.6;
    static constexpr double kHitEase = 0.85;
    static constexpr double kMinBoost = 0.25;
    static constexpr double kMaxBoost = 8;
    static constexpr int kItemsPerKey = 24;

    CoachPicker(const WeaknessModel& model, std::vector<int> keys);

    // The keys every item needs, as key indexes (repeated as often as typed); an item without a
    // key of the family is never drawn for a focus key.
    void setItems(const std::vector<std::vector<int>>& itemKeys);
    int itemCount() const { return int(m_itemCount); }

    int nextKey(RandomSource& random);
    // An item index, never `previous` while there are others.
    int nextItem(RandomSource& random, int previous);
    // One judgement of a key during the run, as KeyTally counts them.
    void judged(int key, bool missed);

    // The focus keys, weakest first.
    const std::vector<int>& focus() const { return m_focus; }
    double weight(int key) const;
    // The chance that nextKey gives this key.
    double share(int key) const;
    bool hasHistory() const { return m_hasHistory; }

private:
    void refocus();
    int drawFocusKey(RandomSource& random) const;
    int drawWeightedKey(RandomSource& random) const;
    // The key of a draw: focus, weighted or even, by the shares.
    int drawKey(RandomSource& random);
    int nextInDeck(RandomSource& random);

    std::vector<int> m_keys;
    std::array<double, KeyTally::kKeys + 1> m_weakness{};
    std::array<double, KeyTally::kKeys + 1> m_boost{};
    std::vector<int> m_focus;
    std::vector<int> m_deck;                          // the family's keys in this round's order
    std::array<int, KeyTally::kKeys + 1> m_unasked{}; // runs since each key was asked; never: the most
    size_t m_deckAt = 0;
    bool m_dealt = false;
    double m_focusWeight = 0;
    double m_totalWeight = 0;
    double m_baseline = 0; // the median weakness as the run began
    bool m_hasHistory = false;
    int m_missedKey = 0;
    size_t m_itemCount = 0;
    std::array<std::vector<int>, KeyTally::kKeys + 1> m_itemsByKey{};
};
