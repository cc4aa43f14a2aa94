#pragma once

#include "report/ReportCsv.h"

#include <QString>
#include <QStringList>

#include <functional>

class BusyCursor;
class QWidget;

enum class CsvExportResult
{
    Written,
    Cancelled,   // the old file, if any, is as it was
    ReadFailed,  // the rows could not be read to the end
    NotInCp932,  // a character has no code in code page 932
    WriteFailed, // the file could not be written
};

// A report's CSV written into its file as a long list of rows is read, for any report window:
// the sheet, then the table `rows` fills a row at a time. Durable (the old file or the whole new
// one, never half of it); a progress dialog over parent keeps the window drawn and can stop it.
namespace CsvExport {

// rows(row) hands each row to row in turn and says whether reading them went to the end; `total`
// is how many are expected, for the progress.
using RowSource = std::function<bool(const std::function<void(const QStringList&)>& row)>;

CsvExportResult write(QWidget* parent, BusyCursor& busy, const QString& path, CsvEncoding encoding,
                      const ReportSheet& sheet, const SheetTable& rowsTable, qint64 total,
                      const RowSource& rows);

} // namespace CsvExport
