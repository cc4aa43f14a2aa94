#include "position/PositionEngine.h"

#include "app/AppState.h"
#include "practice/KeyboardDisplay.h"
#include "practice/KeyboardModel.h"
#include "practice/PracticeView.h"
#include "practice/RandomSource.h"

#include <QString>

#include <limits>

namespace {

// An unlimited run can pass the 16-bit counters' range; they stop at the top instead of wrapping.
template <typename Counter> void countOne(Counter& counter)
{
    if (counter < std::numeric_limits<Counter>::max())
        ++counter;
}

} // namespace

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
    m_random.seedFromClock();
    m_state.KeyLayout = KeyboardModel::KeyLayout.toString();
    m_state.HitCount = 0;
    m_state.MissCount = 0;
    m_state.Score = 0;
    m_state.FingerNo = 0;
    // The first target may repeat the last one of the run before.
    m_state.TargetKey = DrawPositionTarget();
    showTarget();
    m_state.PrevTargetKey = m_state.TargetKey;
    m_view.showHits(m_state.HitCount);
    m_view.showMisses(m_state.MissCount);
    m_view.showTotalHits(m_state.TotalHits);
    m_view.showTotalUses(m_state.TotalUses);
    m_view.showUser(m_state.CurrentUser);
}

void PositionEngine::JudgePositionKey(QChar typed)
{
    const QChar target = targetCharacter();
    if (target.isNull() || KeyboardModel::AsciiUpper(typed) != target) {
        countOne(m_state.MissCount);
        m_view.showMisses(m_state.MissCount);
        m_view.beep();
    } else {
        countOne(m_state.HitCount);
        countOne(m_state.TotalHits);
        m_view.showHits(m_state.HitCount);
        m_view.showTotalHits(m_state.TotalHits);
        m_display.ShowKeyNormal(m_state.TargetKey);
        m_display.ShowFingerNormal(target);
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
