#pragma once

#include "report/ReportTemplate.h"

#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;
struct PreparedReport;

// Draws one prepared page into `pageRect`, the whole sheet in the painter's
// device coordinates, on any device (printer, PDF writer, image, preview).
// Texts are laid out with the device's own font metrics at its resolution,
// pictures are drawn from their SVG at that resolution. Hidden objects are
// not drawn. The painter's state is restored afterwards.
void PaintReportPage(QPainter& painter, const ReportPage& page, const QRectF& pageRect);

// Sets the device to Letter portrait without margins and paints every page of
// the report, starting a new page between them. False, with a reason in
// *error, when the report has no pages or the device cannot be painted on.
bool RenderReport(const PreparedReport& report, QPagedPaintDevice& device, QString* error = nullptr);
