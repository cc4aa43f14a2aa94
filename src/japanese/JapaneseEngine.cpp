#include "japanese/JapaneseEngine.h"

#include "app/AppState.h"
#include "japanese/JisKeys.h"
#include "practice/KeyCue.h"
#include "practice/KeyboardDisplay.h"
#include "practice/KeyboardModel.h"
#include "practice/PracticeView.h"
#include "practice/RandomSource.h"
#include "practice/RunCounters.h"

#include <algorithm>

namespace {

// Columns a character takes in the fixed-pitch gothic font: kana and full-width signs two, ASCII one.
int columnsOf(QStringView text)
{
    int columns = 0;
    for (const QChar character : text)
        columns += character.unicode() < 0x2000 ? 1 : 2;
    return columns;
}

// Fills the typed part with blanks to the width of the guide so the two lines align. A part of 5
// columns against a guide of 11 gets 6 blanks; a part wider than the guide gets none.
QString paddedTo(const QString& part, const QString& whole)
{
    return part + QString(qMax(0, columnsOf(whole) - columnsOf(part)), u' ');
}

// A key as its ASCII legend, Shift marked in front; the ¥ key and the ろ key as their JIS caps
// print them, ¥ and a backslash (an underscore would read as Shift on the ろ key). The backslash is
// the full-width one: Japanese fonts draw U+005C as a yen sign, which would name the other key.
QString legendOf(KeyStroke stroke)
{
    QString legend = stroke.shift ? QStringLiteral("⇧") : QString();
    if (stroke.key == JisKeys::kRoKey)
        return legend + u'\uFF3C';
    if (stroke.key == JisKeys::kYenKey)
        return legend + u'¥';
    if (stroke.key == JisKeys::kSpaceKey)
        return legend + QStringLiteral("空白");
    const std::optional<QChar> character = KeyboardModel::KeyCharacter(stroke.key);
    return character ? legend + *character : legend;
}

// Gives the kana and its keys in brackets; a kana needing several strokes has them joined by "+".
QString guideItemText(const KanaMachine::GuideItem& item)
{
    QString keys;
    for (const KeyStroke& stroke : item.strokes) {
        if (!keys.isEmpty())
            keys += u'+';
        keys += legendOf(stroke);
    }
    return QString(item.kana) + u'[' + keys + u']';
}

} // namespace

JapaneseEngine::JapaneseEngine(AppState& state, JapaneseView& view, KeyboardDisplay& display,
                               RandomSource& random)
    : m_state(state), m_view(view), m_display(display), m_random(random)
{}

void JapaneseEngine::setItemChooser(ItemChooser chooser)
{
    m_chooser = std::move(chooser);
}

bool JapaneseEngine::isKana() const
{
    // Any value but 1 means romaji. A change takes effect with the next item drawn, as the machine
    // in use stays until then.
    return m_state.InputWay == 1;
}

void JapaneseEngine::StartRun()
{
    RunCounters::startRun(m_state, m_random);
    m_item = -1;
    m_trailing.reset();
    m_missedKey = 0;
    m_hinted = false;
    m_view.showHint(QString());
    drawItem();
    RunCounters::showAll(m_view, m_state);
}

void JapaneseEngine::drawItem()
{
    const int count = int(m_state.JapaneseItems.size());
    m_romaji.reset();
    m_kana.reset();
    m_state.RunKeys.startItem();
    m_kanaCounted = 0;
    if (count == 0)
        return;
    int next = m_chooser ? std::clamp(m_chooser(m_item), 0, count - 1) : m_random.drawIndex(0, count - 1);
    // A list of one item can only give that item again.
    while (!m_chooser && next == m_item && count > 1)
        next = m_random.drawIndex(0, count - 1);
    const RomajiOptions options{m_state.KunreiGuide ? RomajiStyle::Kunrei : RomajiStyle::Hepburn,
                                m_state.SingleFinalN};
    // The lists hold only readings both ways type; should one still not build, the next one is
    // asked for rather than an item no key could finish.
    for (int tried = 0; tried < count && !m_romaji && !m_kana; ++tried) {
        m_item = (next + tried) % count;
        const QString& reading = m_state.JapaneseItems[m_item].second;
        if (isKana())
            m_kana = KanaMachine::build(reading);
        else
            m_romaji = RomajiMachine::build(reading, options);
    }
    // The かな guide stays the same through the item: made once, with where each kana's part ends.
    m_kanaGuide.clear();
    m_kanaItemEnds.clear();
    if (m_kana) {
        for (const KanaMachine::GuideItem& item : m_kana->guide()) {
            if (!m_kanaGuide.isEmpty())
                m_kanaGuide += u' ';
            m_kanaGuide += guideItemText(item);
            m_kanaItemEnds.push_back(m_kanaGuide.size());
        }
        m_kanaGuideColumns = columnsOf(m_kanaGuide);
    }
    const auto& [written, reading] = m_state.JapaneseItems[m_item];
    m_view.showItem(written, reading);
    showProgress();
}

