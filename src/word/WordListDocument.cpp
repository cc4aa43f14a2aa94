/*
 * Turns typed, pasted and file text into drill words, judges them, and reads and writes the list.
 * Text is first normalised by entryWord, then judged by check against the list it would join,
 * while a list that is already there is judged row by row with checkRows. Nothing is kept between
 * calls: the list comes in as a parameter and the verdict goes back as a value. Saving judges the
 * rows again, builds the complete file content in memory, and only then touches the disk.
 */
#include "word/WordListDocument.h"

#include "practice/KeyboardModel.h"
#include "settings/Blanks.h"
#include "settings/Cp932.h"
#include "settings/DurableFile.h"
#include "settings/FileReader.h"
#include "word/WordLists.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace WordListDocument {

namespace {

// Far above any list of 651 words, low enough that a wrong file chosen cannot fill the memory.
constexpr qsizetype kMaxFileBytes = 4 * 1024 * 1024;

bool onKeyboard(QChar character)
{
    // Keys are looked up by their upper-case letter, as the drill does for its target, so "a" and
    // "A" both pass.
    return KeyboardModel::KeyIndexOf(KeyboardModel::AsciiUpper(character)).has_value();
}

// A character as the learner can recognise it in a message: the blanks by name.
QString shownCharacter(const QString& character)
{
    if (character == u" ")
        return QStringLiteral("空白");
    if (character == u"\t")
        return QStringLiteral("タブ");
    if (character == u"\u3000")
        return QStringLiteral("全角空白");
    return character;
}

// The characters of word that no key types, each once, and where the first one stands.
void findLacking(WordCheck& result)
{
    // Counts UTF-16 units, not visible characters, so firstLacking is an index into the QString.
    // For "aあbあ" it becomes 1, and lacking holds "あ" once.
    qsizetype at = 0;
    for (const QString& character : characters(result.word)) {
        const qsizetype here = at;
        at += character.size();
        // A character made of several units, such as a surrogate pair or a letter with a combining
        // mark, is lacking without a lookup.
        if (character.size() == 1 && onKeyboard(character[0]))
            continue;
        if (result.firstLacking < 0)
            result.firstLacking = here;
        if (!result.lacking.contains(character))
            result.lacking.append(character);
    }
    if (!result.lacking.isEmpty())
        result.problem = WordProblem::NotOnKeyboard;
}

bool sameFolder(const QString& a, const QString& b)
{
    // canonicalPath resolves links and "..", so two spellings of one folder match. It is empty for
    // a folder that does not exist, hence the test: two missing folders would otherwise count as
    // the same.
    const QString canonicalA = QDir(a).canonicalPath();
    return !canonicalA.isEmpty() && canonicalA == QDir(b).canonicalPath();
}

} // namespace

QString entryWord(const QString& entry)
{
    QString word = Blanks::withoutBlanks(entry);
    // The yen sign and the backslash become one character here, before any comparison, so words
    // differing only in that count as duplicates.
    word.replace(QChar(0x00A5), u'\\');
    return word;
}

// The first problem found wins, in the order empty, untypable, list full, duplicate. A negative
// replacingRow means the entry is to be added; otherwise it takes the place of that row.
WordCheck check(const QStringList& words, const QString& entry, qsizetype replacingRow)
{
    WordCheck result;
    result.word = entryWord(entry);
    if (result.word.isEmpty()) {
        result.problem = WordProblem::Empty;
        return result;
    }
    findLacking(result);
    if (result.problem != WordProblem::None)
        return result;
    // Replacing a word does not lengthen the list, so an edit is still possible when the list is
    // full.
    if (replacingRow < 0 && words.size() >= kMaxWords) {
        result.problem = WordProblem::TooMany;
        return result;
    }
    for (qsizetype row = 0; row < words.size(); ++row) {
        // The replaced row is skipped, or confirming an edit without changes would report the word
        // as its own duplicate. The comparison is case-sensitive: "Cat" and "cat" are two words.
        if (row != replacingRow && words[row] == result.word) {
            result.problem = WordProblem::Duplicate;
            result.otherRow = row;
            break;
        }
    }
    return result;
}

