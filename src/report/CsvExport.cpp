/*
 * Writes a report sheet and then a long table, row by row, into one CSV file under a progress
 * dialog. The row source pushes its rows into a callback, ReportCsv formats them, and the bytes go
 * to the sink of a durable replacement. The callbacks share three local outcomes (read failure,
 * cancelling, CSV status), which settle both whether the new file is accepted and which result is
 * returned.
 */
#include "report/CsvExport.h"

#include "app/BusyCursor.h"
#include "settings/DurableFile.h"

#include <QProgressDialog>

#include <algorithm>
#include <climits>

namespace {

// How often the progress is shown and its cancelling looked at: a few times a second.
constexpr qint64 kRowsBetweenProgress = 2000;

} // namespace

namespace CsvExport {

CsvExportResult write(QWidget* parent, BusyCursor& busy, const QString& path, CsvEncoding encoding,
                      const ReportSheet& sheet, const SheetTable& rowsTable, qint64 total,
                      const RowSource& rows)
{
    QProgressDialog progress(QStringLiteral("CSVを書いています..."), QStringLiteral("中止"), 0,
                             int(std::clamp<qint64>(total, 1, INT_MAX)), parent);
    progress.setObjectName(QStringLiteral("CsvProgress"));
    if (parent)
        progress.setWindowTitle(parent->windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // Shown from the first step: a list long enough to reach it takes longer than the eye waits.
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    const BusyScope busyScope(busy);

    bool readFailed = false;
    bool cancelled = false;
    CsvStatus status = CsvStatus::Written;
    const bool written = DurableFile::replaceWith(path, [&](const DurableFile::Writer& sink) {
        ReportCsv csv(encoding, sink);
        csv.sheet(sheet);
        csv.table(rowsTable);
        qint64 done = 0;
        readFailed = !rows([&](const QStringList& row) {
            // The row callback returns nothing, so the source cannot be told to stop: after a
            // cancel or a failure the remaining rows are still read but dropped here.
            if (cancelled || csv.status() != CsvStatus::Written)
                return;
            csv.row(row);
            if (++done % kRowsBetweenProgress == 0) {
                // On a modal dialog setValue also processes events, which lets a click on the
                // cancel button reach the check below.
                progress.setValue(int(std::min<qint64>(done, progress.maximum())));
                cancelled = progress.wasCanceled();
            }
        });
        // The last piece is still pending, so the status is final only after this call.
        status = csv.finish();
        return !readFailed && !cancelled && status == CsvStatus::Written;
    });
    progress.reset();
    if (written)
        return CsvExportResult::Written;
    if (cancelled)
        return CsvExportResult::Cancelled;
    if (readFailed)
        return CsvExportResult::ReadFailed;
    if (status == CsvStatus::NotInCp932)
        return CsvExportResult::NotInCp932;
    return CsvExportResult::WriteFailed;
}

} // namespace CsvExport
