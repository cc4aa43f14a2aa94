/*
 * Converts a tab-separated word list between bytes and entries, and words the reason an entry
 * cannot be drilled. Reading is lenient and leaves judging to the separate problem check, so an
 * unfinished line can still be edited.
 */
#include "japanese/JapaneseListText.h"

#include <QStringDecoder>

namespace JapaneseListText {

bool read(const QByteArray& bytes, QList<Entry>& entries)
{
    entries.clear();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    // Left in place, the byte order mark would hide a "#" opening the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // Only the first tab splits, so "a<TAB>b<TAB>c" gets the reading "b<TAB>c", which
        // problemOf then reports.
        const qsizetype tab = line.indexOf(u'\t');
        entries.append(tab < 0 ? Entry{trimmed, QString()}
                               : Entry{line.left(tab).trimmed(), line.mid(tab + 1).trimmed()});
    }
    return true;
}

QByteArray write(const QList<Entry>& entries)
{
    QString text;
    for (const Entry& entry : entries)
        text += entry.written + u'\t' + entry.reading + u'\n';
    return text.toUtf8();
}

QString problemOf(const Entry& entry)
{
    if (entry.written.contains(u'\t') || entry.reading.contains(u'\t'))
        return QStringLiteral("書き方と読みにタブは使えません。");
    if (entry.written.isEmpty() || entry.reading.isEmpty())
        return QStringLiteral("書き方か読みが空です。");
    // Both input ways must be able to type the reading; romaji is reported first if both fail.
    const JapaneseList::Typeable ways = JapaneseList::typeable(entry.reading);
    if (!ways.romaji)
        return QStringLiteral("読みにローマ字入力で打てない文字があります。");
    if (!ways.kana)
        return QStringLiteral("読みにかな入力で打てない文字があります。");
    return QString();
}

} // namespace JapaneseListText
