#pragma once

#include "coach/CoachPicker.h"
#include "coach/CoachSession.h"
#include "japanese/KeyStroke.h"
#include "practice/PracticeView.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct AppState;
class JapaneseEngine;
class KeyboardDisplay;
class RandomSource;

class CoachView : public JapaneseView
{
public:
    // Which keys the drill aims at, as the learner reads them, and their key indexes to mark.
    virtual void showFocus(const QString& text, const std::vector<int>& keys) = 0;
};

// The weak-key drill: single keys of the position and word drills (judged as the position drill
// judges them), words of every word list (judged as the word drill judges their characters), or
// Japanese items typed in ローマ字 or かな (judged by the Japanese drill's engine), drawn by the
// CoachPicker from the learner's model. The course is AppState::CourseNo.
class CoachEngine
{
public:
    CoachEngine(AppState& state, CoachView& view, KeyboardDisplay& display, RandomSource& random,
                const WeaknessModel& model, CoachSession::Items items);
    ~CoachEngine();

    void StartRun();
    // A typed character: the key's character, or in ローマ字 the letter.
    void JudgeKey(QChar typed);
    // かな: the key pressed, by its place, and Shift.
    void JudgeKanaKey(KeyStroke stroke);

    KeyFamily family() const { return m_family; }
    bool isKana() const { return m_family == KeyFamily::Kana; }
    const CoachPicker& picker() const { return m_picker; }
    int targetKeyIndex() const;
    QChar targetFingerCharacter() const;

private:
    void drawKey();
    void drawWord();
    void judgeWordKey(QChar typed);
    const QString& word() const { return m_words[qsizetype(m_word)]; }
    void afterJudgement(int key, bool missed);

    AppState& m_state;
    CoachView& m_view;
    KeyboardDisplay& m_display;
    RandomSource& m_random;
    KeyFamily m_family;
    CoachPicker m_picker;
    std::unique_ptr<JapaneseEngine> m_japanese; // ローマ字 and かな
    int m_target = 0;                           // the key asked for, in the Keys family
    // Words: every word, the key of each of its characters, the word asked and its next character.
    QStringList m_words;
    std::vector<std::vector<int>> m_wordKeys;
    int m_word = -1;
    int m_position = 0;
    std::vector<int> m_shownFocus;
    // The Japanese drill's input way as its setup last chose it, given back when the run is over.
    int16_t m_japaneseInputWay = 0;
};
