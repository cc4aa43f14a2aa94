#include "japanese/JapaneseEngine.h"

#include "app/AppState.h"
#include "japanese/JisKeys.h"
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

QString paddedTo(const QString& part, const QString& whole)
{
    return part + QString(qMax(0, columnsOf(whole) - columnsOf(part)), u' ');
}

// A key as its ASCII legend, Shift marked in front; the ろ key by its shifted legend, which no
// other key has.
QString legendOf(KeyStroke stroke)
{
    QString legend = stroke.shift ? QStringLiteral("⇧") : QString();
    if (stroke.key == JisKeys::kRoKey)
        return legend + u'_';
    if (stroke.key == JisKeys::kSpaceKey)
        return legend + QStringLiteral("空白");
    const std::optional<QChar> character = KeyboardModel::KeyCharacter(stroke.key);
    return character ? legend + *character : legend;
}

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
    return m_state.InputWay == 1;
}

void JapaneseEngine::StartRun()
{
    RunCounters::startRun(m_state, m_random);
    m_item = -1;
    drawItem();
    RunCounters::showAll(m_view, m_state);
}

void JapaneseEngine::drawItem()
{
    const int count = int(m_state.JapaneseItems.size());
    m_romaji.reset();
    m_kana.reset();
    m_state.RunKeys.startItem();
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
    const auto& [written, reading] = m_state.JapaneseItems[m_item];
    m_view.showItem(written, reading);
    showProgress();
}

QString JapaneseEngine::guideText() const
{
    if (m_romaji)
        return m_romaji->guide();
    if (!m_kana)
        return QString();
    QStringList items;
    for (const KanaMachine::GuideItem& item : m_kana->guide())
        items.append(guideItemText(item));
    return items.join(u' ');
}

QString JapaneseEngine::typedText() const
{
    if (m_romaji)
        return paddedTo(m_romaji->typed(), m_romaji->guide());
    if (!m_kana)
        return QString();
    // The kana typed in full with their keys, each under its place in the guide.
    QStringList items;
    const QList<KanaMachine::GuideItem>& guide = m_kana->guide();
    for (int index = 0; index < m_kana->kanaDone() && index < guide.size(); ++index)
        items.append(guideItemText(guide[index]));
    QString done = items.join(u' ');
    return paddedTo(done, guideText());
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
    if (m_romaji && !m_romaji->finished())
        return JisKeys::strokeOfCharacter(m_romaji->nextKey());
    return std::nullopt;
}

int JapaneseEngine::targetKeyIndex() const
{
    const std::optional<KeyStroke> stroke = nextStroke();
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

void JapaneseEngine::JudgeRomajiKey(QChar typed)
{
    if (!m_romaji)
        return;
    const int target = targetKeyIndex();
    const QChar finger = targetFingerCharacter();
    const char key = typed.unicode() < 0x80 ? char(typed.unicode()) : '\0';
    const bool missed = key == '\0' || m_romaji->press(key) == KeyJudgement::Miss;
    m_state.RunKeys.count(target, missed);
    if (missed) {
        RunCounters::countMiss(m_state, m_view);
        lightTarget();
        return;
    }
    m_display.ShowKeyNormal(target);
    m_display.ShowFingerNormal(finger);
    afterHit();
}

void JapaneseEngine::JudgeKanaKey(KeyStroke stroke)
{
    if (!m_kana)
        return;
    const int target = targetKeyIndex();
    const QChar finger = targetFingerCharacter();
    const bool missed = m_kana->press(stroke) == KeyJudgement::Miss;
    m_state.RunKeys.count(target, missed);
    if (missed) {
        RunCounters::countMiss(m_state, m_view);
        lightTarget();
        return;
    }
    m_display.ShowKeyNormal(target);
    m_display.ShowFingerNormal(finger);
    afterHit();
}

void JapaneseEngine::afterHit()
{
    RunCounters::countHit(m_state, m_view);
    const bool finished = m_romaji ? m_romaji->finished() : m_kana && m_kana->finished();
    if (finished)
        drawItem();
    else
        showProgress();
    lightTarget();
}
