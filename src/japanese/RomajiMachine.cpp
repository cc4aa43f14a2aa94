#include "japanese/RomajiMachine.h"

#include "japanese/RomajiTable.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

// Marks a cost with no way to the end and, in a plan, the lack of a step.
constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();
// A step's own cost: every step costs the same, so that a combination typed as one wins over its
// parts; the preferred spelling of the style costs nothing more, every other one a little.
constexpr uint32_t kStepCost = 16;
// The single n of a ん and a doubled consonant are the usual way wherever they are allowed.
constexpr uint32_t kRuleStepCost = kStepCost - 1;
constexpr uint16_t kMaxPlaces = 4000;
// Edges store their target state in 16 bits, so this must stay below 65536.
constexpr size_t kMaxStates = 60000;

// Steps for doubled consonants point into this array, so it has to outlive the machines.
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz";

bool isConsonant(char key)
{
    return key >= 'a' && key <= 'z' && key != 'a' && key != 'i' && key != 'u' && key != 'e' && key != 'o';
}

// What may follow a single n that stands for ん: anything but a key that would make it a kana of
// the な or や row with it (a vowel, n, y). Input methods end the ん before a mark or a digit too.
bool followsSingleN(char key)
{
    return key != 'a' && key != 'i' && key != 'u' && key != 'e' && key != 'o' && key != 'n' && key != 'y';
}

// Each table entry with its spellings, found by the entry's first kana.
struct Prepared
{
    char16_t first;
    const RomajiTable::Entry* entry;
    RomajiTable::Spellings spellings;
    int hepburnIndex;
};

const std::vector<Prepared>& preparedTable()
{
    // Built once and kept, since the steps of finished machines point to spelling text reached
    // through it.
    static const std::vector<Prepared> table = [] {
        std::vector<Prepared> out;
        for (const RomajiTable::Entry& entry : RomajiTable::entries()) {
            Prepared p{entry.kana.at(0).unicode(), &entry, RomajiTable::spellingsOf(entry), 0};
            // If no spelling equals the entry's Hepburn form, the index stays 0 and the first
            // spelling is preferred.
            for (int i = 0; i < p.spellings.count; ++i)
                if (QLatin1StringView(p.spellings.text[i], p.spellings.length[i]) ==
                    QLatin1StringView(entry.hepburn))
                    p.hepburnIndex = i;
            out.push_back(p);
        }
        // Sorting by first kana is what lets buildSteps use equal_range; being stable, it keeps
        // the table's order among entries that share one.
        std::stable_sort(out.begin(), out.end(),
                         [](const Prepared& a, const Prepared& b) { return a.first < b.first; });
        return out;
    }();
    return table;
}

} // namespace

// Compiles a reading: first the steps of every place with the cheapest way from each to the end,
// then the deterministic machine over the steps by the subset construction.
class RomajiBuilder
{
public:
    using Step = RomajiMachine::Step;

    RomajiBuilder(RomajiMachine& machine, RomajiOptions options) : m(machine), m_options(options) {}

    bool build()
    {
        const qsizetype size = m.m_reading.size();
        if (size == 0 || size > kMaxPlaces)
            return false;
        n = uint16_t(size);
        folded.resize(n);
        // Folded kana serve only for matching; the machine keeps the reading as it was given.
        for (uint16_t i = 0; i < n; ++i)
            folded[i] = RomajiTable::foldKana(m.m_reading.at(i).unicode());
        return buildSteps() && buildStates();
    }

private:
    bool allows(uint8_t rule, char key) const
    {
        if (rule == RomajiMachine::kFree)
            return true;
        if (rule == RomajiMachine::kAfterSingleN)
            return followsSingleN(key);
        return key == char(rule);
    }

