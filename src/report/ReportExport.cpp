#include "report/ReportExport.h"

#include "report/EnergyReport.h"
#include "report/ExportFiles.h"
#include "report/ReportPainter.h"
#include "report/ReportPdf.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gif_lib.h>
#include <tiffio.h>

#include <cstring>

namespace {

struct FormatInfo
{
    ExportFormat format;
    const char* name;
    const char* suffix;
};

constexpr FormatInfo Formats[] = {
    {ExportFormat::Pdf, "pdf", "pdf"},    {ExportFormat::Rtf, "rtf", "rtf"},
    {ExportFormat::Html, "html", "html"}, {ExportFormat::Xls, "xlsx", "xlsx"},
    {ExportFormat::Gif, "gif", "gif"},    {ExportFormat::Bmp, "bmp", "bmp"},
    {ExportFormat::Jpeg, "jpeg", "jpg"},  {ExportFormat::Tiff, "tiff", "tif"},
};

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
    const QSize size(qRound(page.paperSize.width() / 25.4 * dpi),
                     qRound(page.paperSize.height() / 25.4 * dpi));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, page, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

int writeToByteArray(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// A GIF of the picture: 256 colours (text antialiasing needs the shades),
// chosen by Qt's colour reduction.
bool encodeGif(const QImage& image, QByteArray* out, QString* error)
{
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QList<QRgb> table = indexed.colorTable();
    int error1 = 0;
    GifFileType* gif = EGifOpen(out, writeToByteArray, &error1);
    if (!gif) {
        *error = QString::fromLatin1(GifErrorString(error1));
        return false;
    }
    // A GIF colour map has a power of two entries; unused ones stay black.
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < table.size() && i < 256; ++i)
        colours[std::size_t(i)] = {GifByteType(qRed(table.at(i))), GifByteType(qGreen(table.at(i))),
                                   GifByteType(qBlue(table.at(i)))};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    const int lastError = gif->Error;
    int closeError = 0;
    if (EGifCloseFile(gif, &closeError) != GIF_OK)
        ok = false;
    if (map)
        GifFreeMapObject(map);
    if (!ok)
        *error =
            QStringLiteral("GIF: ") + QString::fromLatin1(GifErrorString(lastError ? lastError : closeError));
    return ok;
}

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

// One TIFF file with a directory (a page) per picture: RGB, LZW compressed,
// its resolution in pixels per inch.
bool writeTiff(const QList<QImage>& pages, int dpi, const QString& fileName, QString* error)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "w");
    if (!tiff) {
        *error = QStringLiteral("TIFF: the file cannot be opened");
        return false;
    }
    bool ok = true;
    for (int p = 0; ok && p < pages.size(); ++p) {
        const QImage rgb = pages.at(p).convertToFormat(QImage::Format_RGB888);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(pages.size()));
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        TIFFSetField(tiff, TIFFTAG_SOFTWARE, "KSVSAVE");
        std::vector<unsigned char> row(std::size_t(rgb.width()) * 3);
        for (int y = 0; ok && y < rgb.height(); ++y) {
            std::memcpy(row.data(), rgb.constScanLine(y), row.size());
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    TIFFClose(tiff);
    if (!ok)
        *error = QStringLiteral("TIFF: a page could not be written");
    return ok;
}

} // namespace

QString ExportFormatName(ExportFormat format)
{
    return QString::fromLatin1(info(format).name);
}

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
    const int total = int(report.pages.size()) + 1;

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
                return writeTiff(images, settings.dpi, temporary, why);
            },
            &reason);
    } else {
        const QStringList targets = ExportTargetFiles(format, path, int(images.size()));
        QList<QPair<QString, QByteArray>> files;
        for (int i = 0; ok && i < images.size(); ++i) {
            QByteArray bytes;
            switch (format) {
            case ExportFormat::Gif:
                ok = encodeGif(images.at(i), &bytes, &reason);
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
        return WriteReportImages(report, format, path, settings, error, progress);
    }
    if (ok && progress)
        progress(1, 1);
    return ok;
}
