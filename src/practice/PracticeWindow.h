#pragma once

#include "app/MessageBoxes.h"
#include "look/AssetImages.h"
#include "practice/DrillProfile.h"
#include "practice/KeyboardPanel.h"
#include "practice/KeyboardDisplay.h"
#include "practice/PracticeClock.h"
#include "practice/PracticeView.h"
#include "practice/TickSchedule.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

struct AppServices;
class QColor;
class QLabel;
class QPushButton;
class QTimer;

// Where one practice window puts the controls that every practice window has, in client-area
// pixels; read only while the window is made.
struct PracticeWindowLayout
{
    QString objectName; // the window's class name, also its objectName
    QString caption;
    QSize outerSize;
    Drill drill;
    QPoint keyOrigin;         // key box 0 (X0, Y0)
    QPoint fingerOrigin;      // finger boxes (FX0, FY0)
    QRect label11;            // "使用者:"
    QRect label12;            // the user's name
    QRect label9;             // "総打数:"
    QRect label7;             // lifetime hits
    QRect label10;            // "総使用数:"
    QRect label8;             // lifetime runs
    QRect label6;             // transparent and empty
    QRect label2;             // "Hit  =>"
    QRect label4;             // hits of this run
    QRect label3;             // "Miss =>"
    QRect label5;             // misses of this run
    QRect command1;           // "EXIT"
    bool kanaLegends = false; // the keyboard picture shows the JIS kana legends
};

// The word drill window's layout, which the Japanese and weak-key drill windows share with `extra`
// pixels more above the keyboard for their further lines.
PracticeWindowLayout wordWindowLayout(const QString& objectName, const QString& caption, Drill drill,
                                      int extra = 0, bool kanaLegends = false);

// What the keyboard picture lights when the window is redrawn.
struct KeyboardTarget
{
    int keyIndex = 0;
    QChar character;
};

// The window of one practice run, as both drills have it: the user and totals, the run's hits and
// misses, the keyboard picture, EXIT and the one-second clock. A derived window adds its own
// target labels and binds its engine through three hooks; its constructor ends with load().
//
// One typed character goes: key press (seen by the window first, whichever control holds the
// focus) -> every clock tick that is already due -> dropped if that ended the run, otherwise
// judgeKey -> the engine -> view requests and keyboard display.
class PracticeWindow : public QWidget, public RunHost
{
    Q_OBJECT

public:
    ~PracticeWindow() override;

    // The clock calls these at the end of the run.
    void stopTimer() override;
    void closeRun() override;

    // The Timer1 handler: hands every tick that is due by now to the clock, then waits for the
    // next one. Public so tests can drive it with their own monotonic clock.
    void onTimer1();

    bool isTimerRunning() const { return m_schedule.isRunning(); }
    // The keyboard picture's boxes, for tests that look at their pixels.
    const KeyboardPanel& keyboardPanel() const { return m_panel; }

protected:
    PracticeWindow(AppServices& services, const PracticeWindowLayout& layout, QWidget* parent);

    // The engine starts the run: counters, first target, labels.
    virtual void startRun() = 0;
    // One typed character, while the run is live.
    virtual void judgeKey(QChar typed) = 0;
    // The key and finger to light when the keyboard is redrawn.
    virtual KeyboardTarget keyboardTarget() const = 0;
    // What the next-key object says of the next key; by default the key and finger lit.
    virtual QString nextKeyCue() const;
    // The key just judged, as it is said; by default the character typed.
    virtual QString pressedKeyName(QChar typed) const;

    // The start of the run; the last step of the derived constructor, once the engine exists.
    void load();

    // A white label on the window's black, in the system font unless the caller changes it.
    QLabel* addLabel(const QString& name, const QRect& place, const QString& text = {});
    // A label's text in another colour than the window's white.
    static void setTextColour(QLabel& label, const QColor& colour);

    AppState& state() const;
    KeyboardDisplay& keyboard() { return m_display; }

    // The key press whose characters are being judged: its native scan code (0 when the desktop
    // gives none) and whether Shift was held, for a drill that judges keys by their place.
    struct KeyPress
    {
        uint32_t scanCode = 0;
        bool shift = false;
    };
    const KeyPress& currentKeyPress() const { return m_keyPress; }

    // The view requests both engines share.
    void setUserText(const QString& name);
    void setTotalHitsText(int32_t totalHits);
    void setTotalUsesText(int32_t totalUses);
    void setHitsText(int16_t hits);
    void setMissesText(int16_t misses);
    static void soundBeep();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Hands the result boxes of the run on, and says their text first when the program speaks.
    class SpokenBoxes final : public MessageBoxes
    {
    public:
        SpokenBoxes(AppServices& services) : m_services(services) {}
        BoxAnswer show(const MessageBoxRequest& request) override;

    private:
        AppServices& m_services;
    };

    void typed(const QString& text);
    // The next-key object's name after a key (or at the start): the next key, or the miss.
    void cueNextKey(bool missed, const QString& pressed);
    void speak(const QString& text);
    void deliverDueTicks();
    void armTimer();
    int64_t nowMs() const;
    void pressExit();

    AppServices& m_services;
    SpokenBoxes m_boxes;
    const Drill m_drill;
    TickSchedule m_schedule;
    QTimer* m_timer1 = nullptr;
    PracticeClock m_clock;
    // The image sources are this window's own, read once when it is made.
    AssetImages m_assets;
    KeyboardPanel m_panel;
    KeyboardDisplay m_display;

    QLabel* m_label12 = nullptr;
    QLabel* m_label7 = nullptr;
    QLabel* m_label8 = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_label5 = nullptr;
    QPushButton* m_command1 = nullptr;
    // The one control that holds the focus during the run: a screen reader speaks its name, which
    // is the next key. It draws nothing and judges nothing (the window sees every key first).
    QLabel* m_nextKey = nullptr;

    KeyPress m_keyPress;
    bool m_activatedBefore = false;
    bool m_keyboardNeedsRepaint = true;
    bool m_closingForRunEnd = false;
};

// Binds the shared view requests of a drill's view interface to the shared labels.
template <class View> class PracticeWindowFor : public PracticeWindow, public View
{
public:
    void showUser(const QString& name) final { setUserText(name); }
    void showTotalHits(int32_t totalHits) final { setTotalHitsText(totalHits); }
    void showTotalUses(int32_t totalUses) final { setTotalUsesText(totalUses); }
    void showHits(int16_t hits) final { setHitsText(hits); }
    void showMisses(int16_t misses) final { setMissesText(misses); }
    void beep() final { soundBeep(); }

protected:
    using PracticeWindow::PracticeWindow;
};
