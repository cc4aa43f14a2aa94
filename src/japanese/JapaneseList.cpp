/*
 * Turns a tab-separated word list into drill items and collects a numbered problem for each
 * rejected line. Loading reads the bytes and passes them to the parser, which decodes, splits and
 * checks them; a reading is kept only if both typing machines can be built from it. Bad lines do
 * not stop the rest, while bytes that are not UTF-8 reject the whole file.
 */
#include "japanese/JapaneseList.h"

#include "app/AppState.h"
#include "japanese/KanaMachine.h"
#include "japanese/RomajiMachine.h"
#include "settings/FileReader.h"

#include <QStringDecoder>

namespace JapaneseList {

QString pathOf(const AppState& state, int list)
{
    if (list < 0 || list >= int(Table.size()))
        return {};
    // The folder and file name are joined without a separator, so both folder strings must end in
    // one.
    const QString& folder =
        list == kRegisteredList && !state.DataDir.isEmpty() ? state.DataDir : state.AppDir;
    return folder + Table[size_t(list)].fileName.toString();
}

Typeable typeable(QStringView reading)
{
    return {RomajiMachine::build(reading).has_value(), KanaMachine::build(reading).has_value()};
}

Load parse(const QByteArray& bytes)
{
    Load result;
    // Stateless makes a character cut off at the end of the bytes an error instead of a remainder
    // kept for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        result.status = Status::NotUtf8;
        return result;
    }
    // A mark left in place would become part of the first written form, or hide a leading "#".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Skipped lines count too, so the number matches the line in a text editor.
        const int lineNumber = int(index + 1);
        const QString line = lines[index].endsWith(u'\r') ? lines[index].chopped(1) : lines[index];
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // The tab is sought in the untrimmed line: a line with a tab before the reading and no
        // written form is then Empty, not NoTab.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            result.problems.append({lineNumber, LineProblem::Kind::NoTab});
            continue;
        }
        // Only the first tab separates; a later one inside the reading stays part of it.
        Item item{line.left(tab).trimmed(), line.mid(tab + 1).trimmed()};
        if (item.written.isEmpty() || item.reading.isEmpty()) {
            result.problems.append({lineNumber, LineProblem::Kind::Empty});
            continue;
        }
        const Typeable ways = typeable(item.reading);
        // Romaji is reported first, so a reading that fails both ways gives NotRomaji.
        if (!ways.romaji || !ways.kana) {
            result.problems.append(
                {lineNumber, ways.romaji ? LineProblem::Kind::NotKana : LineProblem::Kind::NotRomaji});
            continue;
        }
        result.items.append(std::move(item));
    }
    // NoItems also covers a file whose every line was rejected; the problems are still returned.
    result.status = result.items.isEmpty() ? Status::NoItems : Status::Loaded;
    return result;
}

Load load(const QString& path)
{
    const FileReader::Result file = FileReader::read(path, FileReader::kWordListLimit);
    // Every read failure gives a default Load, whose status is Missing.
    if (!file.ok())
        return {};
    return parse(file.bytes);
}

QString message(const LineProblem& problem)
{
    QString text;
    switch (problem.kind) {
    case LineProblem::Kind::NoTab:
        text = QStringLiteral("%1 行目: 書き方と読みの間にタブがありません。");
        break;
    case LineProblem::Kind::Empty:
        text = QStringLiteral("%1 行目: 書き方か読みが空です。");
        break;
    case LineProblem::Kind::NotRomaji:
        text = QStringLiteral("%1 行目: 読みにローマ字入力で打てない文字があります。");
        break;
    case LineProblem::Kind::NotKana:
        text = QStringLiteral("%1 行目: 読みにかな入力で打てない文字があります。");
        break;
    }
    return text.arg(problem.line);
}

QString message(Status status)
{
    switch (status) {
    case Status::Loaded:
        // Success has no message, so the text is empty.
        return {};
    case Status::Missing:
        return QStringLiteral("リストのファイルを読めません。");
    case Status::NotUtf8:
        return QStringLiteral("リストのファイルが UTF-8 の文字ではありません。");
    case Status::NoItems:
        return QStringLiteral("リストに練習できる項目がありません。");
    }
    return {};
}

} // namespace JapaneseList
