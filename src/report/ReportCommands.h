#pragma once

#include "report/EnergyReport.h"
#include "report/ReportExport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class ExportOptionsDialog;
class PdfExportDialog;
class TEMAILREPORT;
class QPrinter;
class QWidget;

// The entries of the export list ("PDF Format (Adobe Acrobat Reader)" ...),
// index i naming ExportFormat i.
const QStringList& ExportFormatNames();

// How a print command ended.
enum class PrintOutcome
{
    Printed,
    Cancelled, // the user cancelled the print dialog; nothing was printed
    Failed,    // the printer could not be painted on
};

// Shows the print dialog for `printer` and, when the user confirms it, prints
// both pages of the report on it with the choices made there. Cancelling
// prints nothing. On failure *error holds the reason.
PrintOutcome PrintPreparedReport(const PreparedReport& report, QPrinter& printer, QWidget* parent,
                                 QString* error = nullptr);

// PrintPreparedReport, with a failure shown in an error message. True when
// the report was printed.
bool PrintReportShowingFailure(const PreparedReport& report, QPrinter& printer, QWidget* parent);

// The output commands of the report step: preview, print, export and e-mail.
// Each command prepares the report afresh through `prepare`, so the output
// always shows the analysis form's texts and the report options of that
// moment. Messages and file choosers go through the desktop services; the
// preview, print and PDF option dialogs are modal on `parent`.
class ReportCommands
{
public:
    using Prepare = std::function<PreparedReport()>;

    ReportCommands(Prepare prepare, QWidget* parent);
    ~ReportCommands();
    ReportCommands(const ReportCommands&) = delete;
    ReportCommands& operator=(const ReportCommands&) = delete;

    // Shows both pages in the print preview at 100 % zoom, with print, zoom,
    // page navigation and page setup. Any failure while preparing or
    // previewing is dropped silently; nothing else changes.
    void PreviewReport();

    // Prints on the default printer through the print dialog. Cancelling
    // prints nothing; a printer that fails is reported in an error message.
    void PrintReport();

    // Exports to the format of the export list's entry `index`: asks for the
    // format's options, then for the target file (an existing file is
    // replaced without asking); cancelling either writes nothing and says
    // nothing. A long export shows its progress. A failed export says "An
    // error occurred during export of the report !" and leaves no file.
    void ExportReport(int index);

    // Opens the e-mail form modally; the form is made on first use and kept.
    void mailReport();

    // Where the e-mail form takes the customer's e-mail address from.
    void setCustomerAddress(std::function<QString()> address);

    // The options dialogs and the e-mail form, kept from one use to the next.
    PdfExportDialog& pdfOptions();
    ExportOptionsDialog& exportOptions(ExportFormat format);
    TEMAILREPORT& emailForm();

private:
    void exportTo(ExportFormat format);

    Prepare m_prepare;
    QWidget* m_parent;
    std::function<QString()> m_customerAddress;
    PdfExportDialog* m_pdfOptions = nullptr;
    std::map<ExportFormat, ExportOptionsDialog*> m_exportOptions;
    TEMAILREPORT* m_emailForm = nullptr;
};
