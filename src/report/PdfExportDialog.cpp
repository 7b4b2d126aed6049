/*
 * Builds the PDF options dialog on the shared export frame, with one check box that the two
 * accessors read and set.
 */
#include "report/PdfExportDialog.h"

#include "report/ExportOptionsDialog.h"

#include <QCheckBox>
#include <QVBoxLayout>

PdfExportDialog::PdfExportDialog(QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* layout =
        BeginExportOptions(*this, QStringLiteral("PdfExportDialog"), QStringLiteral("Export to PDF"),
                           QStringLiteral("The report is exported as a PDF file of two Letter pages."));
    // Starts unchecked, so a new dialog leaves the PDF unopened.
    m_openAfterExport = new QCheckBox(QStringLiteral("&Open the PDF after export"), this);
    m_openAfterExport->setObjectName(QStringLiteral("OpenAfterExport"));
    layout->addWidget(m_openAfterExport);
    EndExportOptions(*this, layout);
}

bool PdfExportDialog::openAfterExport() const
{
    return m_openAfterExport->isChecked();
}

void PdfExportDialog::setOpenAfterExport(bool open)
{
    m_openAfterExport->setChecked(open);
}
