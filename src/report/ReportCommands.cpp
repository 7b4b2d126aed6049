/*
 * Implements the report's output commands: preview, print through the Qt print dialog, export to
 * one of eight formats, and e-mail. Each command calls the prepare callback for a fresh
 * PreparedReport and hands it to the renderer, the preview or the file writer. The PDF dialog, one
 * options dialog per other format and the e-mail form are made lazily on first use, owned by
 * ReportCommands and deleted in its destructor, so their choices carry over between commands. An
 * export runs in a fixed order: prepare, ask for options, ask for the file, write with progress,
 * then open the PDF if asked.
 */
#include "report/ReportCommands.h"

#include "report/EmailReportForm.h"
#include "report/ExportOptionsDialog.h"
#include "report/PdfExportDialog.h"
#include "report/ReportPainter.h"
#include "report/ReportPdf.h"
#include "report/ReportPreview.h"

#include "common/DesktopServices.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include <exception>

namespace {

// Shown for every failed export, whether preparing the report threw or the file could not be
// written; no reason text is appended to it.
const QString ExportFailed = QStringLiteral("An error occurred during export of the report !");

// The file chooser's filter for a format.
QString fileFilter(ExportFormat format)
{
    // Ordered like ExportFormat, so int(format) indexes this array directly; format must be one of
    // the eight formats.
    static const char* const kinds[] = {"PDF file",    "RTF file",    "HTML file",    "Excel workbook",
                                        "GIF picture", "BMP picture", "JPEG picture", "TIFF picture"};
    const QString suffix = ExportFormatSuffix(format);
    // The filter has the form "<kind> (*.<suffix>)|*.<suffix>|", e.g. kind "PDF file" with suffix
    // s gives "PDF file (*.s)|*.s|".
    return QStringLiteral("%1 (*.%2)|*.%2|").arg(QLatin1String(kinds[int(format)]), suffix);
}

} // namespace

const QStringList& ExportFormatNames()
{
    // Same order as the kinds in fileFilter and as ExportFormat; ExportReport bounds its index by
    // this list's size.
    static const QStringList names{
        QStringLiteral("PDF Format (Adobe Acrobat Reader)"),
        QStringLiteral("RTF Format (Word)"),
        QStringLiteral("HTML Format (Web browser)"),
        QStringLiteral("XLS (Excel)"),
        QStringLiteral("Gif (Graphics Interchange Format)"),
        QStringLiteral("Bmp (Bitmap Format)"),
        QStringLiteral("JPEG (File Interchange Format)"),
        QStringLiteral("Tiff (Tagged Image File Format)"),
    };
    return names;
}

PrintOutcome PrintPreparedReport(const PreparedReport& report, QPrinter& printer, QWidget* parent,
                                 QString* error)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print Energy Estimation Report"));
    // Limits the dialog's page choice to 1 up to the prepared report's page count.
    dialog.setMinMax(1, int(report.pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return PrintOutcome::Cancelled;

    // The page range of the dialog picks pages of the prepared report; their
    // page numbers stay as prepared.
    PreparedReport chosen = report;
    // A range is applied only when the user picked one, otherwise every prepared page prints.
    // Example: pages 2 to 0 on a two-page report gives first 2, last 2 and mid(1, 1), page 2 only;
    // a start of 3 gives last 2 and a count clamped to 0.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        const int first = qMax(printer.fromPage(), 1);
        const int last = qMin(printer.toPage() > 0 ? printer.toPage() : first, int(report.pages.size()));
        chosen.pages = report.pages.mid(first - 1, qMax(0, last - first + 1));
    }
    QString reason;
    // Even when the renderer reports success, a printer left in its error state counts as a
    // failure; reason may then be empty.
    if (!RenderReport(chosen, printer, &reason) || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = reason;
        return PrintOutcome::Failed;
    }
    return PrintOutcome::Printed;
}

bool PrintReportShowingFailure(const PreparedReport& report, QPrinter& printer, QWidget* parent)
{
    QString error;
    // Cancelled is neither an error nor a print: no message is shown and false is returned.
    const PrintOutcome outcome = PrintPreparedReport(report, printer, parent, &error);
    if (outcome == PrintOutcome::Failed) {
        QString text = QStringLiteral("An error occurred during printing of the report !");
        if (!error.isEmpty())
            text += QLatin1Char('\n') + error;
        services().message(MessageKind::Error, text, MessageButton::Ok);
    }
    return outcome == PrintOutcome::Printed;
}

ReportCommands::ReportCommands(Prepare prepare, QWidget* parent)
    : m_prepare(std::move(prepare)), m_parent(parent)
{
}

ReportCommands::~ReportCommands()
{
    // Entries never made are still null here, and deleting null does nothing.
    delete m_pdfOptions;
    for (auto& [format, dialog] : m_exportOptions)
        delete dialog;
    delete m_emailForm;
}

