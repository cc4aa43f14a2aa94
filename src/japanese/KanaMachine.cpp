/*
 * Expands a reading into the key strokes that type it, then follows the typist through them one
 * stroke at a time. There is a single right stroke at each point, so judging is a comparison with
 * nextStroke.
 */
#include "japanese/KanaMachine.h"

std::optional<KanaMachine> KanaMachine::build(QStringView reading)
{
    if (reading.isEmpty())
        return std::nullopt;
    KanaMachine machine;
    machine.m_reading = reading.toString();
    machine.m_guide.reserve(reading.size());
    for (const QChar kana : reading) {
        const auto strokes = JisKeys::strokesOfKana(kana);
        if (!strokes)
            return std::nullopt;
        GuideItem item{kana, {strokes->first}};
        if (strokes->second)
            item.strokes.append(*strokes->second);
        machine.m_guide.append(item);
    }
    return machine;
}

KeyJudgement KanaMachine::press(KeyStroke stroke)
{
    const auto expected = nextStroke();
    // The space bar types the same blank with Shift.
    if (stroke.key == JisKeys::kSpaceKey)
        stroke.shift = false;
    if (!expected || stroke != *expected)
        return KeyJudgement::Miss;
    ++m_strokesDone;
    // For が the first hit leaves the kana open at stroke 1; the second reaches the size of 2,
    // returns to stroke 0 and moves to the next kana.
    if (++m_strokeInKana == m_guide[m_kanaDone].strokes.size()) {
        m_strokeInKana = 0;
        ++m_kanaDone;
    }
    return KeyJudgement::Hit;
}

bool KanaMachine::finished() const
{
    return m_kanaDone >= m_guide.size();
}

std::optional<KeyStroke> KanaMachine::nextStroke() const
{
    if (finished())
        return std::nullopt;
    return m_guide[m_kanaDone].strokes[m_strokeInKana];
}

QString KanaMachine::typed() const
{
    QString text = m_reading.left(m_kanaDone);
    // A finished reading has stroke 0, so this never indexes past the guide's end.
    if (m_strokeInKana > 0)
        if (const auto legend = JisKeys::kanaOf(m_guide[m_kanaDone].strokes.first()))
            text.append(*legend);
    return text;
}

void KanaMachine::reset()
{
    m_kanaDone = 0;
    m_strokeInKana = 0;
    m_strokesDone = 0;
}
