/*
 * Maps each export format to its command-line name and file suffix through one table, works out
 * which files an export writes, and sends a prepared report to the writer for its format. Document
 * formats go to their own writers. Image formats are first drawn page by page into white images at
 * the chosen resolution, then encoded: BMP and JPEG by Qt's image writers, GIF and TIFF by the
 * separately loaded format module. Progress counts one step per rendered page plus one for the
 * write.
 */
#include "report/ReportExport.h"

#include "report/EnergyReport.h"
#include "report/ExportFiles.h"
#include "report/ReportFormatModule.h"
#include "report/ReportPainter.h"
#include "report/ReportPdf.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace {

// One row of the format table: the name and suffix differ only for JPEG (jpeg/jpg) and TIFF
// (tiff/tif).
struct FormatInfo
{
    ExportFormat format;
    const char* name;
    const char* suffix;
};

// Listed in the enum's order, which is also the order ExportFormatNameList returns; each format
// appears once.
constexpr FormatInfo Formats[] = {
    {ExportFormat::Pdf, "pdf", "pdf"},    {ExportFormat::Rtf, "rtf", "rtf"},
    {ExportFormat::Html, "html", "html"}, {ExportFormat::Xls, "xlsx", "xlsx"},
    {ExportFormat::Gif, "gif", "gif"},    {ExportFormat::Bmp, "bmp", "bmp"},
    {ExportFormat::Jpeg, "jpeg", "jpg"},  {ExportFormat::Tiff, "tiff", "tif"},
};

// A value missing from the table falls back to the first entry, so its name and suffix come out as
// "pdf".
const FormatInfo& info(ExportFormat format)
{
    for (const FormatInfo& f : Formats) {
        if (f.format == format)
            return f;
    }
    return Formats[0];
}

