#include "word/WordEngine.h"

#include "app/AppState.h"
#include "practice/KeyboardDisplay.h"
#include "practice/KeyboardModel.h"
#include "practice/PracticeView.h"
#include "practice/RandomSource.h"
#include "settings/Blanks.h"
#include "practice/RunCounters.h"

#include <optional>

using KeyboardModel::AsciiLower;
using KeyboardModel::AsciiUpper;

WordEngine::WordEngine(AppState& state, WordView& view, KeyboardDisplay& display, RandomSource& random)
    : m_state(state), m_view(view), m_display(display), m_random(random)
{}

int16_t WordEngine::DrawWordTarget()
{
    // A range without words cannot come from a loaded list; draw nothing outside it.
    if (m_state.LastKey < m_state.FirstKey)
        return m_state.FirstKey;
    return int16_t(m_random.drawIndex(m_state.FirstKey, m_state.LastKey));
}

QString WordEngine::word(int index) const
{
    if (index < 0 || index >= kWordListSlots)
        return QString();
    return m_state.WordList[index];
}

int WordEngine::targetKeyIndex() const
{
    return m_state.TargetBox + 1;
}

QChar WordEngine::targetKeyCharacter() const
{
    return m_state.TargetChar.isEmpty() ? QChar() : AsciiUpper(m_state.TargetChar[0]);
}

void WordEngine::aimAtCharacter()
{
    m_state.TargetChar = word(m_state.TargetKey).mid(m_state.CharPos - 1, 1);
    const std::optional<int> key = KeyboardModel::KeyIndexOf(targetKeyCharacter());
    m_state.TargetBox = int16_t(key ? *key - 1 : -1);
}

void WordEngine::lightTarget()
{
    // A character on no key gives key index 0, which the display leaves alone.
    m_display.ShowKeyLit(targetKeyIndex());
    m_display.ShowFingerLit(targetKeyCharacter());
}

void WordEngine::StartWordRun()
{
    RunCounters::startRun(m_state, m_random);
    m_state.CharPos = 1;
    // The first word may repeat the last one of the run before.
    m_state.TargetKey = DrawWordTarget();
    m_state.WordLength = int16_t(word(m_state.TargetKey).size());
    aimAtCharacter();
    m_typedPart.clear();
    m_view.showWord(word(m_state.TargetKey));
    m_view.showTypedPart(m_typedPart);
    RunCounters::showAll(m_view, m_state);
    m_state.PrevTargetKey = m_state.TargetKey;
}

void WordEngine::JudgeWordKey(QChar typed)
{
    // Letters are matched in the word's own case; digits and symbols must come exactly.
    const QChar target = m_state.TargetChar.isEmpty() ? QChar() : m_state.TargetChar[0];
    QChar matched = typed;
    if (target >= u'A' && target <= u'Z')
        matched = AsciiUpper(typed);
    else if (target >= u'a' && target <= u'z')
        matched = AsciiLower(typed);
    m_state.TypedChar = QString(matched);

    const bool missed = m_state.TypedChar != m_state.TargetChar;
    m_state.RunKeys.count(targetKeyIndex(), missed);
    if (missed) {
        RunCounters::countMiss(m_state, m_view);
        lightTarget();
        return;
    }

    RunCounters::countHit(m_state, m_view);
    const QString current = word(m_state.TargetKey);
    m_typedPart = Blanks::withoutBlanks(m_typedPart) + current.mid(m_state.CharPos - 1, 1) +
                  QString(qMax(0, m_state.WordLength - m_state.CharPos), u' ');
    ++m_state.CharPos;

    m_display.ShowKeyNormal(targetKeyIndex());
    m_display.ShowFingerNormal(targetKeyCharacter());

    if (m_state.CharPos > m_state.WordLength) {
        // The completed word is not shown typed in full: the next word comes with an empty line.
        m_state.CharPos = 1;
        m_state.RunKeys.startItem();
        int16_t next = DrawWordTarget();
        // A list of one word can only give that word again.
        while (next == m_state.PrevTargetKey && m_state.FirstKey < m_state.LastKey)
            next = DrawWordTarget();
        m_state.TargetKey = next;
        m_state.WordLength = int16_t(word(next).size());
        aimAtCharacter();
        m_typedPart.clear();
        m_view.showWord(word(next));
    } else {
        aimAtCharacter();
    }
    m_view.showTypedPart(m_typedPart);
    m_state.PrevTargetKey = m_state.TargetKey;
    lightTarget();
}
