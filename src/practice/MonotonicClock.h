#pragma once

#include <QElapsedTimer>

#include <cstdint>

// Milliseconds on a clock that never goes back, for the seconds of a timed run; tests move it by
// hand.
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    virtual int64_t nowMs() const = 0;
};

class SystemMonotonicClock final : public MonotonicClock
{
public:
    SystemMonotonicClock() { m_started.start(); }
    int64_t nowMs() const override { return m_started.elapsed(); }

private:
    QElapsedTimer m_started;
};