    // The cheapest way from a place whose next key must pass rule; kNever if there is none.
    uint32_t best(uint16_t place, uint8_t rule) const
    {
        // The end has no next key, so a rule still waiting for one cannot be met there.
        if (place == n)
            return rule == RomajiMachine::kFree ? 0 : kNever;
        // Steps are sorted by cost, so the first allowed one is the cheapest. The place must
        // therefore be complete before it is asked about.
        for (const Step& step : places[place])
            if (allows(rule, step.text[0]))
                return step.cost;
        return kNever;
    }

    void addStep(std::vector<Step>& steps, const char* text, int length, uint8_t targetRule, uint16_t target,
                 uint16_t from, uint32_t own)
    {
        // A step that cannot lead to the end is never stored. For the others the cost covers the
        // whole remaining way: a step of 16 with 32 still to come is stored as 48.
        const uint32_t rest = best(target, targetRule);
        if (rest == kNever)
            return;
        steps.push_back(Step{text, uint8_t(length), targetRule, target, from, own + rest, own});
    }

    bool buildSteps()
    {
        const std::vector<Prepared>& table = preparedTable();
        places.assign(n + 1, {});
        // Going backwards means that every target's steps are already complete and sorted when
        // addStep asks for their cost.
        for (int place = n - 1; place >= 0; --place) {
            const auto from = uint16_t(place);
            std::vector<Step>& steps = places[from];
            const char16_t kana = folded[from];
            const auto range =
                std::equal_range(table.begin(), table.end(), Prepared{kana, nullptr, {}, 0},
                                 [](const Prepared& a, const Prepared& b) { return a.first < b.first; });
            for (auto it = range.first; it != range.second; ++it) {
                const QStringView entryKana = it->entry->kana;
                // Skips entries longer than what is left, which also keeps the comparison below
                // inside folded.
                if (from + entryKana.size() > n)
                    continue;
                bool matches = true;
                for (qsizetype k = 1; k < entryKana.size(); ++k)
                    matches = matches && folded[size_t(from + k)] == entryKana.at(k).unicode();
                if (!matches)
                    continue;
                const int preferred = m_options.style == RomajiStyle::Hepburn ? it->hepburnIndex : 0;
                for (int s = 0; s < it->spellings.count; ++s) {
                    // With spelling 1 preferred, spellings 0, 1 and 2 cost 17, 16 and 19. All are
                    // accepted; the cost only decides which one the guide shows.
                    const uint32_t own = kStepCost + (s == preferred ? 0 : uint32_t(1 + s));
                    addStep(steps, it->spellings.text[s], it->spellings.length[s], RomajiMachine::kFree,
                            uint16_t(from + entryKana.size()), from, own);
                }
            }
            // This comes before the ん and っ rules, so those kana also need a spelling of their own
            // in the table.
            if (steps.empty())
                return false; // a character no spelling types
            const auto next = uint16_t(from + 1);
            // At 15 the single n undercuts any table spelling, which costs at least 16. In けんか the
            // next key k passes the rule; in けんい the i does not, so a table spelling is needed.
            if (kana == u'ん') {
                // One n before anything but a vowel, n or y; at the end only where allowed.
                if (next < n)
                    addStep(steps, "n", 1, RomajiMachine::kAfterSingleN, next, from, kRuleStepCost);
                else if (m_options.singleFinalN)
                    addStep(steps, "n", 1, RomajiMachine::kFree, next, from, kRuleStepCost);
            }
            if (kana == u'っ' && next < n && folded[next] != u'ん') {
                // The first letter of the next kana's spelling, doubled: never a vowel or n, so
                // never before a vowel, the な row or ん.
                std::array<bool, 26> seen{};
                // The steps looked at include doublings already added to a following っ, so っっか can
                // be typed "kkka".
                for (const Step& after : places[next]) {
                    const char first = after.text[0];
                    // Spellings that begin alike, such as "si" and "shi", would add the same
                    // doubled letter twice.
                    if (!isConsonant(first) || first == 'n' || seen[size_t(first - 'a')])
                        continue;
                    seen[size_t(first - 'a')] = true;
                    addStep(steps, kLetters + (first - 'a'), 1, uint8_t(first), next, from, kRuleStepCost);
                }
            }
            // best, planOf and cheapestStep all take the first step that passes the rule, so they
            // depend on this order.
            std::stable_sort(steps.begin(), steps.end(),
                             [](const Step& a, const Step& b) { return a.cost < b.cost; });
        }
        // The steps of place p run from entry p up to entry p + 1. The end place has an empty
        // range but still needs both bounds, hence n + 2 entries.
        m.m_placeSteps.resize(n + 2);
        m.m_steps.clear();
        for (uint16_t place = 0; place <= n; ++place) {
            m.m_placeSteps[place] = uint32_t(m.m_steps.size());
            m.m_steps.insert(m.m_steps.end(), places[place].begin(), places[place].end());
        }
        m.m_placeSteps[n + 1] = uint32_t(m.m_steps.size());
        return !places[0].empty();
    }

