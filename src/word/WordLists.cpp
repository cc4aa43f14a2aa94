/*
 * Splits the text of a word list into items and loads a list into state.WordList for the drill.
 * LoadWordList keeps only words that can be typed, up to the number of slots, while ItemsOf
 * returns every item; both use the one splitter, so they agree on where a word starts and ends.
 * LoadWordList reads from the folder it is given and does not call ListFolder itself.
 */
#include "word/WordLists.h"

#include "app/AppState.h"
#include "practice/KeyboardModel.h"
#include "settings/Blanks.h"
#include "settings/Cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <limits>

namespace WordLists {

namespace {

using Blanks::isBlank;

bool isLineEnd(QChar character)
{
    return character == u'\r' || character == u'\n';
}

bool onKeyboard(const QString& word)
{
    for (QChar character : word)
        if (!KeyboardModel::KeyIndexOf(KeyboardModel::AsciiUpper(character)))
            return false;
    return true;
}

// Items in file order, up to limit of them that pass keep.
template <class Keep> QStringList itemsOf(const QString& text, qsizetype limit, Keep keep)
{
    QStringList words;
    const qsizetype end = text.size();
    qsizetype pos = 0;
    // The limit counts kept words, so rejected items use up no slot.
    while (pos < end && words.size() < limit) {
        while (pos < end && isBlank(text[pos]))
            ++pos;
        QString item;
        // The line ab, "c,d" x gives ab and c,d: the comma inside quotes stays, and whatever
        // follows the closing quote is dropped. An unclosed quote ends with its line.
        if (pos < end && text[pos] == u'"') {
            const qsizetype start = ++pos;
            while (pos < end && text[pos] != u'"' && !isLineEnd(text[pos]))
                ++pos;
            item = text.mid(start, pos - start);
            while (pos < end && text[pos] != u',' && !isLineEnd(text[pos]))
                ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < end && text[pos] != u',' && !isLineEnd(text[pos]))
                ++pos;
            qsizetype last = pos;
            while (last > start && isBlank(text[last - 1]))
                --last;
            item = text.mid(start, last - start);
        }
        // Step over the delimiter; CR LF is one line end.
        if (pos < end) {
            if (text[pos] == u'\r' && pos + 1 < end && text[pos + 1] == u'\n')
                ++pos;
            ++pos;
        }
        // Blank lines and doubled commas give empty items, which are dropped here.
        if (!item.isEmpty() && keep(item))
            words.append(item);
    }
    return words;
}

QStringList wordsOf(const QString& text)
{
    return itemsOf(text, kWordListSlots, onKeyboard);
}

} // namespace

QString ListFolder(const AppState& state, int listIndex)
{
    // Until the data folder holds a registered list, the program's own is used.
    if (listIndex == kRegisteredList && !state.DataDir.isEmpty() &&
        QFileInfo::exists(state.DataDir + Table[kRegisteredList].fileName.toString()))
        return state.DataDir;
    return state.AppDir;
}

QStringList ItemsOf(const QString& text)
{
    return itemsOf(text, std::numeric_limits<qsizetype>::max(), [](const QString&) { return true; });
}

WordListLoad LoadWordList(const QString& appDir, int listIndex, AppState& state)
{
    if (listIndex < 0 || listIndex >= int(Table.size()))
        return {WordListStatus::Missing, -1};
    QFile file(appDir + Table[listIndex].fileName.toString());
    if (!file.open(QIODevice::ReadOnly))
        return {WordListStatus::Missing, -1};
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading breaks off, so without this test a partial
    // list could load.
    if (file.error() != QFileDevice::NoError)
        return {WordListStatus::Missing, -1};

    // Parsed aside first, so a list that fails leaves the words of the last one in place.
    const QStringList words = wordsOf(Cp932::decode(bytes));
    if (words.isEmpty())
        return {WordListStatus::NoWords, -1};
    // Slots past the new words keep their old contents, so the last index returned must bound
    // every draw: three words return 2.
    for (qsizetype i = 0; i < words.size(); ++i)
        state.WordList[i] = words[i];
    return {WordListStatus::Loaded, int16_t(words.size() - 1)};
}

} // namespace WordLists
