/*
 * Draws uniform indices from one engine, whose sequence seedFromClock restarts from the current
 * time.
 */
#include "practice/RandomSource.h"

#include <chrono>

void ClockSeededRandom::seedFromClock()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // The cast drops the high bits, so they go in as a second value.
    std::seed_seq seed{static_cast<unsigned>(ticks), static_cast<unsigned>(ticks >> 32)};
    m_engine.seed(seed);
}

int ClockSeededRandom::drawIndex(int first, int last)
{
    std::uniform_int_distribution<int> distribution(first, last);
    return distribution(m_engine);
}