    // A thread of the machine: at a place with the rule its next key must pass, or inside a step
    // after offset of its keys.
    static constexpr uint32_t kInside = 0x80000000u;
    // The rule takes the low byte and the place the bits above it: place 3 with rule 't' (0x74) is
    // 0x374.
    static uint32_t atPlace(uint16_t place, uint8_t rule) { return (uint32_t(place) << 8) | rule; }
    // The offset has three bits, so a spelling may be at most eight keys long. Step 5 after 2 keys
    // is 0x8000002A.
    static uint32_t inside(uint32_t step, int offset) { return kInside | (step << 3) | uint32_t(offset); }

    // Where a thread goes on key, appended as (key, thread) to out.
    void advance(uint32_t thread, std::vector<std::pair<char, uint32_t>>& out) const
    {
        const auto reach = [&](uint32_t stepIndex, int offset) {
            const Step& step = m.m_steps[stepIndex];
            // A completed step turns into its target place, so different spellings that end at the
            // same place and rule become one thread again.
            if (offset == step.length)
                out.emplace_back(step.text[offset - 1], atPlace(step.target, step.targetRule));
            else
                out.emplace_back(step.text[offset - 1], inside(stepIndex, offset));
        };
        if (thread & kInside) {
            reach((thread & ~kInside) >> 3, int(thread & 7) + 1);
            return;
        }
        const auto place = uint16_t(thread >> 8);
        const auto rule = uint8_t(thread & 0xff);
        for (uint32_t s = m.m_placeSteps[place]; s < m.m_placeSteps[place + 1]; ++s)
            if (allows(rule, m.m_steps[s].text[0]))
                reach(s, 1);
    }

    // The thread's cheapest way to the end, with the step and offset the plan goes on from. A
    // step begun is paid for: what counts is the cost after it, as for a thread at a place, so
    // that a plan followed key by key is never overtaken by one that only looked dearer first.
    struct Plan
    {
        uint32_t cost;
        uint32_t step;
        uint8_t offset;
    };
    Plan planOf(uint32_t thread) const
    {
        if (thread & kInside) {
            const uint32_t s = (thread & ~kInside) >> 3;
            // Taking off the step's own cost leaves just the cost from its target onwards.
            return {m.m_steps[s].cost - m.m_steps[s].own, s, uint8_t(thread & 7)};
        }
        const auto place = uint16_t(thread >> 8);
        const auto rule = uint8_t(thread & 0xff);
        if (place == n)
            return {rule == RomajiMachine::kFree ? 0 : kNever, kNever, 0};
        for (uint32_t s = m.m_placeSteps[place]; s < m.m_placeSteps[place + 1]; ++s)
            if (allows(rule, m.m_steps[s].text[0]))
                return {m.m_steps[s].cost, s, 0};
        return {kNever, kNever, 0};
    }

    bool live(uint32_t thread) const { return planOf(thread).cost != kNever; }