PdfExportDialog& ReportCommands::pdfOptions()
{
    if (!m_pdfOptions)
        m_pdfOptions = new PdfExportDialog(m_parent);
    return *m_pdfOptions;
}

ExportOptionsDialog& ReportCommands::exportOptions(ExportFormat format)
{
    // operator[] inserts a null entry for a new format, so each format gets one dialog, made on
    // first request and reused afterwards.
    ExportOptionsDialog*& dialog = m_exportOptions[format];
    if (!dialog)
        dialog = new ExportOptionsDialog(format, m_parent);
    return *dialog;
}

TEMAILREPORT& ReportCommands::emailForm()
{
    // The form is built at first use with the prepare callback and the address function as they
    // are at that moment.
    if (!m_emailForm)
        m_emailForm = new TEMAILREPORT(m_prepare, m_customerAddress, m_parent);
    return *m_emailForm;
}

void ReportCommands::setCustomerAddress(std::function<QString()> address)
{
    m_customerAddress = std::move(address);
}

void ReportCommands::PreviewReport()
{
    // The preview has no failure to report: whatever goes wrong while the
    // report is prepared or shown ends the command quietly.
    try {
        // Preparation sits inside the try, so an exception from the prepare callback also ends the
        // preview silently.
        PreparedReport report = m_prepare();
        QPrinter printer(QPrinter::HighResolution);
        ReportPreview preview(std::move(report), &printer, m_parent);
        preview.exec();
    } catch (const std::exception&) {
    } catch (...) {
    }
}

void ReportCommands::PrintReport()
{
    // Unlike the preview, an exception from the prepare callback is not caught here and reaches
    // the caller.
    const PreparedReport report = m_prepare();
    QPrinter printer(QPrinter::HighResolution);
    PrintReportShowingFailure(report, printer, m_parent);
}

void ReportCommands::ExportReport(int index)
{
    // Indices outside the export list are ignored; 0 to 7 map directly to ExportFormat.
    if (index < 0 || index >= ExportFormatNames().size())
        return;
    exportTo(ExportFormat(index));
}

void ReportCommands::exportTo(ExportFormat format)
{
    PreparedReport report;
    try {
        // The report is prepared before any dialog, so a failure to prepare is reported before the
        // user is asked for options.
        report = m_prepare();
    } catch (const std::exception&) {
        services().message(MessageKind::Error, ExportFailed, MessageButton::Ok);
        return;
    }

    // The format's options first, then the file: the PDF export always asks
    // for both, also after an e-mail wrote the report without asking.
    ReportExportSettings settings;
    // For PDF, settings stays default-constructed; only the other formats' dialogs supply
    // settings.
    if (format == ExportFormat::Pdf) {
        if (pdfOptions().exec() != QDialog::Accepted)
            return;
    } else {
        ExportOptionsDialog& options = exportOptions(format);
        if (options.exec() != QDialog::Accepted)
            return;
        settings = options.settings();
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Export Energy Estimation Report");
    request.filter = fileFilter(format);
    request.defaultSuffix = ExportFormatSuffix(format);
    // An existing file is replaced without a question.
    request.confirmOverwrite = false;
    const QString path = services().saveFileName(request);
    // An empty path ends the export without writing or showing anything.
    if (path.isEmpty())
        return;

    // The progress window appears only when the export takes longer than a
    // moment; the export itself cannot be stopped halfway.
    QProgressDialog progress(QStringLiteral("Exporting the report..."), QString(), 0, 1, m_parent);
    progress.setWindowTitle(QStringLiteral("Export Energy Estimation Report"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    // 500 ms before the window shows.
    progress.setMinimumDuration(500);
    // Each call from the writer sets the maximum to its own total, replacing the initial range of
    // 0 to 1.
    const ExportProgress step = [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
    };

    bool written = false;
    try {
        // No error text is asked for (nullptr), so the message below is always the fixed
        // ExportFailed text.
        written = WriteReportFile(report, format, path, settings, nullptr, step);
    } catch (const std::exception&) {
        // reported below, like any other failure to write
    }
    // Closes the progress window before any message box or the opening of the file.
    progress.reset();
    if (!written) {
        services().message(MessageKind::Error, ExportFailed, MessageButton::Ok);
        return;
    }
    // Only a PDF export consults the PDF dialog's open choice; a failure to open is a warning,
    // since the file was written.
    if (format == ExportFormat::Pdf && pdfOptions().openAfterExport() && !services().openTarget(path))
        services().message(MessageKind::Warning,
                           QStringLiteral("The report was exported, but no program could be found to open ") +
                               path,
                           MessageButton::Ok);
}

void ReportCommands::mailReport()
{
    emailForm().exec();
}
