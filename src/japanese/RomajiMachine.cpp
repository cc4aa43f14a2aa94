#include "japanese/RomajiMachine.h"

std::optional<RomajiMachine> RomajiMachine::build(QStringView, RomajiOptions)
{
    return std::nullopt;
}

KeyJudgement RomajiMachine::press(char)
{
    return KeyJudgement::Miss;
}

bool RomajiMachine::finished() const
{
    return false;
}

QString RomajiMachine::guide() const
{
    return m_typed;
}

char RomajiMachine::nextKey() const
{
    return '\0';
}

int RomajiMachine::kanaDone() const
{
    return 0;
}

void RomajiMachine::reset()
{
    m_state = 0;
    m_typed.clear();
}
