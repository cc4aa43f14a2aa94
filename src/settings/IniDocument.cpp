#include "settings/IniDocument.h"

#include "settings/Blanks.h"
#include "settings/Cp932.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr bool isTrailByte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0xFC;
}

constexpr char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the character at i: 2 for a lead byte followed by a trail byte, else 1. A lead byte
// without a trail byte stands alone, so a line end after it is still a line end.
qsizetype charLength(const char* data, qsizetype i, qsizetype end)
{
    const auto byte = static_cast<unsigned char>(data[i]);
    if (Cp932::isLeadByte(byte) && i + 1 < end && isTrailByte(static_cast<unsigned char>(data[i + 1])))
        return 2;
    return 1;
}

// The first single-byte occurrence of c in [begin, end), or end.
qsizetype findSingleByte(const char* data, qsizetype begin, qsizetype end, char c)
{
    qsizetype i = begin;
    while (i < end) {
        const qsizetype length = charLength(data, i, end);
        if (length == 1 && data[i] == c)
            return i;
        i += length;
    }
    return end;
}

// Neither CR nor LF can be the second byte of a double-byte character, so line ends are found
// without walking the characters.
qsizetype contentEndOf(const char* data, qsizetype begin, qsizetype size)
{
    const void* lf = std::memchr(data + begin, '\n', static_cast<size_t>(size - begin));
    const qsizetype lfAt = lf ? static_cast<const char*>(lf) - data : size;
    const void* cr = std::memchr(data + begin, '\r', static_cast<size_t>(lfAt - begin));
    return cr ? static_cast<const char*>(cr) - data : lfAt;
}

qsizetype nextLineOf(const char* data, qsizetype contentEnd, qsizetype size)
{
    if (contentEnd >= size)
        return size;
    if (data[contentEnd] == '\r' && contentEnd + 1 < size && data[contentEnd + 1] == '\n')
        return contentEnd + 2;
    return contentEnd + 1;
}

qsizetype skipBlanks(const char* data, qsizetype begin, qsizetype end)
{
    while (begin < end && Blanks::isBlankByte(data[begin]))
        ++begin;
    return begin;
}

// Whether raw (trimmed, as in the file) names the same thing as folded (from foldedName).
bool sameName(QByteArrayView raw, QByteArrayView foldedTarget)
{
    if (raw.size() != foldedTarget.size())
        return false;
    const char* data = raw.data();
    qsizetype i = 0;
    while (i < raw.size()) {
        const qsizetype length = charLength(data, i, raw.size());
        if (length == 2) {
            if (data[i] != foldedTarget[i] || data[i + 1] != foldedTarget[i + 1])
                return false;
        } else if (folded(data[i]) != foldedTarget[i]) {
            return false;
        }
        i += length;
    }
    return true;
}

// FNV-1a over the folded bytes of a name: the same for every spelling that names one section.
quint64 nameHash(QByteArrayView foldedName)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char c : foldedName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The same hash of a name as the file spells it, folded on the way.
quint64 rawNameHash(QByteArrayView raw)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    const char* data = raw.data();
    qsizetype i = 0;
    while (i < raw.size()) {
        const qsizetype length = charLength(data, i, raw.size());
        hash ^= static_cast<unsigned char>(length == 1 ? folded(data[i]) : data[i]);
        hash *= 0x100000001b3ULL;
        if (length == 2) {
            hash ^= static_cast<unsigned char>(data[i + 1]);
            hash *= 0x100000001b3ULL;
        }
        i += length;
    }
    return hash;
}

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

} // namespace

IniDocument::IniDocument(QByteArray bytes) : m_bytes(std::move(bytes))
{
    // A header is a line whose first non-blank byte is "[". Searching for the bracket skips the
    // entries at memory speed; a bracket after anything but blanks at a line start is inside a
    // line (neither a blank nor a line end can be the first byte of a double-byte character, so
    // that look back is safe).
    const char* data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    // Every bracket may begin a header: counted first, the index is made at its size once instead
    // of being copied as it grows, which in a file of 200,000 users costs more than the count.
    size_t brackets = 0;
    for (const char* at = data;
         (at = static_cast<const char*>(std::memchr(at, '[', size_t(data + size - at)))); ++at)
        ++brackets;
    m_sections.reserve(brackets);
    m_sectionHashes.reserve(brackets);
    qsizetype pos = 0;
    while (pos < size) {
        const void* hit = std::memchr(data + pos, '[', static_cast<size_t>(size - pos));
        if (!hit)
            break;
        const qsizetype bracket = static_cast<const char*>(hit) - data;
        qsizetype lineBegin = bracket;
        while (lineBegin > 0 && Blanks::isBlankByte(data[lineBegin - 1]))
            --lineBegin;
        if (lineBegin > 0 && data[lineBegin - 1] != '\n' && data[lineBegin - 1] != '\r') {
            pos = bracket + 1;
            continue;
        }
        const qsizetype end = contentEndOf(data, bracket, size);
        const qsizetype next = nextLineOf(data, end, size);
        const qsizetype nameEnd = findSingleByte(data, bracket + 1, end, ']');
        // Without its closing bracket the line is damaged, not a header: the section above goes on.
        if (nameEnd == end) {
            pos = next;
            continue;
        }
        if (!m_sections.empty())
            m_sections.back().bodyEnd = lineBegin;
        const QByteArrayView name = trimmed(QByteArrayView(data + bracket + 1, nameEnd - bracket - 1));
        m_sectionHashes.push_back(rawNameHash(name));
        m_sections.push_back({name, next, size});
        pos = next;
    }
}

