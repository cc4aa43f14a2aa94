#pragma once

#include "app/AppState.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Why a word cannot go into the registered list as entered, or what is worth telling about it.
enum class WordProblem
{
    None,
    Empty,         // nothing left once the blanks around it are dropped
    NotOnKeyboard, // a character the drill cannot ask for: it would skip the word
    TooMany,       // the list already holds as many words as the drill keeps
    Duplicate,     // accepted, but the list holds the same word already
};

struct WordCheck
{
    WordProblem problem = WordProblem::None;
    QString word;                // the entry as the list keeps it: without blanks around it
    QStringList lacking;         // NotOnKeyboard: the characters no key types, each once, in order
    qsizetype firstLacking = -1; // NotOnKeyboard: where the first of them stands in word (UTF-16 units)
    qsizetype otherRow = -1;     // Duplicate: the row that holds the word already

    // Refused outright; a duplicate only asks.
    bool refused() const { return problem != WordProblem::None && problem != WordProblem::Duplicate; }
};

// The registered words as the editor holds them: every check a word goes through before it enters
// the list, and the list's file, ttango.dat, written so that the word drill's loader reads back
// exactly these words. The list itself is a plain QStringList, changed by the editor's commands.
namespace WordListDocument {

enum class ImportFormat
{
    OneWordPerLine, // plain text: every line one word, commas and quotes part of it
    WordList,       // the word lists' own form: items split at commas, quotes keep a comma in a word
};

struct ImportResult
{
    QStringList accepted;     // in the order given
    QList<WordCheck> refused; // each with its reason
    qsizetype duplicates = 0; // accepted words that the list (or the import) held already
};

enum class FileStatus
{
    Read,
    Missing,   // no such file: an empty list
    Unreadable // the file is there but could not be read
};

struct FileRead
{
    FileStatus status = FileStatus::Missing;
    QStringList words;
};

enum class SaveResult
{
    Saved,
    NotSavable,  // a word the drill would not read back as shown, or too many words
    WriteFailed, // nothing was changed on disk
};

inline constexpr qsizetype kMaxWords = kWordListSlots;
inline const QString kFileName = QStringLiteral("ttango.dat");
// The characters of a word the word drill's line shows whole: 473 pixels at 12 pixels for each
// character of its 18-point fixed-pitch gothic font. Of a longer word it shows only the middle.
inline constexpr qsizetype kWordLineCharacters = 39;
// The program's own list, kept aside the first time the editor replaces it in the program folder
// (when that folder is also the data folder), so that it can still be restored.
inline const QString kProgramCopyName = QStringLiteral("ttango.org");

// The entry with the blanks around it dropped, as the loader drops them around an item, and the
// yen sign that some keyboard layouts give for the yen key taken as that key's backslash (0x5C),
// as the drill takes it.
QString entryWord(const QString& entry);

// The first problem of entry going into words: at replacingRow (an edit) or as a new word (-1).
// Order: empty, a character no key types, too many words, duplicate.
WordCheck check(const QStringList& words, const QString& entry, qsizetype replacingRow = -1);

// The problem of each word as the list holds it (a word read from a file may keep blanks around it
// that an entry drops): beyond the words the drill keeps, empty, a character no key types, or the
// same word in another row. Row by row, in time linear in the words.
QList<WordCheck> checkRows(const QStringList& words);

// What the learner is told about a problem, in the program's words.
QString message(const WordCheck& check);
// Told of a word the drill's line cannot show whole; empty for one that fits.
QString lengthNote(const QString& word);

// The characters of text as a reader sees them: a character outside the basic plane (an emoji, a
// rare kanji) is one, and so is a letter with the marks that combine with it.
QStringList characters(const QString& text);

// The first row that saving would not write as shown, with its reason; the list is savable when
// there is none.
std::optional<std::pair<qsizetype, WordCheck>> firstUnsavable(const QStringList& words);

// One line of the file for word, without its line end: quoted when a comma or a blank at either
// end would otherwise split or lose part of it. None for a word no line can carry (a line end,
// or a quote in a word that needs quoting).
std::optional<QString> fileLine(const QString& word);
// The whole file in code page 932 with CR LF after every line; none when a word cannot be
// written (see fileLine) or encoded.
std::optional<QByteArray> fileBytes(const QStringList& words);

// The entries of an imported text or a paste, blanks around each dropped and blank ones left out.
QStringList entriesOf(const QString& text, ImportFormat format);
// Whether an imported file can be text at all: a NUL byte is never part of a word list.
bool isText(const QByteArray& bytes);
// Text of an imported file: UTF-8 when it is valid UTF-8 (a byte-order mark dropped), code page
// 932 otherwise.
QString decodeImported(const QByteArray& bytes);
// The entries checked in order against words and the ones accepted before them.
ImportResult checkImport(const QStringList& words, const QStringList& entries);

// Every item of the file at path, as the loader splits them (also those the drill would skip).
FileRead read(const QString& path);
// The program's own list: its kept copy when there is one, else the program folder's file.
FileRead readProgramList(const QString& appDir);

// Writes words as dataDir's ttango.dat, all or nothing. When dataDir is the program folder, the
// program's own list is kept aside first (once), so restoring it stays possible.
SaveResult save(const QStringList& words, const QString& dataDir, const QString& appDir);

} // namespace WordListDocument
