#include "practice/PracticeWindow.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/BusyCursor.h"
#include "app/Navigator.h"
#include "app/SpeechOutput.h"
#include "look/WindowLook.h"
#include "practice/KeyCue.h"
#include "practice/KeyboardModel.h"
#include "practice/MonotonicClock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <limits>

PracticeWindowLayout wordWindowLayout(const QString& objectName, const QString& caption, Drill drill,
                                      int extra, bool kanaLegends)
{
    return PracticeWindowLayout{
        .objectName = objectName,
        .caption = caption,
        .outerSize = QSize(492, 340 + extra),
        .drill = drill,
        .keyOrigin = KeyboardPanel::kWordKeys + QPoint(0, extra),
        .fingerOrigin = KeyboardPanel::kWordFingers + QPoint(0, extra),
        .label11 = QRect(0, 8, 81, 17),
        .label12 = QRect(80, 8, 257, 17),
        .label9 = QRect(0, 24, 81, 17),
        .label7 = QRect(80, 24, 129, 17),
        .label10 = QRect(0, 40, 81, 17),
        .label8 = QRect(80, 40, 129, 17),
        .label6 = QRect(48, 8, 73, 17),
        .label2 = QRect(344, 16, 57, 17),
        .label4 = QRect(408, 16, 81, 17),
        .label3 = QRect(344, 32, 57, 17),
        .label5 = QRect(408, 32, 81, 17),
        .command1 = QRect(424, 304 + extra, 49, 25),
        .kanaLegends = kanaLegends,
    };
}

PracticeWindow::PracticeWindow(AppServices& services, const PracticeWindowLayout& layout, QWidget* parent)
    : QWidget(parent), m_services(services), m_boxes(services), m_drill(layout.drill),
      m_timer1(new QTimer(this)), m_clock(layout.drill, services.state, services.settings, m_boxes, *this,
                                          services.clock, &services.history),
      m_assets(services.state.AppDir),
      m_panel(*this, layout.keyOrigin, layout.fingerOrigin, m_assets, layout.kanaLegends),
      m_display(m_panel, services.state.FingerNo)
{
    m_display.setRoKeyIsAKey(layout.kanaLegends);
    setObjectName(layout.objectName);
    // The run's end closes the window and a fresh one is made for the next run.
    setAttribute(Qt::WA_DeleteOnClose);
    WindowLook::setUpWindow(*this, layout.caption, layout.outerSize, Qt::black,
                            WindowLook::Frame::FixedNoControlBox);
    setWindowIcon(m_assets.windowIcon());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);

    addLabel(QStringLiteral("Label11"), layout.label11, QStringLiteral("使用者:"));
    m_label12 = addLabel(QStringLiteral("Label12"), layout.label12);
    addLabel(QStringLiteral("Label9"), layout.label9, QStringLiteral("総打数:"));
    m_label7 = addLabel(QStringLiteral("Label7"), layout.label7);
    addLabel(QStringLiteral("Label10"), layout.label10, QStringLiteral("総使用数:"));
    m_label8 = addLabel(QStringLiteral("Label8"), layout.label8);
    addLabel(QStringLiteral("Label6"), layout.label6);
    QLabel* hitCaption = addLabel(QStringLiteral("Label2"), layout.label2, QStringLiteral("Hit  =>"));
    m_label4 = addLabel(QStringLiteral("Label4"), layout.label4);
    QLabel* missCaption = addLabel(QStringLiteral("Label3"), layout.label3, QStringLiteral("Miss =>"));
    m_label5 = addLabel(QStringLiteral("Label5"), layout.label5);
    setTextColour(*hitCaption, QColor(0x00, 0xFF, 0x00));
    setTextColour(*missCaption, QColor(0xFF, 0x00, 0x00));

    m_command1 = WindowLook::place<QPushButton>(this, QStringLiteral("Command1"), layout.command1);
    m_command1->setText(QStringLiteral("EXIT"));
    // The desktop's button on the window colour, not the window's black.
    m_command1->setPalette(QApplication::palette(m_command1));
    WindowLook::useWindowColour(*m_command1);
    // EXIT never takes the focus: Enter and the space bar are characters of the drill and are
    // judged like any other key; only a click or Escape presses EXIT.
    m_command1->setFocusPolicy(Qt::NoFocus);
    connect(m_command1, &QPushButton::clicked, this, [this] { m_clock.ExitRun(); });

    // Named by what they count, with the count: the captions beside them are not linked to them.
    m_label4->setAccessibleName(QStringLiteral("ヒット"));
    m_label5->setAccessibleName(QStringLiteral("ミス"));
    m_label12->setAccessibleName(QStringLiteral("使用者"));
    m_label7->setAccessibleName(QStringLiteral("総打数"));
    m_label8->setAccessibleName(QStringLiteral("総使用数"));
    m_command1->setAccessibleName(QStringLiteral("練習を終える (EXIT)"));

    m_nextKey = WindowLook::place<QLabel>(this, QStringLiteral("NextKey"), QRect(0, 0, 1, 1));
    m_nextKey->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nextKey->setFocusPolicy(Qt::StrongFocus);
    m_nextKey->setAccessibleDescription(QStringLiteral("次に押すキー"));

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setTimerType(Qt::PreciseTimer);
    connect(m_timer1, &QTimer::timeout, this, &PracticeWindow::onTimer1);

    // Every key press of the program passes here first, so the run sees each character whichever
    // of its controls has the focus.
    qApp->installEventFilter(this);
}

