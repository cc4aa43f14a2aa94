/*
 * Packs a key tally into bytes for storage and adds such bytes back onto a tally. Counts and times
 * share one layout, a key byte and two numbers of variable length, so encode() and addTo() have to
 * keep the same order. Adding stops at the first damaged entry and caps sums instead of
 * overflowing.
 */
#include "history/RunRecord.h"

#include <limits>

namespace {

// Writes seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC
// 02 in hex. Zero still takes one byte.
void putNumber(QByteArray& bytes, uint32_t value)
{
    do {
        const auto low = static_cast<char>(value & 0x7F);
        value >>= 7;
        bytes.append(value ? static_cast<char>(low | 0x80) : low);
    } while (value);
}

// Five bytes hold any 32-bit number; a longer or unfinished number is damage.
bool takeNumber(const QByteArray& bytes, qsizetype& at, uint32_t& value)
{
    value = 0;
    for (int shift = 0; shift < 35 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        // The fifth byte is shifted by 28, so only its low four bits fit; the others fall away.
        value |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// The sum is made in 64 bits, where it cannot overflow, and stops at 2147483647.
int32_t clampedSum(int32_t a, uint32_t b)
{
    const int64_t sum = int64_t{a} + int64_t{b};
    return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                     : static_cast<int32_t>(sum);
}

} // namespace

namespace KeyCounts {

QByteArray encode(const KeyTally& tally)
{
    // Empty but not null: a run without a judged key is stored with no counts, not without them.
    QByteArray bytes("");
    for (int key = 1; key <= KeyTally::kKeys; ++key) {
        const auto k = static_cast<size_t>(key);
        if (tally.targets[k] <= 0)
            continue;
        bytes.append(static_cast<char>(key));
        putNumber(bytes, static_cast<uint32_t>(tally.targets[k]));
        // A negative count cast as it stands would be stored as a huge number.
        putNumber(bytes, static_cast<uint32_t>(qMax(0, tally.misses[k])));
    }
    return bytes;
}

void addTo(KeyTally& tally, const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int key = static_cast<unsigned char>(bytes[at++]);
        uint32_t targets = 0;
        uint32_t misses = 0;
        if (key < 1 || key > KeyTally::kKeys || !takeNumber(bytes, at, targets) ||
            !takeNumber(bytes, at, misses))
            return;
        // Reached only when both numbers were read, so a damaged entry adds neither half while the
        // entries before it stay.
        const auto k = static_cast<size_t>(key);
        tally.targets[k] = clampedSum(tally.targets[k], targets);
        tally.misses[k] = clampedSum(tally.misses[k], misses);
    }
}

} // namespace KeyCounts

namespace KeyTimes {

QByteArray encode(const KeyTally& tally)
{
    QByteArray bytes("");
    for (int key = 1; key <= KeyTally::kKeys; ++key) {
        const auto k = static_cast<size_t>(key);
        // Keys are chosen by timed hits alone, so this list may differ from the one KeyCounts
        // writes for the same tally.
        if (tally.timedHits[k] <= 0)
            continue;
        bytes.append(static_cast<char>(key));
        putNumber(bytes, static_cast<uint32_t>(tally.timedHits[k]));
        putNumber(bytes, static_cast<uint32_t>(qMax(0, tally.hitMs[k])));
    }
    return bytes;
}

void addTo(KeyTally& tally, const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int key = static_cast<unsigned char>(bytes[at++]);
        uint32_t hits = 0;
        uint32_t ms = 0;
        if (key < 1 || key > KeyTally::kKeys || !takeNumber(bytes, at, hits) || !takeNumber(bytes, at, ms))
            return;
        const auto k = static_cast<size_t>(key);
        tally.timedHits[k] = clampedSum(tally.timedHits[k], hits);
        tally.hitMs[k] = clampedSum(tally.hitMs[k], ms);
    }
}

} // namespace KeyTimes