QString JapaneseEngine::guideText() const
{
    if (m_romaji)
        return m_romaji->guide();
    return m_kana ? m_kanaGuide : QString();
}

QString JapaneseEngine::typedText() const
{
    if (m_romaji)
        return paddedTo(m_romaji->typed(), m_romaji->guide());
    if (!m_kana)
        return QString();
    // The kana typed in full with their keys, each under its place in the guide.
    const int done = qMin(m_kana->kanaDone(), int(m_kanaItemEnds.size()));
    const qsizetype length = done > 0 ? m_kanaItemEnds[size_t(done - 1)] : 0;
    return m_kanaGuide.left(length) +
           QString(qMax(0, m_kanaGuideColumns - columnsOf(QStringView(m_kanaGuide).left(length))), u' ');
}

void JapaneseEngine::showProgress()
{
    m_view.showGuide(guideText());
    m_view.showTypedPart(typedText());
}

std::optional<KeyStroke> JapaneseEngine::nextStroke() const
{
    if (m_kana)
        return m_kana->nextStroke();
    // The romaji machine gives a character, which is turned into the key and Shift that type it; a
    // finished one has no next key to ask for.
    if (m_romaji && !m_romaji->finished())
        return JisKeys::strokeOfCharacter(m_romaji->nextKey());
    return std::nullopt;
}

QString JapaneseEngine::nextKeyCue() const
{
    const std::optional<KeyStroke> stroke = nextStroke();
    if (!stroke)
        return QString();
    const std::optional<int> finger = KeyboardModel::FingerOfCharacter(targetFingerCharacter());
    if (m_kana) {
        const std::optional<QChar> kana = JisKeys::kanaOf(*stroke);
        return KeyCue::next(KeyCue::keyName(kana.value_or(QChar())), finger, stroke->shift);
    }
    const QStringView reading = m_romaji->reading();
    const int done = m_romaji->kanaDone();
    const QString kana = done < reading.size() ? KeyCue::keyName(reading.at(done)) + u'、' : QString();
    return KeyCue::next(kana + KeyCue::keyName(QChar(char16_t(m_romaji->nextKey()))), finger);
}

int JapaneseEngine::targetKeyIndex() const
{
    const std::optional<KeyStroke> stroke = nextStroke();
    // Keys beyond the boxes of the keyboard picture give 0, like no stroke at all.
    return stroke && stroke->key <= KeyboardModel::kKeyBoxCount ? stroke->key : 0;
}

QChar JapaneseEngine::targetFingerCharacter() const
{
    const int key = targetKeyIndex();
    // The ろ key is the right little finger's, as "/" beside it.
    if (key == JisKeys::kRoKey)
        return u'/';
    return KeyboardModel::KeyCharacter(key).value_or(QChar());
}

void JapaneseEngine::lightTarget()
{
    m_display.ShowKeyLit(targetKeyIndex());
    m_display.ShowFingerLit(targetFingerCharacter());
}

void JapaneseEngine::showMissedKey(int keyIndex)
{
    m_display.ShowKeyMissed(keyIndex);
    m_missedKey = keyIndex;
}

void JapaneseEngine::clearMissedKey()
{
    if (m_missedKey != 0)
        m_display.ShowKeyNormal(m_missedKey);
    m_missedKey = 0;
}

void JapaneseEngine::hintRomajiKeyAsKana(QChar typed)
{
    if (m_hinted ||
        !((typed >= u'ぁ' && typed <= u'ゖ') || (typed >= u'ァ' && typed <= u'ヺ') || typed == u'ー'))
        return;
    m_hinted = true;
    m_view.showHint(QStringLiteral("キーがかなで届いています。かなロックか入力方式を切り替えてください（ロー"
                                   "マ字入力を選んでいます）。"));
}

