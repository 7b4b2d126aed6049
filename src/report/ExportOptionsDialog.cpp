/*
 * Builds the options dialogs shown before an export's file chooser. BeginExportOptions sets the
 * title, window buttons and intro text and returns the layout. The caller adds its rows, and
 * EndExportOptions appends OK and Cancel and fixes the height. ExportOptionsDialog uses this frame
 * with a per-format description and, for image formats only, a resolution spin box that settings()
 * reads back.
 */
#include "report/ExportOptionsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// PDF has no text here and yields an empty string; PdfExportDialog supplies its own intro.
QString description(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Rtf:
        return QStringLiteral("The report is exported as an RTF document of two Letter pages laid out as "
                              "in the preview, for Word and other word processors.");
    case ExportFormat::Html:
        return QStringLiteral("The report is exported as one HTML page for a web browser, the two report "
                              "pages one under the other.");
    case ExportFormat::Xls:
        return QStringLiteral("The report is exported as an Excel workbook: one sheet for each page, each "
                              "caption beside its value.");
    case ExportFormat::Tiff:
        return QStringLiteral("The report is exported as one TIFF picture file with a page for each "
                              "report page.");
    case ExportFormat::Gif:
    case ExportFormat::Bmp:
    case ExportFormat::Jpeg:
        return QStringLiteral("The report is exported as one picture file for each page; the page number "
                              "is added to the file name (report.1, report.2).");
    case ExportFormat::Pdf:
        break;
    }
    return QString();
}

// TIFF plus every format that ExportWritesFilePerPage reports as one file per page.
bool isImage(ExportFormat format)
{
    return format == ExportFormat::Tiff || ExportWritesFilePerPage(format);
}

} // namespace

QVBoxLayout* BeginExportOptions(QDialog& dialog, const QString& objectName, const QString& title,
                                const QString& intro)
{
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    // CustomizeWindowHint limits the frame to a title and a close button, with no minimize or
    // maximize.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(intro + QStringLiteral(" You choose the file next."), &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    return layout;
}

void EndExportOptions(QDialog& dialog, QVBoxLayout* layout)
{
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.setMinimumWidth(360);
    // Uses the size hint with every row in place, so this must run after all rows are added. The
    // width may still grow beyond 360.
    dialog.setFixedHeight(dialog.sizeHint().height());
}

ExportOptionsDialog::ExportOptionsDialog(ExportFormat format, QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* layout = BeginExportOptions(
        *this, QStringLiteral("ExportOptionsDialog"),
        QStringLiteral("Export to %1").arg(ExportFormatName(format).toUpper()), description(format));
    // Only image formats get a resolution control, so m_resolution stays null for the others.
    if (isImage(format)) {
        auto* form = new QFormLayout;
        m_resolution = new QSpinBox(this);
        m_resolution->setObjectName(QStringLiteral("Resolution"));
        // The starting value is the default dpi of ReportExportSettings; QSpinBox clamps it into
        // 72 to 600.
        m_resolution->setRange(72, 600);
        m_resolution->setValue(ReportExportSettings().dpi);
        m_resolution->setSuffix(QStringLiteral(" dpi"));
        form->addRow(QStringLiteral("&Resolution:"), m_resolution);
        layout->addLayout(form);
    }
    EndExportOptions(*this, layout);
}

// Formats without a spin box return default settings unchanged.
ReportExportSettings ExportOptionsDialog::settings() const
{
    ReportExportSettings settings;
    if (m_resolution)
        settings.dpi = m_resolution->value();
    return settings;
}

// Ignored for formats without a spin box. Out-of-range values are clamped by QSpinBox, so 1200
// becomes 600.
void ExportOptionsDialog::setResolution(int dpi)
{
    if (m_resolution)
        m_resolution->setValue(dpi);
}