PracticeWindow::~PracticeWindow()
{
    qApp->removeEventFilter(this);
}

QLabel* PracticeWindow::addLabel(const QString& name, const QRect& place, const QString& text)
{
    auto* label = WindowLook::place<QLabel>(this, name, place);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void PracticeWindow::setTextColour(QLabel& label, const QColor& colour)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

AppState& PracticeWindow::state() const
{
    return m_services.state;
}

void PracticeWindow::load()
{
    // A Japanese desktop usually runs an input method, which would take the drill's keys for
    // composing text and hand the window nothing. The practice window wants the raw characters.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_InputMethodEnabled, false);
        child->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    }

    WindowLook::fitClientToChildren(*this);
    WindowLook::centreOnScreen(*this);
    AppState& s = state();
    if (s.TotalUses < std::numeric_limits<int32_t>::max())
        ++s.TotalUses;
    {
        BusyScope busy(m_services.busy);
        m_clock.LoadBestRecords();
    }
    startRun();
    cueNextKey(false, QString());
    m_nextKey->setFocus();
    if (s.TimeMode != TimeModeValue::Unlimited) {
        m_schedule.start(nowMs());
        armTimer();
    }
}

int64_t PracticeWindow::nowMs() const
{
    return m_services.monotonic.nowMs();
}

void PracticeWindow::armTimer()
{
    if (m_schedule.isRunning())
        m_timer1->start(static_cast<int>(m_schedule.msUntilNextTick(nowMs())));
}

void PracticeWindow::deliverDueTicks()
{
    const int64_t now = nowMs();
    // The clock stops the schedule when it ends the run, so no tick follows the end.
    while (!m_clock.hasEnded() && m_schedule.takeDueTick(now))
        m_clock.ClockTick();
}

void PracticeWindow::onTimer1()
{
    deliverDueTicks();
    armTimer();
}

void PracticeWindow::stopTimer()
{
    m_schedule.stop();
    m_timer1->stop();
}

void PracticeWindow::closeRun()
{
    stopTimer();
    m_closingForRunEnd = true;
    // Deleted later, from the event loop: the handler that ended the run still returns through
    // this window.
    close();
    m_services.navigator.show(profileOf(m_drill).setupWindow);
}

void PracticeWindow::pressExit()
{
    if (!m_clock.hasEnded())
        m_command1->click();
}

void PracticeWindow::typed(const QString& text)
{
    for (const QChar character : text) {
        // A second that is already up counts before the key, and may end the run.
        deliverDueTicks();
        if (m_clock.hasEnded())
            return;
        // Escape is EXIT however it comes, also as the text of an event that carries several keys
        // typed in quick succession; it is never a key of the drill.
        if (character == QChar(0x1B)) {
            pressExit();
            return;
        }
        // The yen key is byte 0x5C of the Japanese code page, the backslash of the layout; some
        // keyboard layouts deliver it as the yen sign.
        const QChar key = character == QChar(0x00A5) ? QChar(u'\\') : character;
        const int16_t missesBefore = state().MissCount;
        // The key's time is the press's, read after the ticks so a run's end is not timed.
        state().RunKeys.pressedAtMs = nowMs();
        judgeKey(key);
        if (!m_clock.hasEnded())
            cueNextKey(state().MissCount != missesBefore, pressedKeyName(key));
    }
}

