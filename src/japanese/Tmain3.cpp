#include "japanese/Tmain3.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "japanese/GuideLines.h"
#include "japanese/JapaneseEngine.h"
#include "japanese/JisKeys.h"
#include "japanese/ShiftKeyBox.h"
#include "look/JapaneseFont.h"
#include "practice/KeyboardModel.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

// The word drill's window with two more lines of text above the keyboard.
constexpr int kExtra = 64;

// The largest size from points down to kSmallestPoints at which text fits the label's width on
// one line; at the smallest, the label wraps it.
void fitToLine(QLabel* label, const QString& text, int points)
{
    QFont font = label->font();
    for (;; --points) {
        font.setPointSize(points);
        if (points <= Tmain3::kSmallestPoints || QFontMetrics(font).horizontalAdvance(text) <= label->width())
            break;
    }
    const bool wrap = QFontMetrics(font).horizontalAdvance(text) > label->width();
    // Set only when they change: each set lays the label out again.
    if (font.pointSize() != label->font().pointSize())
        label->setFont(font);
    if (wrap != label->wordWrap())
        label->setWordWrap(wrap);
    label->setText(text);
}

} // namespace

Tmain3::Tmain3(AppServices& services, QWidget* parent)
    : PracticeWindowFor<JapaneseView>(services,
                                      wordWindowLayout(QStringLiteral("Tmain3"),
                                                       QStringLiteral("日本語入力練習"), Drill::Japanese,
                                                       kExtra, services.state.InputWay == 1),
                                      parent),
      m_engine(std::make_unique<JapaneseEngine>(services.state, *this, keyboard(), m_random))
{
    m_written = addLabel(QStringLiteral("Label1"), QRect(8, 56, 473, 33));
    m_reading = addLabel(QStringLiteral("Label14"), QRect(8, 88, 473, 25));
    m_written->setFont(QFont(JapaneseFont::kGothic, kWrittenPoints));
    m_reading->setFont(QFont(JapaneseFont::kGothic, kReadingPoints));
    for (QLabel* line : {m_written, m_reading})
        line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setTextColour(*m_reading, QColor(0xFF, 0xFF, 0x00));
    // The guide and the typed part under it, character for character: one fixed-pitch layout.
    QFont gothic(JapaneseFont::kGothic, 12);
    gothic.setStyleHint(QFont::TypeWriter);
    m_lines = new GuideLines(this, gothic, 24);
    m_lines->setObjectName(QStringLiteral("GuideLines"));
    m_lines->setGeometry(8, 120, 473, 48);
    m_hint = addLabel(QStringLiteral("Hint"), QRect(8, 168, 473, 16));
    QFont small = m_hint->font();
    small.setPixelSize(11);
    m_hint->setFont(small);
    m_hint->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Beside the bottom row, left of Z and right of the last key, as on the keyboard.
    const QPoint keys = KeyboardPanel::kWordKeys + QPoint(0, kExtra);
    const QRect z = KeyboardPanel::keyBoxGeometry(*KeyboardModel::KeyIndexOf(u'Z') - 1, keys);
    const QRect last = KeyboardPanel::keyBoxGeometry(KeyboardModel::kBlankKey - 1, keys);
    m_leftShift =
        new ShiftKeyBox(this, QStringLiteral("ShiftLeft"), QRect(keys.x(), z.y(), z.x() - keys.x() - 1, 33));
    m_rightShift =
        new ShiftKeyBox(this, QStringLiteral("ShiftRight"), QRect(last.right() + 3, z.y(), 56, 33));
    load();
}

Tmain3::~Tmain3() = default;

void Tmain3::showItem(const QString& written, const QString& reading)
{
    fitToLine(m_written, written, kWrittenPoints);
    fitToLine(m_reading, reading, kReadingPoints);
}

// The engine sends the guide and then the typed part; both are shown when the typed part comes.
void Tmain3::showGuide(const QString& guide)
{
    m_fullGuide = guide;
}

void Tmain3::showTypedPart(const QString& typedPart)
{
    // The typed part is the guide's own first characters, padded with blanks to its length.
    qsizetype done = typedPart.size();
    while (done > 0 && typedPart.at(done - 1) == u' ')
        --done;
    m_lines->setGuide(m_fullGuide, m_engine->isKana());
    m_lines->setTyped(int(qMin(done, m_fullGuide.size())));
}

void Tmain3::showMiss()
{
    m_lines->markMiss();
}

void Tmain3::showHint(const QString& hint)
{
    if (m_hint->text() != hint)
        m_hint->setText(hint);
}

void Tmain3::showShift()
{
    const std::optional<KeyStroke> next = m_engine->nextStroke();
    const bool shift = next && next->shift;
    // The other hand's Shift: a key of the left hand's fingers takes the right one.
    const std::optional<int> finger = KeyboardModel::FingerOfCharacter(m_engine->targetFingerCharacter());
    const bool right = !finger || *finger < KeyboardModel::kFingerCount / 2;
    m_leftShift->setLit(shift && !right);
    m_rightShift->setLit(shift && right);
}

void Tmain3::startRun()
{
    m_engine->StartRun();
    showShift();
}

void Tmain3::judgeKey(QChar typed)
{
    if (!m_engine->isKana()) {
        m_engine->JudgeRomajiKey(typed);
        showShift();
        return;
    }
    // The key's place decides, not the character the desktop made of it.
    const KeyPress& press = currentKeyPress();
    m_engine->JudgeKanaKey(JisKeys::strokeOfKeyPress(press.scanCode, press.shift, typed), typed);
    showShift();
}

KeyboardTarget Tmain3::keyboardTarget() const
{
    return {m_engine->targetKeyIndex(), m_engine->targetFingerCharacter()};
}

QString Tmain3::nextKeyCue() const
{
    return m_engine->nextKeyCue();
}

QString Tmain3::pressedKeyName(QChar /*typed*/) const
{
    return m_engine->lastPressedName();
}
