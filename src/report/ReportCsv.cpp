/*
 * Formats report sheets and rows as CSV text and hands it to a sink in encoded pieces. All text
 * passes through line(), which gathers it in a pending buffer, and flush() encodes and sends that
 * buffer once it is large enough. The first failure stays in the status and turns later writing
 * into a no-op. finish() must be called last, since nothing else sends the final short piece.
 */
#include "report/ReportCsv.h"

#include "settings/Cp932.h"

#include <QStringList>

#include <algorithm>

namespace {

// Lines are handed on in pieces of about this many characters: few calls, little memory.
constexpr qsizetype kPiece = 64 * 1024;

bool isPlain(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c == u',' || c == u'"' || c == u'\r' || c == u'\n'; });
}

} // namespace

ReportCsv::ReportCsv(CsvEncoding encoding, Sink sink) : m_encoding(encoding), m_sink(std::move(sink))
{
    m_pending.reserve(kPiece + 1024);
    // The byte order mark goes straight to the sink, ahead of any buffered text; if it is refused,
    // the status is Failed before the first line.
    if (m_encoding == CsvEncoding::Utf8WithBom)
        m_started = m_sink(QByteArrayView("\xEF\xBB\xBF", 3));
    else
        m_started = true;
    if (!m_started)
        m_status = CsvStatus::Failed;
}

void ReportCsv::sheet(const ReportSheet& sheet)
{
    for (size_t p = 0; p < sheet.parts.size(); ++p) {
        if (p > 0)
            line({});
        const SheetPart& part = sheet.parts[p];
        line({part.heading});
        for (const SheetBlock& block : part.blocks) {
            switch (block.kind) {
            case SheetBlock::Kind::Facts:
                for (const auto& [name, value] : block.facts)
                    line({name, value});
                break;
            case SheetBlock::Kind::Note:
                if (!block.note.text.isEmpty())
                    line({block.note.text});
                break;
            case SheetBlock::Kind::Table:
                table(block.table);
                break;
            case SheetBlock::Kind::Chart:
            case SheetBlock::Kind::Keyboard:
                break;
            }
        }
    }
}

void ReportCsv::table(const SheetTable& table)
{
    line({});
    line({table.title});
    QStringList headings;
    for (const SheetColumn& column : table.columns)
        headings.append(column.title);
    line(headings);
    for (const QStringList& cells : table.rows)
        line(cells);
}

void ReportCsv::row(const QStringList& fields)
{
    line(fields);
}

// Quotes inside the text are doubled before the whole is wrapped: a"b,c becomes "a""b,c". Plain
// text, the empty field included, comes back unchanged.
QString ReportCsv::field(const QString& text)
{
    if (isPlain(text))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void ReportCsv::line(const QStringList& fields)
{
    if (m_status != CsvStatus::Written)
        return;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_pending += u',';
        const QString& text = fields[i];
        if (isPlain(text))
            m_pending += text;
        else
            m_pending += field(text);
    }
    m_pending += QStringView(u"\r\n");
    // Checked only after a whole line, so a piece never ends inside a line or splits a character.
    if (m_pending.size() >= kPiece)
        flush();
}

void ReportCsv::flush()
{
    if (m_status != CsvStatus::Written || m_pending.isEmpty())
        return;
    if (m_encoding == CsvEncoding::Cp932) {
        // One character without a code loses the whole piece, though earlier pieces have already
        // reached the sink. The error shows in status() only at this point, not when the row was
        // added.
        const std::optional<QByteArray> bytes = Cp932::encode(m_pending);
        if (!bytes)
            m_status = CsvStatus::NotInCp932;
        else if (!m_sink(*bytes))
            m_status = CsvStatus::Failed;
    } else if (!m_sink(m_pending.toUtf8())) {
        m_status = CsvStatus::Failed;
    }
    // The size is reset but the reserved room is kept for the next piece.
    m_pending.resize(0);
}

CsvStatus ReportCsv::finish()
{
    flush();
    return m_status;
}

// A failed writing returns an empty array, not the part that was encoded; status, when given,
// tells the reason.
QByteArray ReportCsv::bytes(const ReportSheet& sheet, CsvEncoding encoding, CsvStatus* status)
{
    QByteArray all;
    ReportCsv csv(encoding, [&all](QByteArrayView bytes) {
        all.append(bytes);
        return true;
    });
    csv.sheet(sheet);
    const CsvStatus result = csv.finish();
    if (status)
        *status = result;
    return result == CsvStatus::Written ? all : QByteArray();
}
