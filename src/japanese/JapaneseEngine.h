#pragma once

#include "japanese/KanaMachine.h"
#include "japanese/KeyStroke.h"
#include "japanese/RomajiMachine.h"

#include <QChar>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct AppState;
class JapaneseView;
class KeyboardDisplay;
class RandomSource;

// The Japanese drill: items drawn at random from JapaneseItems, each typed as its reading in
// ローマ字 (any common spelling; the guide follows the one being typed) or in かな (each key judged
// by its place). A wrong key is a miss and does not advance: it is counted against the key asked
// and shown on the keyboard in the wrong key's colour until the next key. A hit is counted on the
// key pressed, which in ローマ字 need not be the guide's. As the other engines, it is called only
// while the run is live.
class JapaneseEngine
{
public:
    JapaneseEngine(AppState& state, JapaneseView& view, KeyboardDisplay& display, RandomSource& random);

    // Which item comes next, given the one just typed (-1 at the start); without one, items come
    // at random, never the same twice in a row.
    using ItemChooser = std::function<int(int previous)>;
    void setItemChooser(ItemChooser chooser);

    void StartRun();
    // ローマ字: the character typed.
    void JudgeRomajiKey(QChar typed);
    // かな: the key pressed, by its place, and Shift; typed is the character the desktop made of it,
    // only for the hint after a miss.
    void JudgeKanaKey(KeyStroke stroke, QChar typed = {});

    bool isKana() const;
    // What the repaint lights: the key of the next stroke (0 lights nothing) and a character whose
    // finger types it (none for a key without a finger in the picture).
    int targetKeyIndex() const;
    QChar targetFingerCharacter() const;
    QString guideText() const;
    QString typedText() const;
    // The next key of the guide, Shift included; none once nothing is left to type.
    std::optional<KeyStroke> nextStroke() const;
    // What a screen reader or the speech says of the next key: in かな the key's kana, its finger
    // and Shift; in ローマ字 the kana being typed, the key and its finger. Empty once nothing is left.
    QString nextKeyCue() const;
    // The key last judged, as it is said: its kana in かな, its character in ローマ字.
    const QString& lastPressedName() const { return m_lastPressed; }

private:
    void drawItem();
    void showProgress();
    // After a hit: the next item once this one is typed in full.
    void afterHit();
    void lightTarget();
    void showMissedKey(int keyIndex);
    void clearMissedKey();
    // After a miss: says once a run why, when the key came in the other input way.
    void hintRomajiKeyAsKana(QChar typed);
    void hintKanaKeyAsRomaji(QChar typed);

    AppState& m_state;
    JapaneseView& m_view;
    KeyboardDisplay& m_display;
    RandomSource& m_random;
    int m_item = -1;
    ItemChooser m_chooser;
    std::optional<RomajiMachine> m_romaji;
    std::optional<KanaMachine> m_kana;
    int m_kanaCounted = 0; // the current item's kana already in RunKana
    QString m_lastPressed;
    QString m_kanaGuide;
    std::vector<qsizetype> m_kanaItemEnds; // where each kana's part of m_kanaGuide ends
    int m_kanaGuideColumns = 0;
    // The item just finished by a single final n, which a second n (or ') may still continue;
    // the next key goes to it first, then to the item shown.
    std::optional<RomajiMachine> m_trailing;
    int m_missedKey = 0;
    bool m_hinted = false;
};
