/*
 * Draws targets for the position drill and judges typed characters against them. Starting a run
 * draws the first target; after that a miss keeps the target and a hit draws a new one. The target
 * is kept in the state as a 1-based key index, from which its character and the key and finger to
 * light are found.
 */
#include "position/PositionEngine.h"

#include "app/AppState.h"
#include "practice/KeyboardDisplay.h"
#include "practice/KeyboardModel.h"
#include "practice/PracticeView.h"
#include "practice/RandomSource.h"
#include "practice/RunCounters.h"

#include <QString>

PositionEngine::PositionEngine(AppState& state, PositionView& view, KeyboardDisplay& display,
                               RandomSource& random)
    : m_state(state), m_view(view), m_display(display), m_random(random)
{}

int16_t PositionEngine::DrawPositionTarget()
{
    return int16_t(m_random.drawIndex(m_state.FirstKey, m_state.LastKey));
}

QChar PositionEngine::targetCharacter() const
{
    const int position = m_state.TargetKey - 1;
    if (position < 0 || position >= m_state.KeyLayout.size())
        return QChar();
    return m_state.KeyLayout[position];
}

void PositionEngine::showTarget()
{
    const QChar character = targetCharacter();
    m_view.showTargetCharacter(character.isNull() ? QString() : QString(character));
}

void PositionEngine::StartPositionRun()
{
    RunCounters::startRun(m_state, m_random);
    // The first target may repeat the last one of the run before.
    m_state.TargetKey = DrawPositionTarget();
    showTarget();
    m_state.PrevTargetKey = m_state.TargetKey;
    RunCounters::showAll(m_view, m_state);
}

void PositionEngine::JudgePositionKey(QChar typed)
{
    const QChar target = targetCharacter();
    // The layout holds upper-case letters, so a typed "q" is raised to "Q" before comparing;
    // without a target character every key is a miss.
    const bool missed = target.isNull() || KeyboardModel::AsciiUpper(typed) != target;
    // Counted before a hit replaces TargetKey, so the result belongs to the key that was asked
    // for.
    m_state.RunKeys.count(m_state.TargetKey, missed);
    if (missed) {
        RunCounters::countMiss(m_state, m_view);
    } else {
        RunCounters::countHit(m_state, m_view);
        // The old key and finger go back to normal while TargetKey still names them.
        m_display.ShowKeyNormal(m_state.TargetKey);
        m_display.ShowFingerNormal(target);
        // With the range 26..37 and key 30 just typed, another 30 is drawn again until a different
        // index comes.
        int16_t next = DrawPositionTarget();
        // A group of one key could never give another one.
        while (next == m_state.PrevTargetKey && m_state.FirstKey < m_state.LastKey)
            next = DrawPositionTarget();
        m_state.TargetKey = next;
        m_state.PrevTargetKey = next;
    }
    showTarget();
    m_display.ShowKeyLit(m_state.TargetKey);
    m_display.ShowFingerLit(targetCharacter());
}
