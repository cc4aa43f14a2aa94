#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>

struct AppState;

// The nine word lists of the word drill: plain code page 932 files in the program folder (the
// registered list also in the data folder), read only. A list's index is the word drill's CourseNo.
namespace WordLists {

struct WordListFile
{
    int index;
    QStringView fileName;
    QStringView listName; // as the setup dialog lists it and the word score tables label it
};

inline constexpr std::array<WordListFile, 9> Table{{
    {0, u"tkiso.dat", u"基礎英単語"},
    {1, u"tbasic.dat", u"ＢＡＳＩＣ"},
    {2, u"tc.dat", u"Ｃ言語"},
    {3, u"tdos.dat", u"ＭＳ－ＤＯＳ"},
    {4, u"tcobol.dat", u"ＣＯＢＯＬ"},
    {5, u"tfort.dat", u"ＦＯＲＴＲＡＮ"},
    {6, u"tcasl.dat", u"ＣＡＳＬ"},
    {7, u"tvbasic.dat", u"Ｖｉｓｕａｌ ＢＡＳＩＣ"}, // one half-width blank
    {8, u"ttango.dat", u"登録単語"},
}};

// The one list a user may change; a copy of it in the data folder is read in preference to the
// program's own.
inline constexpr int kRegisteredList = 8;

// The folder (ending in '/') that list listIndex is read from: the data folder for the registered
// list once a copy of it is there, the program folder otherwise.
QString ListFolder(const AppState& state, int listIndex);

enum class WordListStatus
{
    Loaded,
    Missing, // no such list, or the file cannot be opened
    NoWords  // the file holds not a single word the drill can ask for
};

struct WordListLoad
{
    WordListStatus status;
    int16_t lastIndex; // index of the last word read; -1 unless Loaded
};

// Reads list listIndex from appDir (which ends in '/') into state.WordList from slot 0 on; slots
// above the last word keep what they held. Only a Loaded list touches state.WordList.
//
// Items end at a comma or a line end; leading blanks are skipped and trailing blanks of an
// unquoted item dropped. A quoted item runs to the next quote on its line (a comma inside belongs
// to the word); anything between its closing quote and the next comma is ignored. A quote left
// open ends at its line end, the rest of the line being the item: every list holds one item to a
// line, and a forgotten closing quote must not take the lines after it. Empty items are
// skipped, and so is every word holding a character that no key types (in upper case), so the
// drill never asks for a character it cannot light. At most 651 words are kept, the first ones.
WordListLoad LoadWordList(const QString& appDir, int listIndex, AppState& state);

// The items of a list's text as the loader splits them, blanks and quotes handled as above and
// empty items skipped, but every item kept: also those holding a character no key types, and
// beyond the 651 the drill keeps.
QStringList ItemsOf(const QString& text);

} // namespace WordLists
