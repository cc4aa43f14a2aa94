/*
 * Runs one drill by one of three paths, fixed when the engine is built: words kept here, single
 * keys kept here, or a Japanese engine that judges the typing and asks the picker for its items.
 * Each judged keystroke passes its key and result through afterJudgement to the picker. In the
 * first two paths the next key or word is drawn only after that, so the draw already uses the new
 * weights. StartRun has to come before the first keystroke, because it sets the first target.
 */
#include "coach/CoachEngine.h"

#include "app/AppState.h"
#include "japanese/JapaneseEngine.h"
#include "japanese/JisKeys.h"
#include "practice/KeyboardDisplay.h"
#include "practice/KeyboardModel.h"
#include "practice/RandomSource.h"
#include "practice/RunCounters.h"

CoachEngine::CoachEngine(AppState& state, CoachView& view, KeyboardDisplay& display, RandomSource& random,
                         const WeaknessModel& model, CoachSession::Items items)
    : m_state(state), m_view(view), m_display(display), m_random(random),
      m_family(familyOfCoachCourse(state.CourseNo)), m_picker(model, WeaknessModel::familyKeys(m_family)),
      m_japaneseInputWay(state.InputWay)
{
    // The picker indexes the key lists before they are moved away, and m_words keeps the items'
    // order, so one item number from the picker fits both m_words and m_wordKeys.
    if (m_state.CourseNo == kCoachWordsCourse) {
        m_picker.setItems(items.keys);
        for (const auto& [written, reading] : items.items)
            m_words.append(written);
        m_wordKeys = std::move(items.keys);
        return;
    }
    if (m_family == KeyFamily::Keys)
        return;
    m_picker.setItems(items.keys);
    m_state.JapaneseItems = std::move(items.items);
    // This overwrites the shared state for as long as the engine lives. The former value was
    // copied in the initializer list, and the destructor puts it back.
    m_state.InputWay = m_family == KeyFamily::Kana ? 1 : 0;
    m_japanese = std::make_unique<JapaneseEngine>(state, view, display, random);
    m_japanese->setItemChooser([this](int previous) { return m_picker.nextItem(m_random, previous); });
}

CoachEngine::~CoachEngine()
{
    m_state.InputWay = m_japaneseInputWay;
}

// In the drills kept here, 0 means that no key is asked: before the first draw, or when m_position
// has passed the word's last key.
int CoachEngine::targetKeyIndex() const
{
    if (m_japanese)
        return m_japanese->targetKeyIndex();
    if (m_word >= 0) {
        const std::vector<int>& keys = m_wordKeys[size_t(m_word)];
        return m_position < int(keys.size()) ? keys[size_t(m_position)] : 0;
    }
    return m_target;
}

QChar CoachEngine::targetFingerCharacter() const
{
    if (m_japanese)
        return m_japanese->targetFingerCharacter();
    return KeyboardModel::KeyCharacter(targetKeyIndex()).value_or(QChar());
}

void CoachEngine::drawWord()
{
    // Passing the current word lets the picker avoid repeating it. With no words the picker
    // answers -1, the view is blanked and judgeWordKey ignores what is typed.
    m_word = m_picker.nextItem(m_random, m_word);
    m_position = 0;
    m_state.RunKeys.startItem();
    m_view.showItem(m_word >= 0 ? word() : QString(), QString());
    m_view.showTypedPart(QString());
}

void CoachEngine::judgeWordKey(QChar typed)
{
    if (m_word < 0)
        return;
    // As the word drill: letters in the word's own case, digits and signs exactly.
    const QChar target = word().at(m_position);
    // For the target 'a', a typed 'A' (65) becomes 97 and hits; for the target 'A', a typed 'a' is
    // raised instead. A digit or sign has to match as typed.
    QChar matched = typed;
    if (target >= u'A' && target <= u'Z')
        matched = KeyboardModel::AsciiUpper(typed);
    else if (target >= u'a' && target <= u'z')
        matched = QChar(typed >= u'A' && typed <= u'Z' ? typed.unicode() + 32 : typed.unicode());
    const bool missed = matched != target;
    // Taken before m_position moves on, so the counts, the display and the picker all get the key
    // that was asked, not the next one.
    const int key = targetKeyIndex();
    m_state.RunKeys.count(key, missed);
    if (missed) {
        RunCounters::countMiss(m_state, m_view);
    } else {
        RunCounters::countHit(m_state, m_view);
        m_display.ShowKeyNormal(key);
        m_display.ShowFingerNormal(targetFingerCharacter());
        ++m_position;
    }
    afterJudgement(key, missed);
    if (!missed) {
        if (m_position >= word().size())
            drawWord();
        else
            m_view.showTypedPart(word().left(m_position));
    }
    m_display.ShowKeyLit(targetKeyIndex());
    m_display.ShowFingerLit(targetFingerCharacter());
}

void CoachEngine::drawKey()
{
    // At most nine draws are made, so a repeat is still possible, as when the family has a single
    // key.
    int next = m_picker.nextKey(m_random);
    // As the position drill, never the same key twice in a row while there are others.
    for (int tried = 0; tried < 8 && next == m_target; ++tried)
        next = m_picker.nextKey(m_random);
    m_target = next;
    m_view.showItem(CoachSession::keyName(m_target, m_family), QString());
}

void CoachEngine::StartRun()
{
    // The focus is shown here without comparing it to the last one. The picker is not reset, so
    // boosts earned in an earlier run of this engine carry over.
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
    if (!m_wordKeys.empty())
        drawWord();
    else
        drawKey();
    m_view.showGuide(QString());
    m_view.showTypedPart(QString());
    RunCounters::showAll(m_view, m_state);
}

void CoachEngine::afterJudgement(int key, bool missed)
{
    m_picker.judged(key, missed);
    // The lists are compared in order, so the same keys in a new order also refresh the view.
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
        // Target and miss count are read before the call, since judging may change both; a changed
        // count is how a miss is recognised.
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
    if (!m_wordKeys.empty()) {
        judgeWordKey(typed);
        return;
    }
    const std::optional<QChar> target = KeyboardModel::KeyCharacter(m_target);
    // A target without a character counts as a miss, so the dereference in the hit branch always
    // has a value.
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
    // A miss is charged to the key asked, as the pressed key was not the one the learner had to
    // find.
    afterJudgement(missed ? target : stroke.key, missed);
}
