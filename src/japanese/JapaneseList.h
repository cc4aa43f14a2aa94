#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>

struct AppState;

// A list of the Japanese drill: a UTF-8 text file of "written<TAB>reading" lines. The shipped
// lists lie in the program folder's japanese/ folder; the user's own list in the data folder.
namespace JapaneseList {

struct ListFile
{
    QStringView fileName; // relative to the program folder (the registered list: the data folder)
    QStringView listName; // as the setup dialog lists it and the history keeps it
};

inline constexpr std::array<ListFile, 7> Table{{
    {u"japanese/grade1-2.txt", u"言葉（小学１・２年）"},
    {u"japanese/grade3-4.txt", u"言葉（小学３・４年）"},
    {u"japanese/grade5-6.txt", u"言葉（小学５・６年）"},
    {u"japanese/prefectures.txt", u"都道府県と県庁所在地"},
    {u"japanese/proverbs.txt", u"ことわざ"},
    {u"japanese/sentences.txt", u"短い文"},
    {u"nihongo.txt", u"登録日本語"},
}};
inline constexpr int kRegisteredList = 6;

// Where list `list` of Table is read from: the program folder, or for the registered list the
// data folder (the program folder while there is no data folder). Empty for an index off the table.
QString pathOf(const AppState& state, int list);

struct Item
{
    QString written;
    QString reading;
};

// Whether a reading can be typed in each way.
struct Typeable
{
    bool romaji = false;
    bool kana = false;
    bool both() const { return romaji && kana; }
};
Typeable typeable(QStringView reading);

enum class Status
{
    Loaded,
    Missing, // no such file, or not a regular file, or too large, or unreadable
    NotUtf8, // the bytes are not UTF-8 text
    NoItems  // not a single usable line
};

// A line that was left out, numbered from 1.
struct LineProblem
{
    enum class Kind
    {
        NoTab,     // no tab between the written form and the reading
        Empty,     // the written form or the reading is empty
        NotRomaji, // the reading holds a character no ローマ字 spelling types
        NotKana    // the reading holds a character no key types in かな input (a digit, ヵ ...)
    };
    int line;
    Kind kind;
};

struct Load
{
    Status status = Status::Missing;
    QList<Item> items;           // the usable lines, in file order
    QList<LineProblem> problems; // the lines left out
};

// Blank lines and lines starting with "#" are skipped; a UTF-8 byte order mark and CR LF line
// ends are accepted; blanks around the two fields are dropped.
Load parse(const QByteArray& bytes);
Load load(const QString& path);

// The problem as the editor and the setup dialog say it.
QString message(const LineProblem& problem);
QString message(Status status);

} // namespace JapaneseList
