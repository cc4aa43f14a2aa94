/*
 * Shows one weak-key drill run and passes the learner's keystrokes to its engine. The constructor
 * builds the labels and a hidden frame per key box, then hands the engine this window as its view,
 * with the learner's model and the items of the chosen course. From there startRun and judgeKey
 * lead into the engine, and the show methods put texts and focus frames on the window. The course
 * is read from the shared state, so it must be set before the window is constructed.
 */
#include "coach/Tmain4.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/BusyCursor.h"
#include "look/JapaneseFont.h"
#include "japanese/JisKeys.h"

#include <QLabel>
#include <QPainter>

namespace {

// The Japanese drill's window with one more line above the keyboard.
constexpr int kExtra = 88;

// An orange frame over a key box, letting the box show through.
class KeyMark final : public QWidget
{
public:
    KeyMark(QWidget& window, const QRect& box) : QWidget(&window)
    {
        // The frame lies over the key box, so mouse events have to pass through it to what is
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(box);
        // Hidden explicitly, so that no key counts as marked until showFocus asks for it;
        // markedKeys reads this same flag.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(QColor(0xFF, 0x80, 0x00), 3));
        painter.setBrush(Qt::NoBrush);
        // The inset keeps the 3 pixel pen inside the widget. At a width of 30 the outline runs
        // from x = 1 to x = 28, and the pen covers one pixel more on each side, 0 to 29.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

// Course 3 takes whole words; the others go by family. Course 0 maps to Keys, for which itemsOf
// gives no items, as that course asks single keys.
CoachSession::Items itemsFor(AppServices& services)
{
    const AppState& state = services.state;
    return state.CourseNo == kCoachWordsCourse
               ? CoachSession::wordsOf(state)
               : CoachSession::itemsOf(state, familyOfCoachCourse(state.CourseNo));
}

// The words course maps to the Keys family too, so words and single keys build on the same
// history. The busy scope lasts until the model is returned.
WeaknessModel modelFor(AppServices& services)
{
    const AppState& state = services.state;
    BusyScope busy(services.busy);
    return CoachSession::modelOf(services.history, state.CurrentUser, familyOfCoachCourse(state.CourseNo));
}

} // namespace

Tmain4::Tmain4(AppServices& services, QWidget* parent)
    : PracticeWindowFor<CoachView>(services,
                                   wordWindowLayout(QStringLiteral("Tmain4"), QStringLiteral("苦手克服練習"),
                                                    Drill::Coach, kExtra, services.state.CourseNo == 2),
                                   parent)
{
    m_written = addLabel(QStringLiteral("Label1"), QRect(8, 56, 473, 33));
    m_reading = addLabel(QStringLiteral("Label14"), QRect(8, 88, 473, 25));
    m_guide = addLabel(QStringLiteral("Label15"), QRect(8, 120, 473, 25));
    m_typed = addLabel(QStringLiteral("Label13"), QRect(8, 144, 473, 25));
    m_focus = addLabel(QStringLiteral("Label16"), QRect(8, 168, 473, 21));
    m_hint = addLabel(QStringLiteral("Label17"), QRect(8, 189, 473, 17));
    m_written->setFont(QFont(JapaneseFont::kGothic, 18));
    m_reading->setFont(QFont(JapaneseFont::kGothic, 12));
    QFont gothic(JapaneseFont::kGothic, 12);
    gothic.setStyleHint(QFont::TypeWriter);
    for (QLabel* line : {m_guide, m_typed})
        line->setFont(gothic);
    m_focus->setFont(QFont(JapaneseFont::kGothic, 11));
    for (QLabel* line : {m_written, m_reading, m_guide, m_typed, m_focus})
        line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColour(*m_reading, QColor(0xFF, 0xFF, 0x00));
    setTextColour(*m_typed, QColor(0x00, 0xFF, 0x00));
    setTextColour(*m_focus, QColor(0xFF, 0xA0, 0x40));
    // A box without a widget still gets a mark, with an empty rectangle, so that the mark of key k
    // stays at index k - 1. The window is the parent of the marks and deletes them.
    for (int box = 0; box < KeyboardPanel::kKeyBoxes; ++box) {
        QWidget* keyBox = keyboardPanel().keyBox(box);
        auto* mark = new KeyMark(*this, keyBox ? keyBox->geometry() : QRect());
        mark->setObjectName(QStringLiteral("KeyMark(%1)").arg(box));
        m_marks.push_back(mark);
    }
    // Built after the labels and marks, because the engine receives this window as its view and
    // the show methods use them without a null check.
    m_engine = std::make_unique<CoachEngine>(services.state, *this, keyboard(), m_random, modelFor(services),
                                             itemsFor(services));
    load();
}

// Members go in reverse order of declaration, so the engine is destroyed before the m_random it
// was given.
Tmain4::~Tmain4() = default;

void Tmain4::showItem(const QString& written, const QString& reading)
{
    m_written->setText(written);
    m_reading->setText(reading);
}

void Tmain4::showGuide(const QString& guide)
{
    m_guide->setText(guide);
}

void Tmain4::showTypedPart(const QString& typedPart)
{
    m_typed->setText(typedPart);
}

// The miss is shown by the counter, the beep and the keyboard; the guide is plain text here.
void Tmain4::showMiss() {}

void Tmain4::showHint(const QString& hint)
{
    m_hint->setText(hint);
}

// All frames are hidden first, so that keys which left the focus lose theirs. Keys outside 1 to
// the number of marks are ignored; key 48 uses index 47.
void Tmain4::showFocus(const QString& text, const std::vector<int>& keys)
{
    m_focus->setText(text);
    for (QWidget* mark : m_marks)
        mark->hide();
    for (const int key : keys) {
        if (key < 1 || key > int(m_marks.size()))
            continue;
        m_marks[size_t(key - 1)]->show();
        m_marks[size_t(key - 1)]->raise();
    }
}

std::vector<int> Tmain4::markedKeys() const
{
    std::vector<int> keys;
    // isHidden tells whether the mark itself was hidden, so the answer is right even while the
    // window is not on screen, where isVisible would be false for every mark.
    for (size_t box = 0; box < m_marks.size(); ++box)
        if (!m_marks[box]->isHidden())
            keys.push_back(int(box) + 1);
    return keys;
}

void Tmain4::startRun()
{
    m_engine->StartRun();
}

// かな is judged by the physical key, as a stroke made from the scan code and shift state of the
// current key press; the other courses need only the typed character.
void Tmain4::judgeKey(QChar typed)
{
    if (!m_engine->isKana()) {
        m_engine->JudgeKey(typed);
        return;
    }
    const KeyPress& press = currentKeyPress();
    m_engine->JudgeKanaKey(JisKeys::strokeOfKeyPress(press.scanCode, press.shift, typed));
}

KeyboardTarget Tmain4::keyboardTarget() const
{
    return {m_engine->targetKeyIndex(), m_engine->targetFingerCharacter()};
}
