#pragma once

#include "report/ReportSheet.h"

#include <QByteArray>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>

class QPagedPaintDevice;

// A report sheet on paper and in PDF: one page for each part, the user's name and the printing
// date on every page, every table and picture within the page's printable area.
namespace ReportPages {

void paint(QPagedPaintDevice& device, const ReportSheet& sheet, const QDateTime& printedAt);
// The page of a saved PDF: the paper and its margins.
QPageLayout pdfLayout(const QPageSize& pageSize);
// The PDF file's bytes, with the Japanese fonts embedded.
QByteArray pdf(const ReportSheet& sheet, const QDateTime& printedAt,
               const QPageSize& pageSize = QPageSize(QPageSize::A4));

} // namespace ReportPages
