/*
 * Turns the bytes of a word list into entries that can be edited, and back, so that lines nobody
 * touched come out byte for byte as they were. Reading keeps each entry's raw line, together with
 * the blank and comment lines above it; writing plays these back in order and composes a new line
 * only for an added or changed entry. Removing an entry hands its comment lines on. Lines with
 * mistakes are read as entries too, and problemOf is what tells whether one can be used.
 */
#include "japanese/JapaneseListText.h"

#include "japanese/JisKeys.h"
#include "japanese/RomajiMachine.h"

#include <QStringDecoder>

namespace JapaneseListText {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool isNoteOrBlank(const QString& trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(u'#');
}

// The line's text without its end.
QString textOf(const QByteArray& line)
{
    QByteArray body = line;
    if (body.endsWith('\n'))
        body.chop(1);
    if (body.endsWith('\r'))
        body.chop(1);
    return QString::fromUtf8(body);
}

QByteArray endOf(const QByteArray& line)
{
    // The longer end is tested first, since a line ending in CR LF also ends in LF. A last line
    // without an end gives an empty result.
    if (line.endsWith("\r\n"))
        return "\r\n";
    if (line.endsWith('\n'))
        return "\n";
    return {};
}

// The first character of the reading, taken alone, that no way types; none when each does.
QString untypeableCharacter(const QString& reading, bool kana)
{
    qsizetype i = 0;
    while (i < reading.size()) {
        // A character with its pair, as the user sees it.
        const qsizetype length = reading.at(i).isHighSurrogate() && i + 1 < reading.size() ? 2 : 1;
        const QString character = reading.mid(i, length);
        // A surrogate pair is two QChars while the kana lookup takes one, so such a character
        // counts as untypeable in かな.
        const bool typed = kana ? length == 1 && JisKeys::strokesOfKana(character.at(0)).has_value()
                                : RomajiMachine::build(character).has_value();
        if (!typed)
            return character;
        i += length;
    }
    return QString();
}

} // namespace

bool read(const QByteArray& bytes, Document& document)
{
    // Cleared before decoding, so a failed read leaves an empty document and not the earlier one.
    document = Document{};
    // Stateless makes a character cut off at the end of the bytes an error, not something held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes); // decoded here, so that hasError knows
    if (decoder.hasError())
        return false;
    // The decoded text served only as a check. Lines are cut from the bytes, so they can be
    // written back exactly; no byte inside a multi-byte UTF-8 character equals LF.
    QByteArray rest = bytes;
    if (rest.startsWith(kByteOrderMark)) {
        document.byteOrderMark = kByteOrderMark;
        rest.remove(0, kByteOrderMark.size());
    }
    bool lineEndSeen = false;
    QByteArray pending;
    qsizetype start = 0;
    while (start < rest.size()) {
        qsizetype end = rest.indexOf('\n', start);
        end = end < 0 ? rest.size() : end + 1;
        const QByteArray line = rest.mid(start, end - start);
        start = end;
        // The first line that has an end decides which end added lines get.
        if (!lineEndSeen && !endOf(line).isEmpty()) {
            document.lineEnd = endOf(line);
            lineEndSeen = true;
        }
        const QString lineText = textOf(line);
        const QString trimmed = lineText.trimmed();
        if (isNoteOrBlank(trimmed)) {
            pending += line;
            continue;
        }
        // The tab is looked for in the untrimmed text: in "<TAB>いぬ" trimming first would lose the
        // tab and make the reading the written form. Further tabs stay in the reading, where
        // problemOf reports them.
        const qsizetype tab = lineText.indexOf(u'\t');
        Entry entry = tab < 0 ? Entry{trimmed, QString()}
                              : Entry{lineText.left(tab).trimmed(), lineText.mid(tab + 1).trimmed()};
        entry.before = pending;
        entry.line = line;
        entry.readWritten = entry.written;
        entry.readReading = entry.reading;
        document.entries.append(entry);
        pending.clear();
    }
    // Notes and blank lines below the last entry belong to no entry, so they are kept apart.
    document.after = pending;
    return true;
}

QByteArray write(const Document& document)
{
    QByteArray out = document.byteOrderMark;
    // A line added after a last line that had no end of its own is put on a line of its own.
    const auto append = [&](const QByteArray& bytes) {
        if (bytes.isEmpty())
            return;
        // The size check keeps a line end from being put in front of the very first line.
        if (out.size() > document.byteOrderMark.size() && !out.endsWith('\n'))
            out += document.lineEnd;
        out += bytes;
    };
    for (const Entry& entry : document.entries) {
        append(entry.before);
        if (entry.unchanged()) {
            append(entry.line);
            continue;
        }
        // An added entry has no raw line and takes the document's line end; a changed one keeps
        // its own, or gets the document's if it was an unfinished last line.
        const QByteArray end = entry.line.isEmpty() ? document.lineEnd : endOf(entry.line);
        append((entry.written + u'\t' + entry.reading).toUtf8() + (end.isEmpty() ? document.lineEnd : end));
    }
    append(document.after);
    return out;
}

void remove(Document& document, qsizetype index)
{
    if (index < 0 || index >= document.entries.size())
        return;
    // This must be a copy, as removeAt destroys the entry. The notes then go in front of those of
    // the entry that moved into this index, which keeps their order in the file.
    const QByteArray notes = document.entries[index].before;
    document.entries.removeAt(index);
    if (index < document.entries.size())
        document.entries[index].before.prepend(notes);
    else
        document.after.prepend(notes);
}

QString problemOf(const Entry& entry)
{
    // A tab inside a field would move the split at the next reading: "a<TAB>b" with reading "c"
    // would come back as "a" and "b<TAB>c".
    if (entry.written.contains(u'\t') || entry.reading.contains(u'\t'))
        return QStringLiteral("書き方と読みにタブは使えません。");
    if (entry.written.isEmpty() || entry.reading.isEmpty())
        return QStringLiteral("書き方か読みが空です。");
    const JapaneseList::Typeable ways = JapaneseList::typeable(entry.reading);
    const auto named = [](const QString& character) {
        // When every character can be typed alone but the reading as a whole cannot, the message
        // names none.
        return character.isEmpty() ? QString() : QStringLiteral("：「%1」").arg(character);
    };
    if (!ways.romaji)
        return QStringLiteral("読みにローマ字入力で打てない文字があります") +
               named(untypeableCharacter(entry.reading, false)) + u'。';
    if (!ways.kana)
        return QStringLiteral("読みにかな入力で打てない文字があります") +
               named(untypeableCharacter(entry.reading, true)) + u'。';
    return QString();
}

} // namespace JapaneseListText