// The sheet of a page as a picture at `dpi`: white, with antialiased text
// and lines, its resolution recorded for the formats that keep one.
QImage renderPage(const ReportPage& page, int dpi)
{
    // Paper size in millimetres becomes pixels: Letter, 215.9 by 279.4 mm, at 150 dpi gives 8.5 ×
    // 150 = 1275 by 11 × 150 = 1650 pixels.
    const QSize size(qRound(page.paperSize.width() / 25.4 * dpi),
                     qRound(page.paperSize.height() / 25.4 * dpi));
    QImage image(size, QImage::Format_RGB32);
    // Images record their resolution per metre: 150 dpi is 150 / 0.0254 ≈ 5906 dots per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds uninitialised pixels, so the white fill must come before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, page, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

// The encoded bytes land in *out through an in-memory buffer; on failure the writer's message goes
// to *error, which must therefore not be null.
bool encodeQtImage(const QImage& image, const char* format, QByteArray* out, QString* error)
{
    QBuffer buffer(out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    return true;
}

} // namespace

QString ExportFormatName(ExportFormat format)
{
    return QString::fromLatin1(info(format).name);
}

// Exact, case-sensitive match against the names only: "jpeg" gives Jpeg, while "jpg" or "PDF" give
// nullopt.
std::optional<ExportFormat> ExportFormatFromName(const QString& name)
{
    for (const FormatInfo& f : Formats) {
        if (name == QLatin1String(f.name))
            return f.format;
    }
    return std::nullopt;
}

const QStringList& ExportFormatNameList()
{
    // Built once, on the first call, and then shared by every caller.
    static const QStringList names = [] {
        QStringList list;
        for (const FormatInfo& f : Formats)
            list << QString::fromLatin1(f.name);
        return list;
    }();
    return names;
}

QString ExportFormatSuffix(ExportFormat format)
{
    return QString::fromLatin1(info(format).suffix);
}

bool ExportWritesFilePerPage(ExportFormat format)
{
    return format == ExportFormat::Gif || format == ExportFormat::Bmp || format == ExportFormat::Jpeg;
}

QStringList ExportTargetFiles(ExportFormat format, const QString& path, int pageCount)
{
    if (!ExportWritesFilePerPage(format))
        return {path};
    // The number goes before the last suffix of the file name, never into a
    // folder name that has a dot.
    const int slash = int(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    // A dot counts as a suffix only after at least one character of the file name.
    // "out/report.gif" (slash 3, dot 10) gives "out/report.1.gif". In "out/.gif" the dot at 4 is
    // not above 4, so that path becomes "out/.gif.1". A page count of 0 gives an empty list.
    const bool hasSuffix = dot > slash + 1;
    QStringList files;
    for (int page = 1; page <= pageCount; ++page) {
        const QString number = QLatin1Char('.') + QString::number(page);
        files << (hasSuffix ? QString(path.left(dot) + number + path.mid(dot)) : QString(path + number));
    }
    return files;
}

bool WriteReportImages(const PreparedReport& report, ExportFormat format, const QString& path,
                       const ReportExportSettings& settings, QString* error, const ExportProgress& progress)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (report.pages.isEmpty())
        return fail(QStringLiteral("The report has no pages."));
    if (settings.dpi < 10 || settings.dpi > 1200)
        return fail(QStringLiteral("The resolution must be between 10 and 1200 pixels per inch."));
    // The writers of the module are looked for before any page is drawn.
    const ReportFormatWriters* module = nullptr;
    // BMP and JPEG are encoded by Qt, so module stays null for them and is only used in the GIF
    // and TIFF branches.
    if (format == ExportFormat::Gif || format == ExportFormat::Tiff) {
        module = LoadReportFormatWriters(error);
        if (!module)
            return false;
    }
    // Three pages report 1/4, 2/4 and 3/4 while rendering, then 4/4 once the files are written.
    const int total = int(report.pages.size()) + 1;

    // Every page is rendered and held in memory before anything is written, since the TIFF writer
    // takes the whole list and per-page files are committed together.
    QList<QImage> images;
    for (const ReportPage& page : report.pages) {
        images << renderPage(page, settings.dpi);
        if (progress)
            progress(int(images.size()), total);
    }

    QString reason;
    bool ok = true;
    if (format == ExportFormat::Tiff) {
        ok = WriteExportThroughTemporary(
            path,
            [&](const QString& temporary, QString* why) {
                return module->writeTiff(images, settings.dpi, temporary, why);
            },
            &reason);
    } else {
        const QStringList targets = ExportTargetFiles(format, path, int(images.size()));
        QList<QPair<QString, QByteArray>> files;
        // Stops at the first page that fails to encode; CommitExportFiles is then skipped, so none
        // of the gathered files is written.
        for (int i = 0; ok && i < images.size(); ++i) {
            QByteArray bytes;
            switch (format) {
            case ExportFormat::Gif:
                ok = module->encodeGif(images.at(i), &bytes, &reason);
                break;
            case ExportFormat::Bmp:
                ok = encodeQtImage(images.at(i), "bmp", &bytes, &reason);
                break;
            case ExportFormat::Jpeg:
                ok = encodeQtImage(images.at(i), "jpeg", &bytes, &reason);
                break;
            default:
                ok = false;
                reason = QStringLiteral("Not an image format.");
            }
            files.append({targets.at(i), bytes});
        }
        ok = ok && CommitExportFiles(files, &reason);
    }
    if (!ok)
        return fail(reason);
    if (progress)
        progress(total, total);
    return true;
}

bool WriteReportFile(const PreparedReport& report, ExportFormat format, const QString& path,
                     const ReportExportSettings& settings, QString* error, const ExportProgress& progress)
{
    bool ok = false;
    switch (format) {
    case ExportFormat::Pdf:
        ok = WriteReportPdf(report, path, error);
        break;
    case ExportFormat::Rtf:
        ok = WriteReportRtf(report, path, error);
        break;
    case ExportFormat::Html:
        ok = WriteReportHtml(report, path, error);
        break;
    case ExportFormat::Xls:
        ok = WriteReportXlsx(report, path, error);
        break;
    case ExportFormat::Gif:
    case ExportFormat::Bmp:
    case ExportFormat::Jpeg:
    case ExportFormat::Tiff:
        // Image formats report their own per-page progress, so they return here rather than
        // reaching the single 1/1 step below.
        return WriteReportImages(report, format, path, settings, error, progress);
    }
    // Document writers report one step, and only on success.
    if (ok && progress)
        progress(1, 1);
    return ok;
}
