#pragma once

#include "history/RunRecord.h"
#include "report/ReportFigures.h"

#include <QByteArray>
#include <QString>

#include <optional>

enum class CsvEncoding
{
    Utf8WithBom, // what spreadsheet programs on a Japanese desktop open as UTF-8
    Cp932,       // for older spreadsheet programs
};

// The report as comma-separated values: the user's totals, the four best-record tables and then
// one line per run of the history. Lines end in CR LF; a field holding a comma, a quote or a line
// end is quoted.
class ReportCsv
{
public:
    explicit ReportCsv(const ReportData& data);

    void addRun(const RunRecord& run);
    QString text() const { return m_text; }
    // nullopt when code page 932 cannot hold a character of the text.
    std::optional<QByteArray> bytes(CsvEncoding encoding) const;

    static QString field(const QString& text);

private:
    void line(const QStringList& fields);

    QString m_text;
};
