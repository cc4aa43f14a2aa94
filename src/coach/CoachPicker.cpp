/*
 * Chooses the next key or item by mixing three kinds of draw: from a small focus of the weakest
 * keys, from all keys by weight, and evenly. A key's weight is its weakness from the history times
 * a boost that judged changes during practice, after which refocus rebuilds the focus and the
 * weight totals the draws rely on. Single keys take their even part from a shuffled deck, items
 * from a plain draw. setItems has to be called before nextItem can return an item.
 */
#include "coach/CoachPicker.h"

#include "practice/RandomSource.h"

#include <algorithm>
#include <numeric>

namespace {

// Dividing by the number of steps keeps the result below 1: the highest draw gives 1048575 /
// 1048576.
constexpr int kSteps = 1 << 20;

// A draw in [0, 1) from the whole-number source.
double unitDraw(RandomSource& random)
{
    return double(random.drawIndex(0, kSteps - 1)) / kSteps;
}

} // namespace

CoachPicker::CoachPicker(const WeaknessModel& model, std::vector<int> keys) : m_keys(std::move(keys))
{
    m_hasHistory = model.runs() > 0;
    for (const int key : m_keys) {
        // Without history every key weighs the same, so none stands above the median and the focus
        // starts empty.
        m_weakness[size_t(key)] = model.runs() > 0 ? model.key(key).weakness : 1;
        m_boost[size_t(key)] = 1;
        const int since = model.key(key).runsSinceAsked;
        // A negative count becomes the largest value, which puts such keys at the front of the
        // first deck.
        m_unasked[size_t(key)] = since < 0 ? INT32_MAX : since;
    }
    if (!m_keys.empty()) {
        std::vector<double> weaknesses;
        for (const int key : m_keys)
            weaknesses.push_back(m_weakness[size_t(key)]);
        // This is the upper median for an even number of keys: weaknesses 1, 2, 3, 4 give 3. It is
        // taken once, without boosts, so later boosts can carry keys into or out of the focus.
        std::nth_element(weaknesses.begin(), weaknesses.begin() + qsizetype(weaknesses.size() / 2),
                         weaknesses.end());
        m_baseline = weaknesses[weaknesses.size() / 2];
    }
    refocus();
}

double CoachPicker::weight(int key) const
{
    if (key < 1 || key > KeyTally::kKeys)
        return 0;
    return m_weakness[size_t(key)] * m_boost[size_t(key)];
}

// The chance that drawKey picks this key, so it must follow the same split. When the focus is
// empty, its part goes to the even draw.
double CoachPicker::share(int key) const
{
    if (m_keys.empty() || weight(key) <= 0)
        return 0;
    const double focusShare = m_focus.empty() ? 0 : kFocusShare / 100.0;
    const double weighted = kWeightedShare / 100.0;
    const double even = (1 - focusShare - weighted) / double(m_keys.size());
    const bool inFocus = std::find(m_focus.begin(), m_focus.end(), key) != m_focus.end();
    return even + weighted * weight(key) / m_totalWeight +
           (inFocus ? focusShare * weight(key) / m_focusWeight : 0);
}

void CoachPicker::refocus()
{
    m_focus.clear();
    m_focusWeight = 0;
    if (m_keys.empty())
        return;
    m_totalWeight = 0;
    std::vector<int> above;
    for (const int key : m_keys) {
        m_totalWeight += weight(key);
        // The small margin keeps keys that equal the median from entering through rounding.
        if (weight(key) > m_baseline * (1 + 1e-9))
            above.push_back(key);
    }
    // The kFocus heaviest, by a partial selection of the family's few keys.
    const size_t n = std::min<size_t>(kFocus, above.size());
    // Equal weights are ordered by key index, so the focus is the same each time: weights 3, 3, 4
    // for keys 5, 7, 9 give 9, 5, 7.
    std::partial_sort(above.begin(), above.begin() + qsizetype(n), above.end(), [this](int a, int b) {
        return weight(a) != weight(b) ? weight(a) > weight(b) : a < b;
    });
    m_focus.assign(above.begin(), above.begin() + qsizetype(n));
    for (const int key : m_focus)
        m_focusWeight += weight(key);
}

void CoachPicker::judged(int key, bool missed)
{
    if (key < 1 || key > KeyTally::kKeys || m_boost[size_t(key)] == 0) {
        m_missedKey = 0;
        return;
    }
    double& boost = m_boost[size_t(key)];
    if (missed)
        boost = std::min(kMaxBoost, boost * kMissBoost);
    else if (key != m_missedKey)
        boost = std::max(kMinBoost, boost * kHitEase);
    m_missedKey = missed ? key : 0;
    refocus();
}