    uint64_t hashOf(const uint32_t* begin, const uint32_t* end) const
    {
        // The threads' low bits are mostly alike (a place's rule is usually 0): mix every bit in.
        uint64_t h = 0x243F6A8885A308D3ull;
        for (const uint32_t* p = begin; p != end; ++p) {
            h = (h ^ *p) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        return h ^ (h >> 32);
    }

    // The state of a sorted set of threads, made if new.
    int stateOf(const uint32_t* begin, const uint32_t* end)
    {
        const uint64_t h = hashOf(begin, end);
        // The mask replaces a modulo only because the slot count is a power of two: it starts at
        // 64 and only doubles.
        const size_t mask = slots.size() - 1;
        // Probing runs on to the next slot until it meets the same set or a free slot. A free one
        // always exists, as the table is kept at most half full.
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            const int id = slots[i];
            if (id < 0) {
                if (sets.size() >= kMaxStates)
                    return -1;
                const int made = int(sets.size());
                // Sets are kept as offsets, not pointers, because pool moves when it grows. For
                // the same reason the range passed in must not lie in pool.
                sets.emplace_back(uint32_t(pool.size()), uint32_t(pool.size() + size_t(end - begin)));
                hashes.push_back(h);
                pool.insert(pool.end(), begin, end);
                slots[i] = made;
                if (sets.size() * 2 > slots.size())
                    rehash();
                return made;
            }
            const auto [b, e] = sets[size_t(id)];
            // Equal hashes alone are not enough; the threads are compared so that two different
            // sets never share a state.
            if (hashes[size_t(id)] == h && e - b == uint32_t(end - begin) &&
                std::equal(begin, end, pool.begin() + b))
                return id;
        }
    }

    void rehash()
    {
        slots.assign(slots.size() * 2, -1);
        const size_t mask = slots.size() - 1;
        for (size_t id = 0; id < sets.size(); ++id) {
            size_t i = size_t(hashes[id]) & mask;
            // The sets are known to differ, so only a free slot is sought and nothing is compared.
            while (slots[i] >= 0)
                i = (i + 1) & mask;
            slots[i] = int(id);
        }
    }

    bool buildStates()
    {
        slots.assign(64, -1);
        const uint32_t start = atPlace(0, RomajiMachine::kFree);
        // The start set is registered first and so becomes state 0, where press and reset begin.
        stateOf(&start, &start + 1);
        std::vector<std::pair<char, uint32_t>> moves;
        std::vector<uint32_t> next;
        // stateOf appends to sets while this loop runs, and the loop ends once no new set turns
        // up. One state is pushed per set, in order, so a set's number is also its index in
        // m_states.
        for (size_t id = 0; id < sets.size(); ++id) {
            moves.clear();
            // All edges of a state are added before the next state starts, so a first index and a
            // count describe them.
            RomajiMachine::State state{uint32_t(m.m_edges.size()), 0, n, false, '\0', kNever, 0};
            uint32_t cheapest = kNever;
            for (uint32_t t = sets[id].first; t < sets[id].second; ++t) {
                const uint32_t thread = pool[t];
                advance(thread, moves);
                // A kana counts as done only once its step is complete, and the thread that is
                // furthest behind decides.
                const uint16_t place =
                    (thread & kInside) ? m.m_steps[(thread & ~kInside) >> 3].from : uint16_t(thread >> 8);
                state.kanaDone = std::min(state.kanaDone, place);
                // Such a state can still have edges, as when a final ん may end at one n while a
                // longer spelling also starts with n.
                if (thread == atPlace(n, RomajiMachine::kFree))
                    state.accepting = true;
                const Plan plan = planOf(thread);
                // On equal costs the earlier thread wins; threads at a place sort before those
                // inside a step, whose top bit is set.
                if (plan.cost < cheapest) {
                    cheapest = plan.cost;
                    state.planStep = plan.step;
                    state.planOffset = plan.offset;
                }
            }
            if (state.planStep != kNever)
                state.nextKey = m.m_steps[state.planStep].text[state.planOffset];
            // Sorting groups the moves by key and, with duplicates removed, gives each set of
            // threads a single form, without which stateOf would make several states for the same
            // set.
            std::sort(moves.begin(), moves.end());
            moves.erase(std::unique(moves.begin(), moves.end()), moves.end());
            for (size_t i = 0; i < moves.size();) {
                const char key = moves[i].first;
                next.clear();
                for (; i < moves.size() && moves[i].first == key; ++i)
                    if (live(moves[i].second))
                        next.push_back(moves[i].second);
                if (next.empty())
                    continue;
                const int target = stateOf(next.data(), next.data() + next.size());
                // The limit on states was reached, so the whole reading is refused instead of
                // keeping a partial machine.
                if (target < 0)
                    return false;
                m.m_edges.push_back({key, uint16_t(target)});
                ++state.edgeCount;
            }
            m.m_states.push_back(state);
        }
        return true;
    }

