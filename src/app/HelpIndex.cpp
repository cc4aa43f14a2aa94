/*
 * Turns the text of a help index into a title, a contents page and a keyword list, and answers
 * keyword lookups over that list. load reads the file and hands its text to parse, which drops
 * unusable lines, fails without a contents page and sorts the keywords once. Sorting and searching
 * compare folded text, while the stored keywords keep their original spelling.
 */
#include "app/HelpIndex.h"

#include "settings/FileReader.h"

#include <QStringList>

#include <algorithm>

namespace {

// Folds the differences a reader does not care about when looking a word up.
QString folded(const QString& text)
{
    // Normalizing comes first because it widens half-width katakana, which the loop then shifts to
    // hiragana: ｶﾅ becomes カナ, then かな.
    QString result = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u >= u'ァ' && u <= u'ヶ')
            c = QChar(static_cast<char16_t>(u - (u'ァ' - u'ぁ')));
    }
    return result;
}

} // namespace

bool HelpIndex::isPlainPageName(const QString& page)
{
    // Only the part before the first '#' is judged, so "keys.html#top" passes as "keys.html",
    // while "#top" alone fails as empty.
    const QString file = page.section(QLatin1Char('#'), 0, 0);
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String(".."))
        return false;
    return !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\')) &&
           !file.contains(QLatin1Char(':'));
}

std::optional<HelpIndex> HelpIndex::parse(const QString& text)
{
    HelpIndex index;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // The field count must match the kind exactly, so a keyword that itself contains '|' loses
        // its line.
        const QStringList fields = line.split(QLatin1Char('|'));
        const QString kind = fields.first().trimmed();
        if (kind == QLatin1String("title") && fields.size() == 2) {
            index.m_title = fields[1].trimmed();
        } else if (kind == QLatin1String("contents") && fields.size() == 2) {
            const QString page = fields[1].trimmed();
            if (isPlainPageName(page))
                index.m_contentsPage = page;
        } else if (kind == QLatin1String("keyword") && fields.size() == 3) {
            HelpKeyword entry{fields[1].trimmed(), fields[2].trimmed()};
            if (!entry.keyword.isEmpty() && isPlainPageName(entry.page))
                index.m_keywords.append(entry);
        }
    }
    if (index.m_contentsPage.isEmpty())
        return std::nullopt;
    // The index lists its Japanese keywords in the order of their readings, which only its writer
    // knows; the Latin ones (PDF, kbr.dat, ＣＳＶ) go first, in alphabetical order whatever their
    // case and width, as a reader looks them up.
    const auto latin = [](const QString& folded) {
        // Folding has already turned ＣＳＶ into csv, so a to z suffices here; the empty check guards
        // folded[0].
        return !folded.isEmpty() && folded[0] >= u'a' && folded[0] <= u'z';
    };
    std::stable_sort(index.m_keywords.begin(), index.m_keywords.end(),
                     [&](const HelpKeyword& a, const HelpKeyword& b) {
                         const QString foldedA = folded(a.keyword);
                         const QString foldedB = folded(b.keyword);
                         if (latin(foldedA) != latin(foldedB))
                             return latin(foldedA);
                         // Two Japanese keywords compare as equal in both directions, so the
                         // stable sort keeps their file order.
                         return latin(foldedA) && foldedA < foldedB;
                     });
    return index;
}

std::optional<HelpIndex> HelpIndex::load(const QString& path)
{
    const FileReader::Result file = FileReader::read(path, FileReader::kHelpLimit);
    if (!file.ok())
        return std::nullopt;
    return parse(QString::fromUtf8(file.bytes));
}

QList<HelpKeyword> HelpIndex::search(const QString& typed) const
{
    // Empty input is a prefix of every keyword, so it lists the whole index in order.
    const QString wanted = folded(typed.trimmed());
    QList<HelpKeyword> starting;
    QList<HelpKeyword> containing;
    for (const HelpKeyword& entry : m_keywords) {
        const QString keyword = folded(entry.keyword);
        if (keyword.startsWith(wanted))
            starting.append(entry);
        else if (keyword.contains(wanted))
            containing.append(entry);
    }
    return starting + containing;
}
