#include "report/PdfExportDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

PdfExportDialog::PdfExportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PdfExportDialog"));
    setWindowTitle(QStringLiteral("Export to PDF"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("The report is exported as a PDF file of two Letter pages. "
                                            "You choose the file next."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_openAfterExport = new QCheckBox(QStringLiteral("&Open the PDF after export"), this);
    m_openAfterExport->setObjectName(QStringLiteral("OpenAfterExport"));
    layout->addWidget(m_openAfterExport);
    layout->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setMinimumWidth(360);
    setFixedHeight(sizeHint().height());
}

bool PdfExportDialog::openAfterExport() const
{
    return m_openAfterExport->isChecked();
}

void PdfExportDialog::setOpenAfterExport(bool open)
{
    m_openAfterExport->setChecked(open);
}
