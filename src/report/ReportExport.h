#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct PreparedReport;

// The formats the report is exported to, in the order of the report step's
// export list.
enum class ExportFormat
{
    Pdf,
    Rtf,
    Html,
    Xls, // an Excel workbook (.xlsx)
    Gif,
    Bmp,
    Jpeg,
    Tiff,
};

// Choices of an export that are not part of the report itself.
struct ReportExportSettings
{
    int dpi = 150; // the resolution of the image formats, pixels per inch
};

// Called after each finished step of an export (a page rendered, a file
// written) with the steps done and the steps in all.
using ExportProgress = std::function<void(int done, int total)>;

// The format's name on the command line ("pdf", "rtf", "html", "xlsx",
// "gif", "bmp", "jpeg", "tiff") and back; nullopt for a name not listed.
QString ExportFormatName(ExportFormat format);
std::optional<ExportFormat> ExportFormatFromName(const QString& name);
const QStringList& ExportFormatNameList();

// The file name suffix the format's files take ("pdf", "rtf", "html", "xlsx",
// "gif", "bmp", "jpg", "tif").
QString ExportFormatSuffix(ExportFormat format);

// True for the formats that write one image file per page (GIF, BMP, JPEG).
bool ExportWritesFilePerPage(ExportFormat format);

// The files an export to `path` writes: `path` itself, or for a format with
// one file per page the page number put before the suffix ("report.gif"
// gives "report.1.gif", "report.2.gif"; a name without suffix gets ".1").
QStringList ExportTargetFiles(ExportFormat format, const QString& path, int pageCount);

// Each writer makes its file(s) completely under temporary names in the
// target folder and renames them into place only when all are complete: on
// failure nothing new is left behind, an existing file stays as it was, and
// *error holds the reason. Object kinds a document format cannot show are
// left out; the image formats show everything the page painter draws.

// An RTF document of the two pages, each object a frame at its place on the
// sheet, a page break between the pages.
bool WriteReportRtf(const PreparedReport& report, const QString& path, QString* error = nullptr);

// One HTML file, the pages one under the other at their fixed sizes, every
// object absolutely placed; no page background, not centred.
bool WriteReportHtml(const PreparedReport& report, const QString& path, QString* error = nullptr);

// An Excel workbook with one sheet per page: the customer and dealer blocks
// at the top, then each caption and its value in neighbouring cells in the
// order of the page; a value that is a plain number is stored as a number.
bool WriteReportXlsx(const PreparedReport& report, const QString& path, QString* error = nullptr);

// Pictures of the pages on a white background at settings.dpi: one file per
// page for GIF, BMP and JPEG (see ExportTargetFiles), one multi-page file for
// TIFF.
bool WriteReportImages(const PreparedReport& report, ExportFormat format, const QString& path,
                       const ReportExportSettings& settings, QString* error = nullptr,
                       const ExportProgress& progress = {});

// Writes the report in `format` to `path` through the writer above (PDF
// through WriteReportPdf). This is the one road of both the report step and
// the command line.
bool WriteReportFile(const PreparedReport& report, ExportFormat format, const QString& path,
                     const ReportExportSettings& settings = {}, QString* error = nullptr,
                     const ExportProgress& progress = {});
