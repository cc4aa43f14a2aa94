#pragma once

#include <random>

// Draws for the drills. Every index of the range is equally likely and a draw outside it cannot
// happen (no floating-point [0, 1) draw that could come out as 1.0).
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    // Uniform over first..last, both included; first <= last.
    virtual int drawIndex(int first, int last) = 0;
};

class ClockSeededRandom final : public RandomSource
{
public:
    void seedFromClock() override;
    int drawIndex(int first, int last) override;

private:
    std::mt19937 m_engine;
};
