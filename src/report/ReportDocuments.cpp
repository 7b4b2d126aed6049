// The document exports of the report: RTF, HTML and the Excel workbook, each
// written from the prepared pages, so that they show what the preview shows.

#include "common/GlobalState.h"
#include "report/EnergyReport.h"
#include "report/ExportFiles.h"
#include "report/ReportExport.h"
#include "report/ReportFormatModule.h"
#include "report/ReportPainter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// 1440 twips per inch over 25.4 mm per inch, about 56.69 twips per millimetre; 10 mm gives 567
// twips.
constexpr double TwipsPerMm = 1440 / 25.4;

QStringList textLines(const QString& text)
{
    // The alternation tries "\r\n" first, so a Windows line end counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // One trailing line end is dropped: "a\nb\n" gives ["a", "b"]; an empty text stays one empty
    // line because its list has size 1.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// An object's box on the sheet, in millimetres from the sheet's corner.
QRectF sheetRect(const ReportPage& page, const ReportObject& object)
{
    // Object rectangles are relative to the printable area, so the top and left margins are added:
    // margins 10 and 15 mm with an object at (5, 5) give (15, 20).
    return object.rect.translated(page.margins.left(), page.margins.top());
}

// What the page painter draws for one object (a picture, or any kind the
// document formats have no element for), as a PNG of the object's box at
// 192 pixels per inch on a transparent ground. Empty when there is nothing.
QByteArray objectPicture(const ReportObject& object, QSize* pixels)
{
    constexpr double Dpi = 192;
    // Millimetres to pixels at 192 dpi: a box 50.8 mm wide becomes 50.8 / 25.4 * 192 = 384 pixels.
    const QSize size(qRound(object.rect.width() / 25.4 * Dpi), qRound(object.rect.height() / 25.4 * Dpi));
    // A box that rounds to zero width or height, such as a horizontal line, gives no picture, and
    // *pixels is left untouched.
    if (size.isEmpty())
        return {};
    // A page holding only this object, with no margins, its paper exactly the object's box and the
    // object moved to its corner, so painting it over the whole image fills the image with just
    // this object.
    ReportPage alone;
    alone.paperSize = object.rect.size();
    alone.margins = QMarginsF();
    ReportObject moved = object;
    moved.rect.moveTopLeft(QPointF(0, 0));
    alone.objects = {moved};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintReportPage(painter, alone, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // On a failed encode *pixels is not set either; callers test only the returned bytes.
    if (!image.save(&buffer, "PNG"))
        return {};
    *pixels = size;
    return png;
}

// ----------------------------------------------------------------- RTF

QByteArray rtfText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (u >= 0x20) {
            // RTF takes a signed 16-bit number; "?" is what a reader without
            // Unicode shows instead.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// Collects the distinct memo colours in first-use order and numbers them for \cf; table() must be
// written after every index() call, which is why rtfDocument builds the body before the header.
class RtfColours
{
public:
    int index(const QColor& colour)
    {
        // The alpha byte is masked off, so colours differing only in transparency share one entry.
        const QRgb rgb = colour.rgb() & 0xFFFFFF;
        qsizetype i = m_colours.indexOf(rgb);
        if (i < 0) {
            m_colours.append(rgb);
            i = m_colours.size() - 1;
        }
        // Example: red first gives 1, then black gives 2, and red again gives 1.
        return int(i) + 1; // entry 0 is the reader's automatic colour
    }
    QByteArray table() const
    {
        // The bare ";" right after \colortbl is entry 0.
        QByteArray out = "{\\colortbl;";
        for (const QRgb rgb : m_colours)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) +
                   "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
        return out + "}\n";
    }

private:
    QList<QRgb> m_colours;
};

QByteArray twips(double mm)
{
    // Rounds to whole twips, as RTF control words take integers.
    return QByteArray::number(qRound(mm * TwipsPerMm));
}

// A frame placed on the page (not in the text flow) around one paragraph
// group; text beside it does not flow around it.
QByteArray rtfFrame(const QRectF& box)
{
    // \pvpg and \phpg measure \posx and \posy from the page's edge, matching sheetRect; \dxfrtext0
    // leaves no gap between the frame and surrounding text.
    return "\\pard\\plain\\pvpg\\phpg\\posx" + twips(box.x()) + "\\posy" + twips(box.y()) + "\\absw" +
           twips(box.width()) + "\\absh" + twips(box.height()) + "\\nowrap\\dxfrtext0";
}

// Writes one memo as a framed paragraph: frame, alignment, padding, font size in half-points (10
// pt gives \fs20), bold, underline and colour, then its lines joined by \line so the memo stays
// one paragraph inside its frame.
QByteArray rtfMemo(const ReportPage& page, const ReportObject& object, RtfColours& colours)
{
    // Right wins over centre when both bits are set; any other alignment is written as left.
    QByteArray align = "\\ql";
    if (object.alignment & Qt::AlignRight)
        align = "\\qr";
    else if (object.alignment & Qt::AlignHCenter)
        align = "\\qc";
    // The memo's gap to its box, as on the printed page.
    const QByteArray paragraph = rtfFrame(sheetRect(page, object)) + align + "\\li" + twips(0.53) + "\\ri" +
                                 twips(0.53) + "\\sb" + twips(0.26) + "\\f0\\fs" +
                                 QByteArray::number(qRound(object.font.pointSize * 2)) +
                                 (object.font.bold ? "\\b" : "") + (object.font.underline ? "\\ul" : "") +
                                 "\\cf" + QByteArray::number(colours.index(object.color)) + ' ';
    QByteArray out = paragraph;
    const QStringList lines = textLines(object.text);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "\\line ";
        out += rtfText(lines.at(i));
    }
    return out + "\\par\n";
}

// Lines and frames as the word processor's own drawing objects, placed on the
// page.
QByteArray rtfShape(const ReportPage& page, const ReportObject& object, RtfColours& colours)
{
    const QRectF box = sheetRect(page, object);
    const QColor c = object.frameColor;
    Q_UNUSED(colours);
    // A drawing object anchored to the page (\dobxpage, \dobypage) at the box's sheet position;
    // its line colour is written directly as RGB rather than through the colour table.
    QByteArray out = "{\\*\\do\\dobxpage\\dobypage\\dodhgt0";
    // The endpoints are relative to the shape's origin and run from the box's top-left to its
    // bottom-right corner, so a horizontal line has height 0.
    if (object.kind == ReportObjectKind::Line)
        out += "\\dpline\\dpptx0\\dppty0\\dpptx" + twips(box.width()) + "\\dppty" + twips(box.height());
    else
        out += "\\dprect";
    out += "\\dpx" + twips(box.x()) + "\\dpy" + twips(box.y()) + "\\dpxsize" + twips(box.width()) +
           "\\dpysize" + twips(box.height()) + "\\dplinew15\\dplinecor" + QByteArray::number(c.red()) +
           "\\dplinecog" + QByteArray::number(c.green()) + "\\dplinecob" + QByteArray::number(c.blue()) +
           "\\dpfillpat0}\n";
    return out;
}

QByteArray rtfPicture(const ReportPage& page, const ReportObject& object)
{
    QSize pixels;
    const QByteArray png = objectPicture(object, &pixels);
    if (png.isEmpty())
        return {};
    const QRectF box = sheetRect(page, object);
    // \picw and \pich give the PNG's pixel size and \picwgoal and \pichgoal the box in twips, so a
    // reader scales the 192 dpi image back to the box; the PNG bytes follow as hex.
    return rtfFrame(box) + "{\\pict\\pngblip\\picw" + QByteArray::number(pixels.width()) + "\\pich" +
           QByteArray::number(pixels.height()) + "\\picwgoal" + twips(box.width()) + "\\pichgoal" +
           twips(box.height()) + '\n' + png.toHex() + "}\\par\n";
}

// Needs at least one page, since first() is read below; the public writers ensure that through
// noPages.
QByteArray rtfDocument(const PreparedReport& report)
{
    RtfColours colours;
    QByteArray body;
    for (int p = 0; p < report.pages.size(); ++p) {
        const ReportPage& page = report.pages.at(p);
        // A small paragraph in the text flow anchors the page's frames.
        body += "\\pard\\plain\\fs2\\par\n";
        for (const ReportObject& object : page.objects) {
            if (!object.visible)
                continue;
            switch (object.kind) {
            case ReportObjectKind::Memo:
                body += rtfMemo(page, object, colours);
                break;
            case ReportObjectKind::Line:
            case ReportObjectKind::Rectangle:
                body += rtfShape(page, object, colours);
                break;
            default: // pictures and whatever else the painter draws
                body += rtfPicture(page, object);
                break;
            }
        }
        // A page break only between pages, none after the last.
        if (p + 1 < report.pages.size())
            body += "\\pard\\plain\\fs2\\page\n";
    }
    const ReportPage& first = report.pages.first();
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
    out += "{\\fonttbl{\\f0\\fswiss\\fcharset0 " + rtfText(ReportFontFamily()) + ";}}\n";
    out += colours.table();
    out += "{\\*\\generator KSVSAVE " + QByteArray(ProgramVersion) + ";}\n";
    out += "{\\info{\\title " +
           rtfText(report.name.isEmpty() ? QStringLiteral("Energy Saving Estimator") : report.name) +
           "}{\\author KSVSAVE}{\\operator KSVSAVE}}\n";
    // Paper size and margins are taken from the first page only and apply to the whole document.
    out += "\\paperw" + twips(first.paperSize.width()) + "\\paperh" + twips(first.paperSize.height()) +
           "\\margl" + twips(first.margins.left()) + "\\margr" + twips(first.margins.right()) + "\\margt" +
           twips(first.margins.top()) + "\\margb" + twips(first.margins.bottom()) + "\\viewkind1\n";
    return out + body + "}\n";
}

// ----------------------------------------------------------------- HTML

QString mm(double value)
{
    // Two decimals: 3.5 gives "3.50mm".
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

QString htmlBox(const QRectF& box)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(box.x()), mm(box.y()), mm(box.width()), mm(box.height()));
}