    RomajiMachine& m;
    RomajiOptions m_options;
    uint16_t n = 0;
    std::vector<char16_t> folded;
    std::vector<std::vector<Step>> places;
    std::vector<std::pair<uint32_t, uint32_t>> sets; // each state's threads in pool
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> pool;
    std::vector<int> slots;
};

std::optional<RomajiMachine> RomajiMachine::build(QStringView reading, RomajiOptions options)
{
    RomajiMachine machine;
    machine.m_reading = reading.toString();
    RomajiBuilder builder(machine, options);
    if (!builder.build())
        return std::nullopt;
    return machine;
}

KeyJudgement RomajiMachine::press(char key)
{
    // The steps' letters are matched in lower case, and m_typed records the key in that form too.
    if (key >= 'A' && key <= 'Z')
        key = char(key - 'A' + 'a');
    const State& state = m_states[m_state];
    const Edge* edge = m_edges.data() + state.firstEdge;
    for (const Edge* end = edge + state.edgeCount; edge != end; ++edge) {
        if (edge->key == key) {
            m_state = edge->target;
            m_typed.append(QLatin1Char(key));
            return KeyJudgement::Hit;
        }
    }
    return KeyJudgement::Miss;
}

bool RomajiMachine::finished() const
{
    return m_states[m_state].accepting;
}

const RomajiMachine::Step* RomajiMachine::cheapestStep(uint16_t place, uint8_t rule) const
{
    if (place + 1u >= m_placeSteps.size())
        return nullptr;
    for (uint32_t s = m_placeSteps[place]; s < m_placeSteps[place + 1]; ++s) {
        const char first = m_steps[s].text[0];
        if (rule == kFree || (rule == kAfterSingleN ? followsSingleN(first) : first == char(rule)))
            return &m_steps[s];
    }
    return nullptr;
}

QString RomajiMachine::guide() const
{
    QString text = m_typed;
    const State& state = m_states[m_state];
    if (state.accepting || state.planStep == kNoStep)
        return text;
    const Step* step = &m_steps[state.planStep];
    int offset = state.planOffset;
    while (step) {
        // The first step may be half typed, so only its rest is added: with "k" of "ka" typed the
        // offset is 1 and "a" follows. Later steps are added whole.
        text.append(QLatin1StringView(step->text + offset, step->length - offset));
        step = cheapestStep(step->target, step->targetRule);
        offset = 0;
    }
    return text;
}

char RomajiMachine::nextKey() const
{
    const State& state = m_states[m_state];
    return state.accepting ? '\0' : state.nextKey;
}

int RomajiMachine::kanaDone() const
{
    // The stored count may lag in an accepting state where a longer spelling of the last kana is
    // still open, so the full length is given instead.
    return m_states[m_state].accepting ? int(m_reading.size()) : m_states[m_state].kanaDone;
}

QByteArray RomajiMachine::acceptedKeys() const
{
    const State& state = m_states[m_state];
    QByteArray keys;
    // Keys come out in ascending order, as the edges were made from sorted moves.
    for (uint32_t e = state.firstEdge; e < state.firstEdge + state.edgeCount; ++e)
        keys.append(m_edges[e].key);
    return keys;
}

void RomajiMachine::reset()
{
    m_state = 0;
    m_typed.clear();
}
