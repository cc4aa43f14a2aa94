#include "Bench.h"
#include "BenchServices.h"
#include "RepaintedArea.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/BusyCursor.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "history/HistoryStore.h"
#include "position/Tmain.h"
#include "look/AssetImages.h"
#include "practice/DateTimeSource.h"
#include "practice/MonotonicClock.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// One judged key in the real position practice window, offscreen: the key press through the
// window's key preview, the engine, the label updates, the keyboard copies and the repaint of what
// they changed. Typing runs at up to about ten keys a second; a key must cost well under a
// millisecond (p99) so that a burst never lags. Beside the times, the pixels the key repainted
// (p50_px, p90_px): the window's damage, as the desktop would redraw it.
namespace {

constexpr int kWarmUpKeys = 200;
constexpr int kMeasuredKeys = 4000;

// The character the window asks for, as typed.
QChar shownTarget(const QWidget& window)
{
    const QString shown = window.findChild<QLabel*>(QStringLiteral("Label1"))->text();
    return shown == QString(QChar(0x00A5)) ? QLatin1Char('\\') : shown.at(0);
}

void typeKey(QWidget& window, QChar character)
{
    const QString text(character);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&window, &press);
    QApplication::sendEvent(&window, &release);
}

} // namespace

void runTmainBench()
{
    const BenchApplication application;

    BenchPractice practice(false);
    AppState& state = practice.state;
    state.FirstKey = 1; // all rows
    state.LastKey = 47;
    state.TimeMode = TimeModeValue::Unlimited; // no clock to end the run
    if (!AssetImages(state.AppDir).isComplete())
        std::printf("tmain_key: pictures missing in %s, the copies draw nothing\n", qPrintable(state.AppDir));

    Tmain window(practice.services);
    showOnScreen(window);

    std::vector<double> microseconds;
    microseconds.reserve(kMeasuredKeys);
    std::vector<double> repainted;
    repainted.reserve(kMeasuredKeys);
    RepaintedArea area(window);
    QElapsedTimer timer;
    for (int key = 0; key < kWarmUpKeys + kMeasuredKeys; ++key) {
        // Three hits to one miss, about as a learner types.
        const QChar typed = key % 4 == 3 ? QLatin1Char('!') : shownTarget(window);
        area.reset();
        timer.start();
        typeKey(window, typed);
        QApplication::processEvents(); // the repaint of the changed boxes and labels
        const double elapsed = double(timer.nsecsElapsed()) / 1000.0;
        if (key >= kWarmUpKeys) {
            microseconds.push_back(elapsed);
            repainted.push_back(area.pixels());
        }
    }
    std::printf("tmain_key: %d keys, %d hits, %d misses\n", kMeasuredKeys + kWarmUpKeys, int(state.HitCount),
                int(state.MissCount));

    char line[192];
    std::snprintf(line, sizeof line,
                  "bench tmain_key p50_us=%.1f p90_us=%.1f p99_us=%.1f p50_px=%.0f p90_px=%.0f",
                  percentile(microseconds, 0.50), percentile(microseconds, 0.90),
                  percentile(microseconds, 0.99), percentile(repainted, 0.50), percentile(repainted, 0.90));
    addSummaryLine(line);
}
