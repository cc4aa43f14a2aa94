#include "japanese/KanaMachine.h"

std::optional<KanaMachine> KanaMachine::build(QStringView)
{
    return std::nullopt;
}

KeyJudgement KanaMachine::press(KeyStroke)
{
    return KeyJudgement::Miss;
}

bool KanaMachine::finished() const
{
    return m_kanaDone >= m_guide.size();
}

std::optional<KeyStroke> KanaMachine::nextStroke() const
{
    return std::nullopt;
}

QString KanaMachine::typed() const
{
    return {};
}

void KanaMachine::reset()
{
    m_kanaDone = 0;
    m_strokeInKana = 0;
    m_strokesDone = 0;
}
