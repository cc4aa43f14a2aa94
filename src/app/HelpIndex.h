#pragma once

#include <QList>
#include <QString>

#include <optional>

struct HelpKeyword
{
    QString keyword;
    QString page; // a page of the help folder, optionally with "#anchor"
};

// The help set KBR.HLP: a UTF-8 text of lines "title|…", "contents|page" and
// "keyword|word|page"; lines starting with ';' and blank lines are ignored. Pages are plain file
// names inside the help folder, so an edited index cannot lead the viewer anywhere else; a line
// naming any other path is skipped.
class HelpIndex
{
public:
    // nullopt when the text names no contents page.
    static std::optional<HelpIndex> parse(const QString& text);
    // nullopt when the file is missing, unreadable, not a regular file, too large or names no
    // contents page.
    static std::optional<HelpIndex> load(const QString& path);

    static bool isPlainPageName(const QString& page);

    const QString& title() const { return m_title; }
    const QString& contentsPage() const { return m_contentsPage; }
    const QList<HelpKeyword>& keywords() const { return m_keywords; }

    // Keywords that contain the typed text, those that begin with it first, each group in index
    // order. Case, half and full width and katakana against hiragana do not matter.
    QList<HelpKeyword> search(const QString& typed) const;

private:
    QString m_title;
    QString m_contentsPage;
    QList<HelpKeyword> m_keywords;
};
