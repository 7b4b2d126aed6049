#pragma once

#include "report/EnergyReport.h"

#include <QPrintPreviewDialog>

class QPrinter;

// The print preview of a prepared report: both Letter pages at 100 % zoom,
// with Qt's print, zoom, page navigation and page setup commands. The pages
// are drawn by the report painter on whichever printer the preview or its
// print command hands over. The window fits the screen it opens on. A page
// that cannot be drawn leaves the preview empty, without a message.
class ReportPreview : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    ReportPreview(PreparedReport report, QPrinter* printer, QWidget* parent = nullptr);

    // The number of pages the preview shows.
    int pageCount() const;

private:
    void paintPages(QPrinter* printer);

    PreparedReport m_report;
};
