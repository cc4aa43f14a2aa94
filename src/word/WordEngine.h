#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

struct AppState;
class KeyboardDisplay;
class RandomSource;
class WordView;

// The word drill: words drawn at random from WordList[FirstKey..LastKey], asked for letter by
// letter. The practice window calls it only while its run is live: it hands over any timer tick
// that is already due before the key, and passes no more keys once the clock has ended the run.
class WordEngine
{
public:
    WordEngine(AppState& state, WordView& view, KeyboardDisplay& display, RandomSource& random);

    void StartWordRun();
    void JudgeWordKey(QChar typed);
    int16_t DrawWordTarget();

    // What the window's repaint lights: key index TargetBox + 1 (0, which lights nothing, when
    // TargetChar is on no key) and TargetChar in upper case.
    int targetKeyIndex() const;
    QChar targetKeyCharacter() const;
    const QString& typedPart() const { return m_typedPart; }

private:
    QString word(int index) const;
    void aimAtCharacter();
    void lightTarget();

    AppState& m_state;
    WordView& m_view;
    KeyboardDisplay& m_display;
    RandomSource& m_random;
    QString m_typedPart;
};