QString htmlMemo(const ReportPage& page, const ReportObject& object)
{
    const QRectF box = sheetRect(page, object);
    QString align = QStringLiteral("left");
    if (object.alignment & Qt::AlignRight)
        align = QStringLiteral("right");
    else if (object.alignment & Qt::AlignHCenter)
        align = QStringLiteral("center");
    // A box tall enough for two lines wraps its words; a one-line box keeps
    // its text on one line, as the printed page does.
    const bool wraps = box.height() >= 2 * object.font.pointSize * 25.4 / 72 * 1.15;
    // The padding equals the RTF export's 0.53 mm at the sides and 0.26 mm at the top; pre and
    // pre-wrap both keep runs of spaces.
    QString style = QStringLiteral("position:absolute;") + htmlBox(box) +
                    QStringLiteral("padding:0.26mm 0.53mm;box-sizing:border-box;overflow:visible;"
                                   "font-size:%1pt;color:%2;text-align:%3;white-space:%4;")
                        .arg(QString::number(object.font.pointSize), object.color.name(), align,
                             wraps ? QStringLiteral("pre-wrap") : QStringLiteral("pre"));
    if (object.font.bold)
        style += QStringLiteral("font-weight:bold;");
    if (object.font.underline)
        style += QStringLiteral("text-decoration:underline;");
    QStringList lines;
    for (const QString& line : textLines(object.text))
        lines << line.toHtmlEscaped();
    // Each line is escaped on its own and the lines are joined with <br/>; the object's name
    // becomes the element id.
    return QStringLiteral("<div id=\"%1\" style=\"%2\">%3</div>\n")
        .arg(object.name.toHtmlEscaped(), style, lines.join(QStringLiteral("<br/>")));
}