namespace {

// The row's own problem, before another row is looked at.
WordCheck checkAlone(const QStringList& words, qsizetype row)
{
    WordCheck result;
    result.word = words[row];
    if (row >= kMaxWords)
        result.problem = WordProblem::TooMany;
    else if (result.word.isEmpty())
        result.problem = WordProblem::Empty;
    else
        findLacking(result);
    return result;
}

} // namespace

// Two passes over the list with a hash between them, instead of comparing each row with all
// others. For "a", "b", "a", "a" the hash holds {0, 2} for "a": row 0 points at row 2, and rows 2
// and 3 point at row 0.
QList<WordCheck> checkRows(const QStringList& words)
{
    // Each word's first two rows: enough to point every copy at another one.
    QHash<QString, std::pair<qsizetype, qsizetype>> rows;
    for (qsizetype row = 0; row < words.size(); ++row) {
        auto found = rows.find(words[row]);
        if (found == rows.end())
            rows.insert(words[row], {row, -1});
        else if (found->second < 0)
            found->second = row;
    }
    QList<WordCheck> checks;
    checks.reserve(words.size());
    for (qsizetype row = 0; row < words.size(); ++row) {
        WordCheck result = checkAlone(words, row);
        const auto [first, second] = rows.value(words[row]);
        // A row's own problem takes precedence, so two empty rows are both reported as empty, not
        // as duplicates.
        if (result.problem == WordProblem::None && second >= 0) {
            result.problem = WordProblem::Duplicate;
            result.otherRow = row == first ? second : first;
        }
        checks.append(result);
    }
    return checks;
}

QString message(const WordCheck& check)
{
    switch (check.problem) {
    case WordProblem::None:
        return {};
    case WordProblem::Empty:
        return QStringLiteral("単語を入力してください");
    case WordProblem::NotOnKeyboard: {
        // A few of them name the fault; a file that is not a word list would list hundreds.
        constexpr qsizetype kNamed = 5;
        QString characters;
        for (qsizetype i = 0; i < check.lacking.size() && i < kNamed; ++i)
            characters += QStringLiteral("「") + shownCharacter(check.lacking[i]) + QStringLiteral("」");
        if (check.lacking.size() > kNamed)
            characters += QStringLiteral("など");
        return characters + QStringLiteral("は単語練習で出題できない文字です");
    }
    case WordProblem::TooMany:
        return QStringLiteral("登録できる単語は %1 語までです").arg(kMaxWords);
    case WordProblem::Duplicate:
        return QStringLiteral("「%1」は %2 番目にもあります").arg(check.word).arg(check.otherRow + 1);
    }
    return {};
}