QString PracticeWindow::nextKeyCue() const
{
    const KeyboardTarget target = keyboardTarget();
    return KeyCue::next(KeyCue::keyName(target.character),
                        KeyboardModel::FingerOfCharacter(target.character));
}

QString PracticeWindow::pressedKeyName(QChar typed) const
{
    return KeyCue::keyName(typed);
}

void PracticeWindow::cueNextKey(bool missed, const QString& pressed)
{
    const QString next = nextKeyCue();
    const QString cue = missed ? KeyCue::miss(pressed, next) : next;
    // A second miss of the same key says the same again: the name is changed twice so that a
    // screen reader hears a change.
    if (m_nextKey->accessibleName() == cue)
        m_nextKey->setAccessibleName(QString());
    m_nextKey->setAccessibleName(cue);
    speak(cue);
}

void PracticeWindow::speak(const QString& text)
{
    if (state().SpeakGuide && m_services.speech)
        m_services.speech->say(text);
}

BoxAnswer PracticeWindow::SpokenBoxes::show(const MessageBoxRequest& request)
{
    if (m_services.state.SpeakGuide && m_services.speech)
        m_services.speech->say(request.title + QStringLiteral("。") + request.text);
    return m_services.boxes.show(request);
}

bool PracticeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The Escape key also by its X key symbol: an event that an input method hands on after a
    // quick run of keys may lose the key code and keep only the symbol.
    constexpr quint32 kEscapeKeySymbol = 0xFF1B;
    if (key->key() == Qt::Key_Escape || key->nativeVirtualKey() == kEscapeKeySymbol) {
        pressExit();
    } else {
        m_keyPress = {key->nativeScanCode(), key->modifiers().testFlag(Qt::ShiftModifier)};
        typed(key->text());
    }
    // Keys that type nothing (arrows, Shift) are not the drill's; no control gets any key.
    return true;
}

bool PracticeWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        m_display.ResetKeyboard();
        m_keyboardNeedsRepaint = true;
        // The first activation is followed by a repaint that lights the target; a later one leaves
        // the keyboard unlit until the next repaint or key.
        if (!m_activatedBefore)
            update();
        m_activatedBefore = true;
    }
    return QWidget::event(event);
}

void PracticeWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Outside an activation the boxes already show the target lit, just as a repaint would draw
    // them; redrawing them then would only make the boxes ask for another paint.
    if (m_keyboardNeedsRepaint) {
        m_keyboardNeedsRepaint = false;
        const KeyboardTarget target = keyboardTarget();
        m_display.RepaintKeyboard(target.keyIndex, target.character);
    }
}

void PracticeWindow::closeEvent(QCloseEvent* event)
{
    if (m_closingForRunEnd) {
        event->accept();
        return;
    }
    // The window has no close button; a close asked for in another way (Alt+F4) is taken as
    // EXIT, which ends the run and closes the window itself. Queued, because a close cannot be
    // started from inside this one.
    event->ignore();
    QMetaObject::invokeMethod(this, &PracticeWindow::pressExit, Qt::QueuedConnection);
}

void PracticeWindow::setUserText(const QString& name)
{
    m_label12->setText(name);
}

void PracticeWindow::setTotalHitsText(int32_t totalHits)
{
    m_label7->setText(QString::number(totalHits));
}

void PracticeWindow::setTotalUsesText(int32_t totalUses)
{
    m_label8->setText(QString::number(totalUses));
}

void PracticeWindow::setHitsText(int16_t hits)
{
    m_label4->setText(QString::number(hits));
    m_label4->setAccessibleName(QStringLiteral("ヒット %1").arg(hits));
}

void PracticeWindow::setMissesText(int16_t misses)
{
    m_label5->setText(QString::number(misses));
    m_label5->setAccessibleName(QStringLiteral("ミス %1").arg(misses));
}

void PracticeWindow::soundBeep()
{
    QApplication::beep();
}
