#pragma once

#include <cstdint>

// The one-second ticks of a timed run on a monotonic millisecond clock. The practice window asks
// it which ticks are due both when its timer fires and before it judges a key, so a tick that is
// already due is always handled before the key, without pumping window events.
class TickSchedule
{
public:
    static constexpr int64_t kIntervalMs = 1000;

    void start(int64_t nowMs);
    void stop() { m_running = false; }
    bool isRunning() const { return m_running; }

    // Takes the next tick if it is due at nowMs; call repeatedly to catch up on several.
    bool takeDueTick(int64_t nowMs);
    // Milliseconds until the next tick is due (0 when one is due already).
    int64_t msUntilNextTick(int64_t nowMs) const;

private:
    bool m_running = false;
    int64_t m_nextDueMs = 0;
};