QStringList characters(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary returns -1 past the end, which also ends the loop at once for an empty text.
    while (finder.toNextBoundary() > 0) {
        result.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return result;
}

QString lengthNote(const QString& word)
{
    const qsizetype length = characters(word).size();
    if (length <= kWordLineCharacters)
        return {};
    return QStringLiteral(
               "%1 文字の単語です。単語練習の行に収まるのは %2 文字までで、長い単語は中ほどしか見えません")
        .arg(length)
        .arg(kWordLineCharacters);
}

// Duplicates are not looked for here, so they do not keep a list from being saved.
std::optional<std::pair<qsizetype, WordCheck>> firstUnsavable(const QStringList& words)
{
    for (qsizetype row = 0; row < words.size(); ++row) {
        const WordCheck result = checkAlone(words, row);
        if (result.refused())
            return std::pair{row, result};
    }
    return std::nullopt;
}

std::optional<QString> fileLine(const QString& word)
{
    // A line break would split the word into two items when read back. The empty case must also
    // leave here, because front() and back() below need at least one character.
    if (word.isEmpty() || word.contains(u'\r') || word.contains(u'\n'))
        return std::nullopt;
    // A bare comma would separate items, and blanks at the edges need the quotes to mark them as
    // part of the word. So a,b is written as "a,b", while a quote in the middle, as in a"b, needs
    // none.
    const bool needsQuotes = word.contains(u',') || word.startsWith(u'"') || Blanks::isBlank(word.front()) ||
                             Blanks::isBlank(word.back());
    if (!needsQuotes)
        return word;
    // A quoted item ends at the next quote, so a quote cannot stand inside one.
    if (word.contains(u'"'))
        return std::nullopt;
    return u'"' + word + u'"';
}

// All or nothing: one word that cannot be written as a line gives no bytes, rather than a file
// with that word left out.
std::optional<QByteArray> fileBytes(const QStringList& words)
{
    QString text;
    for (const QString& word : words) {
        const std::optional<QString> line = fileLine(word);
        if (!line)
            return std::nullopt;
        text += *line + QStringLiteral("\r\n");
    }
    return Cp932::encode(text);
}

QStringList entriesOf(const QString& text, ImportFormat format)
{
    // The pair \r\n stands first so that it matches as one line end, not two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList items =
        format == ImportFormat::WordList ? WordLists::ItemsOf(text) : text.split(lineEnd);
    QStringList entries;
    for (const QString& item : items) {
        const QString word = entryWord(item);
        // Blank lines are dropped here, so checkImport does not list them among the refused
        // entries.
        if (!word.isEmpty())
            entries.append(word);
    }
    return entries;
}

// Text in UTF-16 with Latin letters holds zero bytes too, so it also counts as not being text.
bool isText(const QByteArray& bytes)
{
    return !bytes.contains('\0');
}

QString decodeImported(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    // The decoder converts only when its result becomes a QString. The declared type therefore
    // matters: with auto, hasError would be asked before anything was decoded.
    QString text = utf8(bytes);
    if (utf8.hasError())
        return Cp932::decode(bytes);
    // A byte order mark left in place would become part of the first word.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

ImportResult checkImport(const QStringList& words, const QStringList& entries)
{
    ImportResult result;
    // Accepted entries join this copy, so later ones are checked against them as well. With "cat"
    // in the list, importing "dog", "dog" accepts both and counts one duplicate. The caller's list
    // stays as it was.
    QStringList running = words;
    for (const QString& entry : entries) {
        const WordCheck checked = check(running, entry);
        if (checked.refused()) {
            result.refused.append(checked);
            continue;
        }
        if (checked.problem == WordProblem::Duplicate)
            ++result.duplicates;
        running.append(checked.word);
        result.accepted.append(checked.word);
    }
    return result;
}

FileRead read(const QString& path)
{
    const FileReader::Result file = FileReader::read(path, kMaxFileBytes);
    switch (file.status) {
    case FileReader::Status::Ok:
        // The items are returned as read, without entryWord or check; checkRows can then show what
        // is wrong with each row.
        return {FileStatus::Read, WordLists::ItemsOf(Cp932::decode(file.bytes))};
    case FileReader::Status::Missing:
        return {FileStatus::Missing, {}};
    case FileReader::Status::TooLarge:
    case FileReader::Status::NotRegular:
    case FileReader::Status::Unreadable:
        break;
    }
    return {FileStatus::Unreadable, {}};
}

FileRead readProgramList(const QString& appDir)
{
    const QString kept = appDir + kProgramCopyName;
    // Once the copy exists, the file under the usual name may hold the user's own words. A copy
    // that exists but cannot be read gives Unreadable, with no second try at the other file.
    return read(QFileInfo::exists(kept) ? kept : appDir + kFileName);
}

SaveResult save(const QStringList& words, const QString& dataDir, const QString& appDir)
{
    // No data folder fixed yet: a relative path would land wherever the program was started from.
    if (dataDir.isEmpty())
        return SaveResult::WriteFailed;
    // This and the encoding come before any file is touched, so a refused list leaves both files
    // unchanged.
    if (firstUnsavable(words))
        return SaveResult::NotSavable;
    const std::optional<QByteArray> bytes = fileBytes(words);
    if (!bytes)
        return SaveResult::NotSavable;

    const QString target = dataDir + kFileName;
    const QString kept = appDir + kProgramCopyName;
    // The copy is made only while there is none. A later save would otherwise overwrite the
    // program's list in it with the user's words.
    if (sameFolder(dataDir, appDir) && !QFileInfo::exists(kept) && QFileInfo::exists(target)) {
        // Without the copy, the program's own list would be gone with this save.
        const FileReader::Result own = FileReader::read(target, kMaxFileBytes);
        // If the copy cannot be made, the save stops before the target is replaced.
        if (!own.ok() || !DurableFile::replace(kept, own.bytes))
            return SaveResult::WriteFailed;
    }
    return DurableFile::replace(target, *bytes) ? SaveResult::Saved : SaveResult::WriteFailed;
}

} // namespace WordListDocument