IniDocument::InsertionPoint IniDocument::insertionPoint(const Section& section) const
{
    const char* data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    InsertionPoint point{section.bodyBegin, false};
    qsizetype pos = section.bodyBegin;
    while (pos < section.bodyEnd) {
        const qsizetype end = contentEndOf(data, pos, size);
        const qsizetype next = nextLineOf(data, end, size);
        if (skipBlanks(data, pos, end) < end)
            point.at = next;
        pos = next;
    }
    // Only the file's last line can lack a line end.
    point.needsBreak = point.at == size && size > 0 && data[size - 1] != '\n' && data[size - 1] != '\r';
    return point;
}

std::optional<QByteArrayView> IniDocument::value(QByteArrayView section, QByteArrayView key) const
{
    const int found = findSection(foldedName(section));
    if (found < 0)
        return std::nullopt;
    const QByteArray foldedKey = foldedName(key);
    std::optional<QByteArrayView> result;
    forEachEntry(m_sections[static_cast<size_t>(found)], [&](const Entry& entry) {
        if (!sameName(entry.key, foldedKey))
            return true;
        result = entry.value;
        return false;
    });
    return result;
}

int IniDocument::findSection(QByteArrayView foldedName) const
{
    const quint64 hash = nameHash(foldedName);
    for (size_t i = 0; i < m_sectionHashes.size(); ++i) {
        if (m_sectionHashes[i] == hash && sameName(m_sections[i].name, foldedName))
            return static_cast<int>(i);
    }
    return -1;
}

template <typename Visit> void IniDocument::forEachEntry(const Section& section, Visit visit) const
{
    const char* data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    qsizetype pos = section.bodyBegin;
    while (pos < section.bodyEnd) {
        const qsizetype end = contentEndOf(data, pos, size);
        const qsizetype next = nextLineOf(data, end, size);
        const qsizetype first = skipBlanks(data, pos, end);
        // A "[" line here is a damaged header: no entry either.
        if (first < end && data[first] != ';' && data[first] != '[') {
            const qsizetype equals = findSingleByte(data, first, end, '=');
            if (equals < end) {
                const qsizetype valueBegin = skipBlanks(data, equals + 1, end);
                qsizetype valueEnd = end;
                while (valueEnd > valueBegin && Blanks::isBlankByte(data[valueEnd - 1]))
                    --valueEnd;
                const Entry entry{valueBegin, valueEnd, end,
                                  trimmed(QByteArrayView(data + first, equals - first)),
                                  QByteArrayView(data + valueBegin, valueEnd - valueBegin)};
                if (!visit(entry))
                    return;
            }
        }
        pos = next;
    }
}

namespace {

// A value as the file holds it after the writes so far: what a read gives (core) and the blanks
// the line keeps before and after it. A write one by one puts its value where the read found the
// stored one, so its blanks join those already there; a value of only blanks leaves no core, and
// the next value then goes after all of them.
struct StoredValue
{
    QByteArray lead;
    QByteArray core;
    QByteArray trail;
    bool hasValue = false; // false only for a key the writes add, before its first write

    QByteArray bytes() const { return lead + core + trail; }
    void write(const QByteArray& value)
    {
        const QByteArrayView written = IniDocument::trimmed(value);
        // The value already there is left as it is, so a write that changes nothing changes no
        // byte; blanks around it change nothing either, since reads drop them.
        if (hasValue && written == QByteArrayView(core))
            return;
        const qsizetype begin = written.data() - value.constData();
        if (written.isEmpty()) {
            lead += value + trail;
            trail.clear();
        } else {
            lead += value.first(begin);
            trail = value.sliced(begin + written.size()) + trail;
        }
        core = written.toByteArray();
        hasValue = true;
    }
};

// A key of the file that the writes touch: its value from where the read finds it to the line's
// end.
struct FileKey
{
    qsizetype begin = 0;
    qsizetype end = 0;
    StoredValue value;
};

// Bytes of the file replaced, in place.
struct Splice
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QByteArray bytes;
};

} // namespace

// A section the writes touch: its entries as the file has them, and the lines added to it.
struct IniDocument::TouchedSection
{
    int existing = -1; // index of the file's section, -1 for a new one
    QByteArray header;
    QHash<QByteArray, int> fileKeys; // folded key -> index into keys
    std::vector<FileKey> keys;
    QHash<QByteArray, int> addedKeys; // folded key -> index into added
    QList<QByteArray> addedNames;     // each added key as its first write spells it
    std::vector<StoredValue> added;

