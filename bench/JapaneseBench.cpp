#include "Bench.h"

#include "japanese/KanaMachine.h"
#include "japanese/RomajiMachine.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

// The judges of the Japanese drill: one key judged (a key must be judged in well under a
// microsecond, whatever the reading), and a sentence's romaji machine built (under 50
// microseconds, so a new sentence never holds up the first key typed on it).
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;

// A long sentence with every rule of the judge in it: ん before consonants, vowels and な行, っ
// doubled and alone, combinations, katakana and punctuation.
const QString& sentence()
{
    static const QString text = QStringLiteral("きのうは、しんかんせんでおおさかへいって、きっさてんでまっち"
                                               "ゃとコーヒーをのみました。「こんにちは」と"
                                               "きんえんのみせのひとがいいました。");
    return text;
}

template <class Body> double bestNs(int repeats, Body body)
{
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < repeats; ++i)
            body();
        const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
        best = std::min(best, elapsed.count() / repeats);
    }
    return best;
}

void report(const char* operation, const char* measure, double value)
{
    char line[160];
    std::snprintf(line, sizeof line, "bench %s %s=%.1f", operation, measure, value);
    addSummaryLine(line);
}

// The typed spelling of the whole sentence, keys judged one after the other; the machine starts
// again when it is finished, as the drill starts the next item.
double romajiKeyNs(RomajiOptions options)
{
    std::optional<RomajiMachine> machine = RomajiMachine::build(sentence(), options);
    const QByteArray keys = machine->guide().toLatin1();
    const int repeats = 200 * int(keys.size());
    int at = 0;
    volatile int hits = 0;
    const double ns = bestNs(repeats, [&] {
        if (machine->press(keys[at]) == KeyJudgement::Hit)
            hits = hits + 1;
        if (++at == keys.size()) {
            at = 0;
            machine->reset();
        }
    });
    return ns;
}

// A wrong key at every place of the sentence's spelling in turn: between kana and part-way through
// one (after the "k" of "ki", the first "s" of "ss", the single "n" of a ん), so the judge looks at
// the state that the keys typed so far reached. At each place the wrong key is the first letter
// after the expected one that no spelling continues with; a miss leaves the machine where it was,
// so every place is missed again on the next round.
double romajiMissNs()
{
    std::optional<RomajiMachine> machine = RomajiMachine::build(sentence());
    std::vector<RomajiMachine> places;
    QByteArray wrong;
    while (!machine->finished()) {
        const char expected = machine->nextKey();
        const QByteArray accepted = machine->acceptedKeys();
        char miss = expected;
        do
            miss = miss == 'z' ? 'a' : char(miss + 1);
        while (accepted.contains(miss) && miss != expected);
        if (miss != expected) {
            places.push_back(*machine);
            wrong += miss;
        }
        machine->press(expected);
    }
    size_t at = 0;
    volatile int misses = 0;
    return bestNs(1000000, [&] {
        if (places[at].press(wrong[qsizetype(at)]) == KeyJudgement::Miss)
            misses = misses + 1;
        if (++at == places.size())
            at = 0;
    });
}

double kanaKeyNs()
{
    std::optional<KanaMachine> machine = KanaMachine::build(sentence());
    QList<KeyStroke> strokes;
    for (const KanaMachine::GuideItem& item : machine->guide())
        strokes += item.strokes;
    int at = 0;
    volatile int hits = 0;
    return bestNs(200 * int(strokes.size()), [&] {
        if (machine->press(strokes[at]) == KeyJudgement::Hit)
            hits = hits + 1;
        if (++at == strokes.size()) {
            at = 0;
            machine->reset();
        }
    });
}

} // namespace

void runJapaneseBench()
{
    std::printf("japanese: a sentence of %d kana\n", int(sentence().size()));
    // Per key judged: every key of the sentence's spelling typed right, a wrong key at each of its
    // places, every key of its kana typed by place; then a sentence's romaji machine built.
    report("japanese_romaji_key", "ns_per_key", romajiKeyNs({RomajiStyle::Hepburn, false}));
    report("japanese_romaji_miss", "ns_per_key", romajiMissNs());
    report("japanese_kana_key", "ns_per_key", kanaKeyNs());
    volatile size_t built = 0;
    const double buildNs = bestNs(2000, [&] {
        if (RomajiMachine::build(sentence()))
            built = built + 1;
    });
    report("japanese_romaji_build", "us_per_sentence", buildNs / 1000.0);
}
