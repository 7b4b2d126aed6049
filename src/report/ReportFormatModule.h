#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The writers that need an export format's own library (giflib, libtiff,
// libxlsxwriter) live in a module of their own, ksvsave-formats, loaded the
// first time an export needs one of them. Starting the program, above all
// its command-line mode, then loads none of those libraries nor what they
// pull in. The module holds nothing of the report: it gets finished pictures
// and cells and only encodes them.

// A cell of the exported workbook: a number where the text is a plain number.
struct WorkbookCell
{
    QString text;
    std::optional<double> number;
    bool bold = false;
    bool wrapped = false; // the text has several lines
};

struct WorkbookSheet
{
    QString name;
    QList<QList<WorkbookCell>> rows;
};

// What the module offers. Each writer returns false with the reason in
// *error (which must not be null).
struct ReportFormatWriters
{
    // The program version the module was built for: a module of another
    // build is not used.
    const char* version;
    // An Excel workbook, one sheet per entry, written to fileName.
    bool (*writeWorkbook)(const QList<WorkbookSheet>& sheets, const QString& fileName, QString* error);
    // A GIF of the picture (256 colours) appended to *out.
    bool (*encodeGif)(const QImage& image, QByteArray* out, QString* error);
    // One TIFF file with a page per picture, its resolution `dpi`.
    bool (*writeTiff)(const QList<QImage>& pages, int dpi, const QString& fileName, QString* error);
};

// The function the module exports under the name ReportFormatEntryName.
using ReportFormatEntry = const ReportFormatWriters* (*)();
inline constexpr const char ReportFormatEntryName[] = "ksvReportFormatWriters";

// Where the program looks for the module, in this order: beside the
// executable (the build tree, a program folder of its own) and in
// <prefix>/lib/ksvsave when the executable is <prefix>/bin/ksvsave.
QStringList ReportFormatModuleFiles(const QString& executableFolder);

// The module of this program, loaded on the first call and kept. Null, with
// the reason in *error (when given), when it is missing, cannot be loaded or
// belongs to another version; the next call tries again.
const ReportFormatWriters* LoadReportFormatWriters(QString* error);
