#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <optional>
#include <vector>

// The settings file as bytes in code page 932, with an index of its sections built in one pass.
//
// Names of sections and keys match without regard to the case of the single-byte letters A-Z;
// blanks (space, tab) around a name are not part of it. Double-byte characters are walked as
// units, so the second byte of one (0x40-0xFC) is never taken for a letter, a bracket, "=" or ";".
// Full-width letters are separate characters of the code page and are not folded: "Ａ" and "ａ"
// are different names, as they were on the systems the file format comes from.
//
// A line is a header when its first non-blank byte is "[" and it holds a "]" (the name runs to the
// first one), a comment when its first non-blank byte is ";", and an entry when it holds "=" (key
// before the first one, value after it, both without surrounding blanks). A "[" line without "]"
// is no header and no entry: the lines after it stay in the section above. Anything else, and
// every entry before the first header, belongs to no key. Lines end at CR LF, LF or CR.
class IniDocument
{
public:
    struct Write
    {
        QByteArray section;
        QByteArray key;
        QByteArray value;
    };

    IniDocument() = default;
    explicit IniDocument(QByteArray bytes);

    // The value of the first entry of the key in the first section of that name, without its
    // surrounding blanks; nullopt when the section or the key is missing.
    std::optional<QByteArrayView> value(QByteArrayView section, QByteArrayView key) const;

    // The file after the writes, one after the other: an existing key keeps its line and the file's
    // spelling of its name, only its value is replaced (a value already stored changes nothing);
    // a new key goes after the last non-blank line of its section, a new section at the end of the
    // file. Every other byte stays as it was; new lines end in CR LF. The result is the file that
    // the writes one by one would leave, each read back before the next, blanks around the
    // values included.
    QByteArray applied(const std::vector<Write>& writes) const;

    const QByteArray& bytes() const { return m_bytes; }

    // The name as it is compared: without surrounding blanks, single-byte letters in lower case.
    static QByteArray foldedName(QByteArrayView name);
    static QByteArrayView trimmed(QByteArrayView text);

private:
    // Only the headers are indexed, by a hash of their folded names kept apart from the rest, so
    // that a lookup scans one small array and compares names only on a hash match. Nothing is
    // allocated per section, and the lines of a section are looked at only when it is asked for:
    // a file of ten thousand users is indexed in a few milliseconds.
    struct Section
    {
        QByteArrayView name;     // trimmed, as in the file
        qsizetype bodyBegin = 0; // the line after the header
        qsizetype bodyEnd = 0;   // the next header line, or the end of the file
    };
    struct InsertionPoint
    {
        qsizetype at = 0;        // just after the last non-blank line of the section
        bool needsBreak = false; // that line is the last of the file and has no line end
    };
    struct Entry
    {
        qsizetype valueBegin = 0; // where the trimmed value lies in the file
        qsizetype valueEnd = 0;
        qsizetype contentEnd = 0; // the line's end, after the blanks that follow the value
        QByteArrayView key;       // trimmed
        QByteArrayView value;     // trimmed
    };

    // The first section of that (folded) name, or -1.
    int findSection(QByteArrayView foldedName) const;
    InsertionPoint insertionPoint(const Section& section) const;
    template <typename Visit> void forEachEntry(const Section& section, Visit visit) const;

    // The steps of applied(): the writes gathered by the section they go to, each section read once
    // from the file (touchedSections, touchedSection), then the file spliced with what changed
    // (spliced).
    struct TouchedSection;
    std::vector<TouchedSection> touchedSections(const std::vector<Write>& writes) const;
    TouchedSection touchedSection(QByteArrayView foldedName, QByteArrayView spelledName) const;
    QByteArray spliced(const std::vector<TouchedSection>& touched) const;

    QByteArray m_bytes;
    std::vector<Section> m_sections;
    std::vector<quint64> m_sectionHashes; // one per section, in file order
};
