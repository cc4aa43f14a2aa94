#include "Bench.h"
#include "BenchServices.h"
#include "RepaintedArea.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "japanese/JapaneseEngine.h"
#include "japanese/JapaneseSetup.h"
#include "japanese/JisKeys.h"
#include "japanese/Tmain3.h"
#include "practice/KeyboardModel.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

// One judged key in the real Japanese practice window, offscreen, in both input ways: the key
// press with its scan code through the window's key preview, the judge, the guide and typed-part
// labels, the keyboard copies and the repaint of what they changed; as tmain_key does for the
// position drill, with the pixels each key repainted. The sentences list, whose guides are the longest.
namespace {

constexpr int kWarmUpKeys = 200;
constexpr int kMeasuredKeys = 4000;

// The X11 key code of each key, found from the judge's own reading of them.
std::array<uint32_t, JisKeys::kSpaceKey + 1> scanCodes()
{
    std::array<uint32_t, JisKeys::kSpaceKey + 1> codes{};
    for (uint32_t code = 8; code < 256; ++code) {
        if (const std::optional<int> key = JisKeys::keyOfScanCode(code))
            codes[size_t(*key)] = code;
    }
    return codes;
}

void pressKey(QWidget& window, KeyStroke stroke, uint32_t scanCode)
{
    const std::optional<QChar> cap = KeyboardModel::KeyCharacter(stroke.key);
    const QString text = stroke.key == JisKeys::kSpaceKey
                             ? QStringLiteral(" ")
                             : QString(KeyboardModel::AsciiLower(cap.value_or(u'_')));
    const Qt::KeyboardModifiers modifiers = stroke.shift ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, 0, modifiers, scanCode, 0, 0, text);
    QKeyEvent release(QEvent::KeyRelease, 0, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(&window, &press);
    QApplication::sendEvent(&window, &release);
}

void measure(int inputWay)
{
    const char* name = inputWay == 0 ? "tmain3_romaji_key" : "tmain3_kana_key";
    BenchPractice practice(true);
    AppState& state = practice.state;
    JapaneseSetup setup(state, practice.services.boxes);
    if (setup.Start(QStringLiteral("短い文"), inputWay, QStringLiteral("無制限")) !=
        JapaneseSetupOutcome::Confirmed) {
        std::printf("%s: the sentences list could not be read from %s\n", name, qPrintable(state.AppDir));
        return;
    }

    Tmain3 window(practice.services);
    showOnScreen(window);

    const std::array<uint32_t, JisKeys::kSpaceKey + 1> codes = scanCodes();
    std::vector<double> microseconds;
    microseconds.reserve(kMeasuredKeys);
    std::vector<double> repainted;
    repainted.reserve(kMeasuredKeys);
    RepaintedArea area(window);
    QElapsedTimer timer;
    for (int key = 0; key < kWarmUpKeys + kMeasuredKeys; ++key) {
        // Three hits to one miss, about as a learner types; Shift+1 types nothing either way asks.
        const std::optional<KeyStroke> next = window.engine().nextStroke();
        const KeyStroke stroke = key % 4 == 3 || !next ? KeyStroke{1, true} : *next;
        area.reset();
        timer.start();
        pressKey(window, stroke, codes[size_t(stroke.key)]);
        QApplication::processEvents(); // the repaint of the changed boxes and labels
        const double elapsed = double(timer.nsecsElapsed()) / 1000.0;
        if (key >= kWarmUpKeys) {
            microseconds.push_back(elapsed);
            repainted.push_back(area.pixels());
        }
    }
    std::printf("%s: %d keys, %d hits, %d misses\n", name, kMeasuredKeys + kWarmUpKeys, int(state.HitCount),
                int(state.MissCount));

    char line[192];
    std::snprintf(line, sizeof line, "bench %s p50_us=%.1f p90_us=%.1f p99_us=%.1f p50_px=%.0f p90_px=%.0f",
                  name, percentile(microseconds, 0.50), percentile(microseconds, 0.90),
                  percentile(microseconds, 0.99), percentile(repainted, 0.50), percentile(repainted, 0.90));
    addSummaryLine(line);
}

} // namespace

void runTmain3Bench()
{
    const BenchApplication application;
    measure(0);
    measure(1);
}
