#pragma once

#include "report/ReportFigures.h"

#include <QByteArray>
#include <QDateTime>

class QPagedPaintDevice;

// The report on paper and in PDF: A4, one page for each part (the best-record tables and totals,
// the progress chart, the weak keys), the user's name and the printing date on every page.
namespace ReportPages {

void paint(QPagedPaintDevice& device, const ReportData& data, const QDateTime& printedAt);
// The PDF file's bytes, with the Japanese fonts embedded.
QByteArray pdf(const ReportData& data, const QDateTime& printedAt);

} // namespace ReportPages
