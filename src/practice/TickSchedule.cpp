/*
 * Keeps the time at which the next tick is due.
 */
#include "practice/TickSchedule.h"

#include <algorithm>

void TickSchedule::start(int64_t nowMs)
{
    m_running = true;
    m_nextDueMs = nowMs + kIntervalMs;
}

bool TickSchedule::takeDueTick(int64_t nowMs)
{
    if (!m_running || nowMs < m_nextDueMs)
        return false;
    // Counts on from the due time, not from nowMs, so lateness never adds up: started at 0 and
    // asked at 2500, it yields two ticks, then false.
    m_nextDueMs += kIntervalMs;
    return true;
}

int64_t TickSchedule::msUntilNextTick(int64_t nowMs) const
{
    return std::max<int64_t>(0, m_nextDueMs - nowMs);
}