    void write(const Write& write)
    {
        const QByteArray key = foldedName(write.key);
        if (const auto fileKey = fileKeys.constFind(key); fileKey != fileKeys.cend()) {
            keys[static_cast<size_t>(fileKey.value())].value.write(write.value);
        } else if (const auto addedKey = addedKeys.constFind(key); addedKey != addedKeys.cend()) {
            added[static_cast<size_t>(addedKey.value())].write(write.value);
        } else {
            addedKeys.insert(key, static_cast<int>(added.size()));
            addedNames.append(trimmed(write.key).toByteArray());
            added.emplace_back().write(write.value);
        }
    }

    // The lines of the keys the writes add, in the order of their first writes.
    QByteArray addedLines() const
    {
        QByteArray lines;
        for (qsizetype i = 0; i < addedNames.size(); ++i)
            lines += addedNames[i] + '=' + added[static_cast<size_t>(i)].bytes() + kLineEnd;
        return lines;
    }
};

QByteArray IniDocument::applied(const std::vector<Write>& writes) const
{
    return spliced(touchedSections(writes));
}

std::vector<IniDocument::TouchedSection> IniDocument::touchedSections(const std::vector<Write>& writes) const
{
    std::vector<TouchedSection> touched;
    QHash<QByteArray, int> touchedByName;
    for (const Write& write : writes) {
        const QByteArray sectionName = foldedName(write.section);
        auto at = touchedByName.constFind(sectionName);
        if (at == touchedByName.cend()) {
            at = touchedByName.insert(sectionName, static_cast<int>(touched.size()));
            touched.push_back(touchedSection(sectionName, write.section));
        }
        touched[static_cast<size_t>(at.value())].write(write);
    }
    return touched;
}

IniDocument::TouchedSection IniDocument::touchedSection(QByteArrayView foldedName,
                                                        QByteArrayView spelledName) const
{
    TouchedSection section;
    section.existing = findSection(foldedName);
    if (section.existing < 0) {
        section.header = '[' + trimmed(spelledName).toByteArray() + ']';
        return section;
    }
    // The first entry of each key is the one reads find, and the one written.
    forEachEntry(m_sections[static_cast<size_t>(section.existing)], [&](const Entry& entry) {
        const QByteArray key = IniDocument::foldedName(entry.key);
        if (!section.fileKeys.contains(key)) {
            section.fileKeys.insert(key, static_cast<int>(section.keys.size()));
            const QByteArray trail(m_bytes.constData() + entry.valueEnd, entry.contentEnd - entry.valueEnd);
            section.keys.push_back({entry.valueBegin, entry.contentEnd,
                                    StoredValue{{}, entry.value.toByteArray(), trail, true}});
        }
        return true;
    });
    return section;
}

QByteArray IniDocument::spliced(const std::vector<TouchedSection>& touched) const
{
    // Changes inside the file, in file order; new sections follow at the end.
    std::vector<Splice> splices;
    QByteArray tail;
    qsizetype growth = 0;
    for (const TouchedSection& section : touched) {
        QByteArray lines = section.addedLines();
        growth += lines.size();
        if (section.existing < 0) {
            tail += section.header + kLineEnd + lines;
            continue;
        }
        for (const FileKey& key : section.keys) {
            QByteArray bytes = key.value.bytes();
            if (QByteArrayView(bytes) != QByteArrayView(m_bytes).sliced(key.begin, key.end - key.begin)) {
                growth += bytes.size();
                splices.push_back({key.begin, key.end, std::move(bytes)});
            }
        }
        if (!lines.isEmpty()) {
            const InsertionPoint point = insertionPoint(m_sections[static_cast<size_t>(section.existing)]);
            if (point.needsBreak)
                lines.prepend(kLineEnd);
            splices.push_back({point.at, point.at, std::move(lines)});
        }
    }
    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.begin < b.begin; });

    QByteArray result;
    result.reserve(m_bytes.size() + growth + tail.size() + 2);
    qsizetype copied = 0;
    for (const Splice& splice : splices) {
        result.append(m_bytes.constData() + copied, splice.begin - copied);
        result.append(splice.bytes);
        copied = splice.end;
    }
    result.append(m_bytes.constData() + copied, m_bytes.size() - copied);
    if (!tail.isEmpty()) {
        if (!result.isEmpty() && !result.endsWith('\n') && !result.endsWith('\r'))
            result += kLineEnd;
        result += tail;
    }
    return result;
}

QByteArray IniDocument::foldedName(QByteArrayView name)
{
    const QByteArrayView core = trimmed(name);
    QByteArray result(core.data(), core.size());
    char* data = result.data();
    qsizetype i = 0;
    while (i < result.size()) {
        const qsizetype length = charLength(data, i, result.size());
        if (length == 1)
            data[i] = folded(data[i]);
        i += length;
    }
    return result;
}

QByteArrayView IniDocument::trimmed(QByteArrayView text)
{
    // A blank is never the second byte of a double-byte character, so trimming needs no walk.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && Blanks::isBlankByte(text[begin]))
        ++begin;
    while (end > begin && Blanks::isBlankByte(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}