// Needs a focus that is not empty. With weights 3 and 1, a draw of 0.8 becomes 3.2; taking 3
// leaves 0.2, taking 1 goes below zero, so the second key is chosen. The last key catches any
// remainder left by rounding.
int CoachPicker::drawFocusKey(RandomSource& random) const
{
    double at = unitDraw(random) * m_focusWeight;
    for (const int key : m_focus) {
        at -= weight(key);
        if (at < 0)
            return key;
    }
    return m_focus.back();
}

int CoachPicker::drawWeightedKey(RandomSource& random) const
{
    double at = unitDraw(random) * m_totalWeight;
    for (const int key : m_keys) {
        at -= weight(key);
        if (at < 0)
            return key;
    }
    return m_keys.back();
}

// Deals every key once before any comes again, and needs at least one key.
int CoachPicker::nextInDeck(RandomSource& random)
{
    if (m_deckAt >= m_deck.size()) {
        m_deck = m_keys;
        // Fisher-Yates with the drill's own draws.
        for (size_t i = m_deck.size(); i > 1; --i)
            std::swap(m_deck[i - 1], m_deck[size_t(random.drawIndex(0, int(i) - 1))]);
        // Only the first deck is ordered, longest unasked first; the stable sort keeps the
        // shuffled order among equals.
        if (!m_dealt)
            std::stable_sort(m_deck.begin(), m_deck.end(),
                             [this](int a, int b) { return m_unasked[size_t(a)] > m_unasked[size_t(b)]; });
        m_dealt = true;
        m_deckAt = 0;
    }
    return m_deck[m_deckAt++];
}

int CoachPicker::drawKey(RandomSource& random)
{
    // One draw picks the band: low numbers the focus, high numbers the weighted draw, the rest the
    // deck.
    const int share = random.drawIndex(0, 99);
    if (!m_focus.empty() && share < kFocusShare)
        return drawFocusKey(random);
    if (share >= 100 - kWeightedShare && m_totalWeight > 0)
        return drawWeightedKey(random);
    return nextInDeck(random);
}

int CoachPicker::nextKey(RandomSource& random)
{
    return m_keys.empty() ? 0 : drawKey(random);
}

void CoachPicker::setItems(const std::vector<std::vector<int>>& itemKeys)
{
    m_itemCount = itemKeys.size();
    std::array<std::vector<std::pair<double, int>>, KeyTally::kKeys + 1> shares{};
    for (size_t item = 0; item < itemKeys.size(); ++item) {
        std::array<int, KeyTally::kKeys + 1> count{};
        for (const int key : itemKeys[item])
            if (key >= 1 && key <= KeyTally::kKeys)
                ++count[size_t(key)];
        const double length = double(std::max<size_t>(1, itemKeys[item].size()));
        // An item ranks by how much of it the key fills: twice in four keys gives 0.5 and beats
        // once in three.
        for (size_t key = 1; key < count.size(); ++key)
            if (count[key] > 0)
                shares[key].emplace_back(double(count[key]) / length, int(item));
    }
    for (size_t key = 1; key < shares.size(); ++key) {
        auto& list = shares[key];
        const size_t n = std::min<size_t>(kItemsPerKey, list.size());
        std::partial_sort(list.begin(), list.begin() + qsizetype(n), list.end(),
                          [](const auto& a, const auto& b) {
                              return a.first != b.first ? a.first > b.first : a.second < b.second;
                          });
        // Clearing first lets a second call replace the earlier lists.
        m_itemsByKey[key].clear();
        for (size_t i = 0; i < n; ++i)
            m_itemsByKey[key].push_back(list[i].second);
    }
}

int CoachPicker::nextItem(RandomSource& random, int previous)
{
    const int count = int(m_itemCount);
    if (count == 0)
        return -1;
    for (int tried = 0; tried < 4; ++tried) {
        int item = -1;
        // A draw that would fall on any key alike falls on any item alike.
        const int share = random.drawIndex(0, 99);
        const bool focus = !m_focus.empty() && share < kFocusShare;
        if (focus || (share >= 100 - kWeightedShare && m_totalWeight > 0)) {
            const std::vector<int>& items =
                m_itemsByKey[size_t(focus ? drawFocusKey(random) : drawWeightedKey(random))];
            if (!items.empty())
                item = items[size_t(random.drawIndex(0, int(items.size()) - 1))];
        }
        // Also reached when the drawn key occurs in no item.
        if (item < 0)
            item = random.drawIndex(0, count - 1);
        if (item != previous || count == 1)
            return item;
    }
    // After four repeats the following item is taken, wrapping from the last to the first.
    return (previous + 1) % count;
}
