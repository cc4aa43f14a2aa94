#include "coach/CoachEngine.h"

#include "app/AppState.h"
#include "japanese/JapaneseEngine.h"
#include "japanese/JisKeys.h"
#include "practice/KeyboardDisplay.h"
#include "practice/KeyboardModel.h"
#include "practice/RandomSource.h"
#include "practice/RunCounters.h"

namespace {

KeyFamily familyOfCourse(int course)
{
    return course == 1 ? KeyFamily::Romaji : course == 2 ? KeyFamily::Kana : KeyFamily::Keys;
}

} // namespace

CoachEngine::CoachEngine(AppState& state, CoachView& view, KeyboardDisplay& display, RandomSource& random,
                         const WeaknessModel& model, CoachSession::Items items)
    : m_state(state), m_view(view), m_display(display), m_random(random),
      m_family(familyOfCourse(state.CourseNo)), m_picker(model, WeaknessModel::familyKeys(m_family)),
      m_japaneseInputWay(state.InputWay)
{
    if (m_family == KeyFamily::Keys)
        return;
    m_picker.setItems(items.keys);
    m_state.JapaneseItems = std::move(items.items);
    m_state.InputWay = m_family == KeyFamily::Kana ? 1 : 0;
    m_japanese = std::make_unique<JapaneseEngine>(state, view, display, random);
    m_japanese->setItemChooser([this](int previous) { return m_picker.nextItem(m_random, previous); });
}

CoachEngine::~CoachEngine()
{
    m_state.InputWay = m_japaneseInputWay;
}

int CoachEngine::targetKeyIndex() const
{
    return m_japanese ? m_japanese->targetKeyIndex() : m_target;
}

QChar CoachEngine::targetFingerCharacter() const
{
    if (m_japanese)
        return m_japanese->targetFingerCharacter();
    return KeyboardModel::KeyCharacter(m_target).value_or(QChar());
}

void CoachEngine::drawKey()
{
    int next = m_picker.nextKey(m_random);
    // As the position drill, never the same key twice in a row while there are others.
    for (int tried = 0; tried < 8 && next == m_target; ++tried)
        next = m_picker.nextKey(m_random);
    m_target = next;
    m_view.showItem(CoachSession::keyName(m_target, m_family), QString());
}

void CoachEngine::StartRun()
{
    m_shownFocus.clear();
    m_view.showFocus(CoachSession::focusText(m_picker.focus(), m_family, m_picker.hasHistory()),
                     m_picker.focus());
    m_shownFocus = m_picker.focus();
    if (m_japanese) {
        m_japanese->StartRun();
        return;
    }
    RunCounters::startRun(m_state, m_random);
    m_target = 0;
    drawKey();
    m_view.showGuide(QString());
    m_view.showTypedPart(QString());
    RunCounters::showAll(m_view, m_state);
}

void CoachEngine::afterJudgement(int key, bool missed)
{
    m_picker.judged(key, missed);
    if (m_picker.focus() != m_shownFocus) {
        m_shownFocus = m_picker.focus();
        m_view.showFocus(CoachSession::focusText(m_shownFocus, m_family, m_picker.hasHistory()),
                         m_shownFocus);
    }
}

void CoachEngine::JudgeKey(QChar typed)
{
    if (m_japanese) {
        if (isKana())
            return;
        const int target = m_japanese->targetKeyIndex();
        const int16_t misses = m_state.MissCount;
        m_japanese->JudgeRomajiKey(typed);
        // As the history counts it: a hit on the key pressed, a miss on the key asked.
        const bool missed = m_state.MissCount != misses;
        const std::optional<KeyStroke> pressed =
            typed.unicode() < 0x80 ? JisKeys::strokeOfCharacter(char(typed.unicode())) : std::nullopt;
        afterJudgement(missed || !pressed ? target : pressed->key, missed);
        return;
    }
    const std::optional<QChar> target = KeyboardModel::KeyCharacter(m_target);
    const bool missed = !target || KeyboardModel::AsciiUpper(typed) != *target;
    const int judgedKey = m_target;
    m_state.RunKeys.count(m_target, missed);
    if (missed) {
        RunCounters::countMiss(m_state, m_view);
    } else {
        RunCounters::countHit(m_state, m_view);
        m_display.ShowKeyNormal(m_target);
        m_display.ShowFingerNormal(*target);
    }
    afterJudgement(judgedKey, missed);
    if (!missed)
        drawKey();
    m_display.ShowKeyLit(m_target);
    m_display.ShowFingerLit(targetFingerCharacter());
}

void CoachEngine::JudgeKanaKey(KeyStroke stroke)
{
    if (!m_japanese || !isKana())
        return;
    const int target = m_japanese->targetKeyIndex();
    const int16_t misses = m_state.MissCount;
    m_japanese->JudgeKanaKey(stroke);
    const bool missed = m_state.MissCount != misses;
    afterJudgement(missed ? target : stroke.key, missed);
}
