#pragma once

#include <QChar>

#include <cstdint>

struct AppState;
class KeyboardDisplay;
class PositionView;
class RandomSource;

// The position drill: random single keys of the chosen row group (FirstKey..LastKey), each typed
// character judged at once. The practice window calls it only while its run is live: the window
// hands over any timer tick that is already due before the key, and once the clock has ended the
// run it passes no more keys, so the engine never has to ask whether the run is still going.
class PositionEngine
{
public:
    PositionEngine(AppState& state, PositionView& view, KeyboardDisplay& display, RandomSource& random);

    void StartPositionRun();
    void JudgePositionKey(QChar typed);
    int16_t DrawPositionTarget();

    // Character TargetKey of KeyLayout, for the window's repaint; a null character when there is
    // none (before the first run).
    QChar targetCharacter() const;

private:
    void showTarget();

    AppState& m_state;
    PositionView& m_view;
    KeyboardDisplay& m_display;
    RandomSource& m_random;
};
