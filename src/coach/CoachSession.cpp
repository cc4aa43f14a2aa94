/*
 * Turns stored history and word lists into what a weak-key drill run starts from, and key indexes
 * back into text the learner can read. modelOf feeds recorded runs through a WeaknessModel;
 * itemsOf and wordsOf build Items, whose two lists share one index. itemsOf leaves the step from a
 * reading to its keys to keysOfReading. The functions keep no state of their own between calls.
 */
#include "coach/CoachSession.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "japanese/JapaneseList.h"
#include "japanese/JisKeys.h"
#include "japanese/KanaMachine.h"
#include "japanese/RomajiMachine.h"
#include "practice/KeyboardModel.h"
#include "word/WordLists.h"

#include <QStringList>

namespace CoachSession {

// Runs of other families are passed over without addRun, so they do not age the model: a romaji
// run followed by three kana runs still weighs 1 in the romaji model. finish must come after the
// last run, since it computes the weaknesses from the sums.
WeaknessModel modelOf(HistoryStore& history, const QString& user, KeyFamily family)
{
    WeaknessModel model(family);
    history.forEachLatestRunKeys(user, WeaknessModel::kRunsRead, [&](const RunRecord& run) {
        if (familyOf(run) == family)
            model.addRun(run.keys);
        return true;
    });
    model.finish();
    return model;
}

// An empty result makes itemsOf leave the item out; it comes from a reading the machine cannot
// build, and from Keys for every reading. In かな only the key of a stroke is kept, and in ローマ字 a
// guide character without a key is skipped.
std::vector<int> keysOfReading(const QString& reading, KeyFamily family, const AppState& state)
{
    std::vector<int> keys;
    if (family == KeyFamily::Kana) {
        if (const std::optional<KanaMachine> kana = KanaMachine::build(reading))
            for (const KanaMachine::GuideItem& item : kana->guide())
                for (const KeyStroke& stroke : item.strokes)
                    keys.push_back(stroke.key);
    } else if (family == KeyFamily::Romaji) {
        // The spelling settings decide which keys an item counts for: し is "si" in Kunrei but
        // "shi" in Hepburn.
        const RomajiOptions options{state.KunreiGuide ? RomajiStyle::Kunrei : RomajiStyle::Hepburn,
                                    state.SingleFinalN};
        if (const std::optional<RomajiMachine> romaji = RomajiMachine::build(reading, options))
            for (const QChar character : romaji->guide())
                if (const std::optional<int> key =
                        KeyboardModel::KeyIndexOf(KeyboardModel::AsciiUpper(character)))
                    keys.push_back(*key);
    }
    return keys;
}

Items itemsOf(const AppState& state, KeyFamily family)
{
    Items found;
    if (family == KeyFamily::Keys)
        return found;
    for (int list = 0; list < int(JapaneseList::Table.size()); ++list) {
        const JapaneseList::Load load = JapaneseList::load(JapaneseList::pathOf(state, list));
        if (load.status != JapaneseList::Status::Loaded)
            continue;
        for (const JapaneseList::Item& item : load.items) {
            std::vector<int> keys = keysOfReading(item.reading, family, state);
            if (keys.empty())
                continue;
            // Both lists grow in the same pass, after the last check that can skip the item, so
            // that items[i] and keys[i] stay the same item.
            found.items.append({item.written, item.reading});
            found.keys.push_back(std::move(keys));
        }
    }
    return found;
}

Items wordsOf(const AppState& state)
{
    Items found;
    for (const WordLists::WordListFile& list : WordLists::Table) {
        // The loader fills a state's word slots; a scratch one keeps the program's own.
        AppState scratch;
        scratch.DataDir = state.DataDir;
        const WordLists::WordListLoad load =
            WordLists::LoadWordList(WordLists::ListFolder(state, list.index), list.index, scratch);
        if (load.status != WordLists::WordListStatus::Loaded)
            continue;
        // lastIndex is the index of the last word, not a count, hence the inclusive bound.
        for (int i = 0; i <= load.lastIndex; ++i) {
            const QString& word = scratch.WordList[size_t(i)];
            std::vector<int> keys;
            for (const QChar character : word)
                if (const std::optional<int> key =
                        KeyboardModel::KeyIndexOf(KeyboardModel::AsciiUpper(character)))
                    keys.push_back(*key);
            // A word is dropped whole if one character has no key: five characters giving four
            // keys do not match. An empty word goes too.
            if (keys.empty() || keys.size() != size_t(word.size()))
                continue;
            found.items.append({word, QString()});
            found.keys.push_back(std::move(keys));
        }
    }
    return found;
}

QString keyName(int key, KeyFamily family)
{
    if (family == KeyFamily::Kana) {
        if (const std::optional<QChar> kana = JisKeys::kanaOf({key, false}))
            return QString(*kana);
        return QString();
    }
    const std::optional<QChar> character = KeyboardModel::KeyCharacter(key);
    if (!character)
        return QString();
    // The backslash key is shown as the yen sign.
    if (*character == u'\\')
        return QString(QChar(0x00A5));
    return family == KeyFamily::Romaji ? QString(character->toLower()) : QString(*character);
}

QString focusText(const std::vector<int>& focus, KeyFamily family, bool hasHistory)
{
    if (focus.empty())
        return hasHistory ? QStringLiteral("いまはすべてのキーを同じように練習しています")
                          : QStringLiteral("まだ練習の記録がないので、すべてのキーを同じように練習します");
    QStringList names;
    for (const int key : focus)
        names.append(keyName(key, family));
    return QStringLiteral("いま重点的に練習しているキー: ") + names.join(u' ');
}

// The position in this list is the course number: Tcoach stores it as CourseNo, so index 2 must
// stay かな and index 3 the words.
QStringList familyNames()
{
    return {QStringLiteral("ポジション・単語のキー"), QStringLiteral("ローマ字"), QStringLiteral("かな"),
            QStringLiteral("単語（ポジション・単語のキー）")};
}

} // namespace CoachSession
