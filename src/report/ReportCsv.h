#pragma once

#include "report/ReportSheet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

enum class CsvEncoding
{
    Utf8WithBom, // what spreadsheet programs on a Japanese desktop open as UTF-8
    Cp932,       // for older spreadsheet programs
};

enum class CsvStatus
{
    Written,
    NotInCp932, // a character of the text has no code in code page 932
    Failed,     // the sink refused the bytes
};

// A report sheet as comma-separated values, written a piece at a time into a sink so that a long
// history never sits in memory whole: each part's heading, its notes and facts, then each table
// under a blank line and its title. Lines end in CR LF; a field holding a comma, a quote or a
// line end is quoted. Pictures have no place in it; their figures are in the tables.
class ReportCsv
{
public:
    using Sink = std::function<bool(QByteArrayView bytes)>;

    ReportCsv(CsvEncoding encoding, Sink sink);

    void sheet(const ReportSheet& sheet);
    // The table's title and headings, then its rows; more rows may follow with row().
    void table(const SheetTable& table);
    void row(const QStringList& fields);
    // Hands the rest to the sink; what the whole writing came to.
    CsvStatus finish();
    CsvStatus status() const { return m_status; }

    static QString field(const QString& text);
    // The whole file in memory, for a small sheet.
    static QByteArray bytes(const ReportSheet& sheet, CsvEncoding encoding, CsvStatus* status = nullptr);

private:
    void line(const QStringList& fields);
    void flush();

    CsvEncoding m_encoding;
    Sink m_sink;
    QString m_pending;
    CsvStatus m_status = CsvStatus::Written;
    bool m_started = false;
};