QString htmlShape(const ReportPage& page, const ReportObject& object)
{
    const QRectF box = sheetRect(page, object);
    const QString colour = object.frameColor.name();
    QString border;
    // A rectangle gets a full border inside its box; a line of zero or negative height is drawn as
    // the box's top edge, and any other line as its left edge.
    if (object.kind == ReportObjectKind::Rectangle)
        border = QStringLiteral("border:0.26mm solid %1;box-sizing:border-box;").arg(colour);
    else if (box.height() <= 0)
        border = QStringLiteral("border-top:0.26mm solid %1;").arg(colour);
    else
        border = QStringLiteral("border-left:0.26mm solid %1;").arg(colour);
    return QStringLiteral("<div id=\"%1\" style=\"position:absolute;%2%3\"></div>\n")
        .arg(object.name.toHtmlEscaped(), htmlBox(box), border);
}

QString htmlPicture(const ReportPage& page, const ReportObject& object)
{
    QSize pixels;
    const QByteArray png = objectPicture(object, &pixels);
    if (png.isEmpty())
        return {};
    // The PNG is embedded as a base64 data URI, so the page needs no separate image files.
    return QStringLiteral(
               "<img id=\"%1\" alt=\"\" style=\"position:absolute;%2\" src=\"data:image/png;base64,%3\"/>\n")
        .arg(object.name.toHtmlEscaped(), htmlBox(sheetRect(page, object)),
             QString::fromLatin1(png.toBase64()));
}

