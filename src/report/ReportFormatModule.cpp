// The module ksvsave-formats: the GIF, TIFF and Excel encoders, the only code
// of the program that uses giflib, libtiff and libxlsxwriter.

#include "report/ReportFormatModule.h"
#include "common/Version.h"

#include <QFile>

#include <gif_lib.h>
#include <tiffio.h>
#include <xlsxwriter.h>

#include <cstring>
#include <vector>

namespace {

// giflib's output callback: UserData is the QByteArray passed to EGifOpen, so the bytes are
// appended to it. Returning the full length tells giflib that every byte was taken.
int writeToByteArray(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// 256 colours (text antialiasing needs the shades), chosen by Qt's colour
// reduction.
bool encodeGif(const QImage& image, QByteArray* out, QString* error)
{
    // Qt reduces the picture to at most 256 colours, mapping pixels by threshold rather than error
    // diffusion; the returned table may hold fewer entries.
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
    // A table of 10 colours fills entries 0–9, and entries 10–255 stay black. No pixel index of
    // the indexed image points at them.
    for (int i = 0; i < table.size() && i < 256; ++i)
        colours[std::size_t(i)] = {GifByteType(qRed(table.at(i))), GifByteType(qGreen(table.at(i))),
                                   GifByteType(qBlue(table.at(i)))};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Uses 8 bits of colour resolution and background index 0. The image descriptor covers the
    // whole screen, is not interlaced and has no local map, so the global map applies. Each step
    // runs only after the one before succeeded.
    bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    // Read before closing, because EGifCloseFile releases the handle; the close runs even after a
    // failure.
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

// RGB, LZW compressed, a directory (a page) per picture.
bool writeTiff(const QList<QImage>& pages, int dpi, const QString& fileName, QString* error)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(fileName).constData(), "w");
    if (!tiff) {
        *error = QStringLiteral("TIFF: the file cannot be opened");
        return false;
    }
    bool ok = true;
    for (int p = 0; ok && p < pages.size(); ++p) {
        // RGB888 gives three tightly packed bytes per pixel, matching the three 8-bit samples
        // declared below.
        const QImage rgb = pages.at(p).convertToFormat(QImage::Format_RGB888);
        // Tags are set again for each page because each TIFFWriteDirectory starts a fresh
        // directory.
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
        // Zero-based page number with the total: three pages are tagged 0/3, 1/3 and 2/3.
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(pages.size()));
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        TIFFSetField(tiff, TIFFTAG_SOFTWARE, "KSVSAVE");
        // Each scanline is copied into this row first, since TIFFWriteScanline takes a writable
        // buffer and the image's scanline is const.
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

bool writeWorkbook(const QList<WorkbookSheet>& sheets, const QString& fileName, QString* error)
{
    lxw_workbook_options options{};
    // With constant-memory mode off, cells are kept in memory and the file is written only at
    // workbook_close.
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
    if (!book) {
        *error = QStringLiteral("The workbook cannot be created.");
        return false;
    }
    lxw_format* wrapped = workbook_add_format(book);
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    format_set_align(bold, LXW_ALIGN_VERTICAL_TOP);

    for (const WorkbookSheet& page : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, page.name.toUtf8().constData());
        worksheet_set_column(sheet, 0, 7, 28, nullptr);
        lxw_row_t r = 0;
        for (const auto& row : page.rows) {
            lxw_col_t c = 0;
            for (const WorkbookCell& cell : row) {
                // Bold wins over wrapped when a cell has both; other cells use the default format.
                lxw_format* format = cell.bold ? bold : (cell.wrapped ? wrapped : nullptr);
                if (cell.number)
                    worksheet_write_number(sheet, r, c, *cell.number, format);
                else
                    worksheet_write_string(sheet, r, c, cell.text.toUtf8().constData(), format);
                ++c;
            }
            // An empty row still advances r, which leaves a blank row in the sheet.
            ++r;
        }
    }
    // The file is written here, and the workbook is freed whatever the result.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error =
            QStringLiteral("The workbook could not be written: ") + QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

// Field order follows ReportFormatWriters. The loader rejects the module unless this version
// string equals its own ProgramVersion.
const ReportFormatWriters Writers = {ProgramVersion, writeWorkbook, encodeGif, writeTiff};

} // namespace

// extern "C" keeps the name unmangled, so the loader can resolve it by the plain
// ReportFormatEntryName string. The returned table is static and lives as long as the module stays
// loaded.
extern "C" Q_DECL_EXPORT const ReportFormatWriters* ksvReportFormatWriters()
{
    return &Writers;
}
