#pragma once

#include "japanese/KeyStroke.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

enum class RomajiStyle
{
    Hepburn, // ヘボン式: shi, chi, tsu, fu, ji, sha ...
    Kunrei   // 訓令式: si, ti, tu, hu, zi, sya ...
};

struct RomajiOptions
{
    RomajiStyle style = RomajiStyle::Hepburn;
    bool singleFinalN = false; // a ん at the very end may be typed as one "n"
};

// Judges one reading typed in ローマ字 the way an input method reads it: any common spelling
// of each kana, combinations as one or split, ん as nn / xn / n' (one n before a consonant, a mark or a
// digit), っ as a doubled consonant or alone. The reading is compiled into a small deterministic state
// machine when the judge is made, so a key is one look-up in the current state's few edges.
// The guide is one spelling of the whole reading: what was typed, then the rest planned in the
// preferred style from the state the typed keys reached.
class RomajiMachine
{
public:
    // None when the reading holds a character no spelling types (a kanji, a latin letter).
    static std::optional<RomajiMachine> build(QStringView reading, RomajiOptions options = {});

    // A key as typed (A..Z count as a..z); a key that no spelling continues with is a miss and
    // leaves the machine as it was.
    KeyJudgement press(char key);

    bool finished() const;
    const QString& typed() const { return m_typed; }
    // typed() followed by the planned rest; empty rest once finished.
    QString guide() const;
    // The first key of the planned rest; '\0' once finished.
    char nextKey() const;
    // How many characters of the reading are typed for certain (the ones before the earliest
    // kana a spelling is still inside of).
    int kanaDone() const;
    QStringView reading() const { return m_reading; }
    // Every key that is a hit from here, in ASCII order.
    QByteArray acceptedKeys() const;
    // Back to the start of the reading.
    void reset();

private:
    // A way to type one step of the reading from a place between two of its kana: a spelling of
    // the kana there, the single "n" of a ん, or the first of a doubled consonant for a っ. After
    // the single n the next key must be neither a vowel nor n nor y (kAfterSingleN); after a
    // doubled consonant it must be the same letter (the letter itself).
    static constexpr uint8_t kFree = 0;
    static constexpr uint8_t kAfterSingleN = 1;
    struct Step
    {
        const char* text;
        uint8_t length;
        uint8_t targetRule;
        uint16_t target; // the place after the step
        uint16_t from;
        uint32_t cost; // of the cheapest way to the end through this step, in the chosen style
        uint32_t own;  // of the step itself
    };
    struct Edge
    {
        char key;
        uint16_t target;
    };
    struct State
    {
        uint32_t firstEdge;
        uint16_t edgeCount;
        uint16_t kanaDone;
        bool accepting;
        char nextKey;
        // The planned rest: the rest of one step, then the cheapest steps from its target.
        uint32_t planStep;
        uint8_t planOffset;
    };

    friend class RomajiBuilder;
    const Step* cheapestStep(uint16_t place, uint8_t rule) const;
    static constexpr uint32_t kNoStep = 0xffffffffu;

    QString m_reading;
    std::vector<Step> m_steps;          // by place, each place's cheapest first
    std::vector<uint32_t> m_placeSteps; // first step of each place, and one past the last
    std::vector<State> m_states;
    std::vector<Edge> m_edges;
    uint16_t m_state = 0;
    QString m_typed;
};