void JapaneseEngine::hintKanaKeyAsRomaji(QChar typed)
{
    if (m_hinted || !m_kana || !(typed >= u'a' && typed <= u'z'))
        return;
    // The letter a ローマ字 spelling of the next kana begins with: typed as ローマ字, not by the kana keys.
    const std::optional<RomajiMachine> romaji =
        RomajiMachine::build(m_kana->reading().mid(m_kana->kanaDone()));
    if (!romaji || !romaji->acceptedKeys().contains(char(typed.unicode())))
        return;
    m_hinted = true;
    m_view.showHint(QStringLiteral(
        "かな入力を選んでいます。キーに書かれたかなで打ってください（ローマ字では打てません）。"));
}

void JapaneseEngine::JudgeRomajiKey(QChar typed)
{
    const char key = typed.unicode() < 0x80 ? char(typed.unicode()) : '\0';
    const std::optional<KeyStroke> pressed = key ? JisKeys::strokeOfCharacter(key) : std::nullopt;
    const int pressedKey = pressed ? pressed->key : 0;
    m_lastPressed = KeyCue::keyName(typed);
    clearMissedKey();
    if (m_trailing) {
        // A single n ended the last item; a second n (or ') still belongs to it, as an input method
        // reads "nn".
        std::optional<RomajiMachine> trailing = std::move(m_trailing);
        m_trailing.reset();
        if (key != '\0' && trailing->press(key) == KeyJudgement::Hit) {
            if (!trailing->acceptedKeys().isEmpty())
                m_trailing = std::move(trailing);
            m_state.RunKeys.count(pressedKey, false);
            RunCounters::countHit(m_state, m_view);
            lightTarget();
            return;
        }
    }
    if (!m_romaji)
        return;
    const int target = targetKeyIndex();
    const QChar finger = targetFingerCharacter();
    const bool missed = key == '\0' || m_romaji->press(key) == KeyJudgement::Miss;
    // A hit counts the key pressed (si for shi counts I, not H); a miss the key asked for.
    m_state.RunKeys.count(missed ? target : pressedKey, missed);
    if (missed) {
        RunCounters::countMiss(m_state, m_view);
        m_view.showMiss();
        lightTarget();
        showMissedKey(pressedKey);
        hintRomajiKeyAsKana(typed);
        return;
    }
    m_display.ShowKeyNormal(target);
    m_display.ShowFingerNormal(finger);
    afterHit();
}

void JapaneseEngine::JudgeKanaKey(KeyStroke stroke, QChar typed)
{
    if (!m_kana)
        return;
    clearMissedKey();
    const int target = targetKeyIndex();
    const QChar finger = targetFingerCharacter();
    m_lastPressed = KeyCue::keyName(JisKeys::kanaOf(stroke).value_or(QChar()));
    const bool missed = m_kana->press(stroke) == KeyJudgement::Miss;
    m_state.RunKeys.count(missed ? target : stroke.key, missed);
    if (missed) {
        RunCounters::countMiss(m_state, m_view);
        m_view.showMiss();
        lightTarget();
        showMissedKey(stroke.key);
        hintKanaKeyAsRomaji(typed);
        return;
    }
    m_display.ShowKeyNormal(target);
    m_display.ShowFingerNormal(finger);
    afterHit();
}

void JapaneseEngine::afterHit()
{
    RunCounters::countHit(m_state, m_view);
    // The kana typed in full give the drill's speed (a kana takes one to four keys).
    const int kanaDone = m_romaji ? m_romaji->kanaDone() : m_kana ? m_kana->kanaDone() : 0;
    if (kanaDone > m_kanaCounted) {
        m_state.RunKana += kanaDone - m_kanaCounted;
        m_kanaCounted = kanaDone;
    }
    const bool finished = m_romaji ? m_romaji->finished() : m_kana && m_kana->finished();
    if (finished) {
        if (m_romaji && !m_romaji->acceptedKeys().isEmpty())
            m_trailing = std::move(m_romaji);
        drawItem();
    } else {
        showProgress();
    }
    lightTarget();
}
