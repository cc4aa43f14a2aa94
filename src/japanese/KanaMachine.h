#pragma once

#include "japanese/JisKeys.h"
#include "japanese/KeyStroke.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Judges one reading typed in かな input: each kana is its key on the JIS keyboard (Shift for
// the small kana, を and the punctuation), a voiced or semi-voiced kana two keys (the kana, then
// ゛ or ゜). The key is judged by its place, never by the character the desktop made of it.
class KanaMachine
{
public:
    // One kana of the reading with the keys that type it.
    struct GuideItem
    {
        QChar kana;
        QList<KeyStroke> strokes;
    };

    // None when the reading holds a character no key types in kana (a digit, ヵ, a kanji).
    static std::optional<KanaMachine> build(QStringView reading);

    KeyJudgement press(KeyStroke stroke);

    bool finished() const;
    std::optional<KeyStroke> nextStroke() const;
    const QList<GuideItem>& guide() const { return m_guide; }
    int kanaDone() const { return m_kanaDone; }
    // Keys pressed so far, as strokes of the whole reading (guide()'s strokes in order).
    int strokesDone() const { return m_strokesDone; }
    // The reading's done part, then the legend of a half-typed voiced kana's first key.
    QString typed() const;
    QStringView reading() const { return m_reading; }
    void reset();

private:
    QString m_reading;
    QList<GuideItem> m_guide;
    int m_kanaDone = 0;
    int m_strokeInKana = 0;
    int m_strokesDone = 0;
};
