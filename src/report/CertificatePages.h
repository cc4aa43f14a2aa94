#pragma once

#include "report/Certificate.h"

#include <QByteArray>
#include <QPageSize>

class QPagedPaintDevice;

// The certificate on paper and in PDF: one landscape page, A4 or A5, everything within the page's
// printable area and in proportion to it, so both sizes look the same.
namespace CertificatePages {

void paint(QPagedPaintDevice& device, const Certificate& certificate);
QByteArray pdf(const Certificate& certificate, const QPageSize& pageSize);

} // namespace CertificatePages