QByteArray htmlDocument(const PreparedReport& report)
{
    const QString title = report.name.isEmpty() ? QStringLiteral("Energy Saving Estimator") : report.name;
    // The font comes from ReportFontFamily with common sans-serif fallbacks; for print each page
    // loses its border and is followed by a page break.
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n"
                                 "<meta name=\"generator\" content=\"KSVSAVE %1\"/>\n<title>%2</title>\n"
                                 "<style>\nbody { margin: 0; }\n"
                                 ".page { position: relative; overflow: hidden; margin: 0 0 4mm 0; "
                                 "border: 1px solid #c0c0c0; font-family: '%3', 'Liberation Sans', Arial, "
                                 "sans-serif; }\n"
                                 "@page { size: letter; margin: 0; }\n"
                                 "@media print { .page { border: none; margin: 0; break-after: page; } "
                                 "}\n</style>\n</head>\n<body>\n")
                      .arg(QLatin1String(ProgramVersion), title.toHtmlEscaped(), ReportFontFamily());
    for (int p = 0; p < report.pages.size(); ++p) {
        const ReportPage& page = report.pages.at(p);
        // Each page is a relatively positioned box of the paper's size, so the absolutely
        // positioned objects inside it sit at their sheet coordinates in millimetres.
        out += QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width:%2;height:%3;\">\n")
                   .arg(QString::number(p + 1), mm(page.paperSize.width()), mm(page.paperSize.height()));
        for (const ReportObject& object : page.objects) {
            if (!object.visible)
                continue;
            switch (object.kind) {
            case ReportObjectKind::Memo:
                out += htmlMemo(page, object);
                break;
            case ReportObjectKind::Line:
            case ReportObjectKind::Rectangle:
                out += htmlShape(page, object);
                break;
            default: // pictures and whatever else the painter draws
                out += htmlPicture(page, object);
                break;
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    // Encoded as UTF-8 to match the meta charset.
    return out.toUtf8();
}

// ----------------------------------------------------------------- XLSX

// A value text that is nothing but a number ("1250", "-3.5", "12,500.75"
// with the program's separators) gives that number.
std::optional<double> plainNumber(const QString& text)
{
    // Unset separators fall back to ',' for thousands and '.' for decimals; both are escaped
    // before going into the pattern.
    const GlobalState& g = globalState();
    const QString thousands =
        QRegularExpression::escape(QString(g.ThousandSep.isNull() ? QChar(',') : g.ThousandSep));
    const QString decimal =
        QRegularExpression::escape(QString(g.DecimalSep.isNull() ? QChar('.') : g.DecimalSep));
    // Either plain digits, or one to three digits followed by groups of exactly three: with ','
    // and '.', "12,500.75" matches but "1,25" and ".5" do not and stay text.
    const QRegularExpression pattern(
        QStringLiteral("^-?(\\d+|\\d{1,3}(%1\\d{3})+)(%2\\d+)?$").arg(thousands, decimal));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    QString plain = trimmed;
    // With '.' for thousands and ',' for decimals, "1.250,5" becomes "1250,5" and then "1250.5",
    // giving 1250.5.
    plain.remove(g.ThousandSep.isNull() ? QChar(',') : g.ThousandSep);
    plain.replace(g.DecimalSep.isNull() ? QChar('.') : g.DecimalSep, QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The memos of a page row by row: memos whose tops lie within 2 mm of each
// other form a row, read left to right. A caption and its value share a row
// in the template, so they land in neighbouring cells.
QList<QList<const ReportObject*>> memoRows(const ReportPage& page)
{
    QList<const ReportObject*> memos;
    for (const ReportObject& object : page.objects) {
        // Memos with blank text get no cell.
        if (object.visible && object.kind == ReportObjectKind::Memo && !object.text.trimmed().isEmpty())
            memos << &object;
    }
    std::stable_sort(memos.begin(), memos.end(), [](const ReportObject* a, const ReportObject* b) {
        return a->rect.top() < b->rect.top();
    });
    QList<QList<const ReportObject*>> rows;
    for (const ReportObject* memo : memos) {
        // A row is measured from its first, highest memo: tops of 10, 11.5 and 12.5 mm give rows
        // {10, 11.5} and {12.5}, since 12.5 - 10 > 2.
        if (rows.isEmpty() || memo->rect.top() - rows.last().first()->rect.top() > 2.0)
            rows.append(QList<const ReportObject*>());
        rows.last().append(memo);
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(), [](const ReportObject* a, const ReportObject* b) {
            return a->rect.left() < b->rect.left();
        });
    return rows;
}

// The pages as sheets: a row per memo row, a cell per memo.
QList<WorkbookSheet> workbookSheets(const PreparedReport& report)
{
    QList<WorkbookSheet> sheets;
    for (int p = 0; p < report.pages.size(); ++p) {
        // Sheets are named "Page 1", "Page 2" and so on, in page order.
        WorkbookSheet sheet{QStringLiteral("Page %1").arg(p + 1), {}};
        for (const auto& row : memoRows(report.pages.at(p))) {
            QList<WorkbookCell> cells;
            for (const ReportObject* memo : row) {
                WorkbookCell cell;
                cell.text = textLines(memo->text).join(QLatin1Char('\n'));
                // Text with a line break never matches the anchored pattern, so a multi-line cell
                // stays text.
                cell.number = plainNumber(cell.text);
                cell.bold = memo->font.bold;
                cell.wrapped = cell.text.contains(QLatin1Char('\n'));
                cells << cell;
            }
            sheet.rows << cells;
        }
        sheets << sheet;
    }
    return sheets;
}

bool noPages(const PreparedReport& report, QString* error)
{
    // True only for a report with no pages, with the reason in *error when given; the writers then
    // stop before building anything.
    if (!report.pages.isEmpty())
        return false;
    if (error)
        *error = QStringLiteral("The report has no pages.");
    return true;
}

} // namespace

bool WriteReportRtf(const PreparedReport& report, const QString& path, QString* error)
{
    if (noPages(report, error))
        return false;
    // The whole document is built in memory before it is handed over to be written.
    return CommitExportFiles({{path, rtfDocument(report)}}, error);
}

bool WriteReportHtml(const PreparedReport& report, const QString& path, QString* error)
{
    if (noPages(report, error))
        return false;
    return CommitExportFiles({{path, htmlDocument(report)}}, error);
}

bool WriteReportXlsx(const PreparedReport& report, const QString& path, QString* error)
{
    if (noPages(report, error))
        return false;
    // The workbook writer comes from a separately loaded format module; when it cannot be loaded
    // the export returns false.
    const ReportFormatWriters* module = LoadReportFormatWriters(error);
    if (!module)
        return false;
    // The sheets are complete before the write, and the lambda reads them by reference.
    const QList<WorkbookSheet> sheets = workbookSheets(report);
    // The workbook writer is given the temporary path rather than `path`.
    return WriteExportThroughTemporary(
        path,
        [&](const QString& temporary, QString* why) { return module->writeWorkbook(sheets, temporary, why); },
        error);
}
