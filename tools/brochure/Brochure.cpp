/*
 * Turns a plain-text brochure into a one-page Letter PDF. ParseBrochure splits the text into a
 * "Key: value" header (Title, Tagline, Logo) and a Markdown body. WriteBrochurePdf then checks
 * that the font and logo load and that the body fits, and only after that paints a gradient header
 * band, the body and a footer. Output goes through QSaveFile, so a failed run cancels the write
 * instead of leaving a partial PDF.
 */
#include "Brochure.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kFontFamily = QStringLiteral("Liberation Sans");
const QColor kDarkBlue(0x1B, 0x4F, 0x8F);
const QColor kBlue(0x3C, 0x84, 0xCF);
const QColor kPaleBlue(0xEA, 0xF3, 0xFB);
const QColor kAccent(0xF2, 0xA3, 0x3A);
const QColor kText(0x1E, 0x2B, 0x3A);
const QColor kGrey(0x4A, 0x6F, 0x94);

// Colours the headings of the Markdown body in the brochure's blue and gives
// every block a little air.
void StyleBlocks(QTextDocument* document)
{
    // Styles a block through a cursor because block formats are only changed by writing them back
    // with setBlockFormat.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() > 0) {
            format.setTopMargin(12);
            format.setBottomMargin(4);
            cursor.movePosition(QTextCursor::StartOfBlock);
            // Selects the whole heading so the dark-blue foreground covers every character, not
            // just the cursor position.
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat heading;
            heading.setForeground(kDarkBlue);
            cursor.mergeCharFormat(heading);
        } else {
            // List items get 2 units below, other paragraphs 6, so list lines stay packed
            // together.
            format.setBottomMargin(block.textList() ? 2 : 6);
            format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
        }
        cursor.setBlockFormat(format);
    }
}

} // namespace

// Resets the brochure first, so on failure it may still hold fields parsed before the error.
bool ParseBrochure(const QString& text, Brochure* brochure, QString* error)
{
    *brochure = Brochure{};
    QStringList lines = text.split(QLatin1Char('\n'));
    int i = 0;
    for (; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // The first blank (or whitespace-only) line ends the header; trimmed() also strips any
        // '\r' from CRLF text.
        if (line.isEmpty())
            break;
        const int colon = line.indexOf(QLatin1Char(':'));
        // Rejects lines with no colon (-1) and lines that start with one (0), since the key would
        // be empty.
        if (colon <= 0) {
            *error = QStringLiteral("line %1: expected \"Key: value\" in the header").arg(i + 1);
            return false;
        }
        const QString key = line.left(colon).trimmed().toLower();
        // Splits at the first colon only: "Title: Heat Pump: X" gives key "title" and value "Heat
        // Pump: X". Keys are case-insensitive, and a repeated key overwrites the earlier value.
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("title"))
            brochure->title = value;
        else if (key == QLatin1String("tagline"))
            brochure->tagline = value;
        else if (key == QLatin1String("logo"))
            brochure->logo = value;
        else {
            *error = QStringLiteral("line %1: unknown header key \"%2\"").arg(i + 1).arg(key);
            return false;
        }
    }
    if (brochure->title.isEmpty()) {
        *error = QStringLiteral("the header has no Title");
        return false;
    }
    // Takes the body from the line after the blank separator. If there was no blank line, i equals
    // lines.size(), the body comes out empty and the next check fails.
    brochure->body = lines.mid(i + 1).join(QLatin1Char('\n')).trimmed();
    if (brochure->body.isEmpty()) {
        *error = QStringLiteral("the brochure has no body text");
        return false;
    }
    return true;
}

bool WriteBrochurePdf(const Brochure& brochure, const QString& artworkDir, const QString& pdfPath,
                      QString* error)
{
    // QFontInfo reports the family actually resolved, so a substituted font shows up as a
    // different name.
    if (QFontInfo(QFont(kFontFamily)).family() != kFontFamily) {
        *error =
            QStringLiteral("the font \"%1\" is not installed (package fonts-liberation2)").arg(kFontFamily);
        return false;
    }

    QSvgRenderer logo;
    if (!brochure.logo.isEmpty()) {
        const QString logoPath = artworkDir + QLatin1Char('/') + brochure.logo;
        // The logo path is relative to artworkDir. With no Logo key the renderer stays invalid,
        // and the drawing code skips the plate.
        if (!logo.load(logoPath) || !logo.isValid()) {
            *error = QStringLiteral("cannot read the logo %1").arg(logoPath);
            return false;
        }
    }

    QSaveFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(pdfPath, file.errorString());
        return false;
    }

    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setResolution(300);
    writer.setTitle(brochure.title + QStringLiteral(" Brochure"));
    writer.setCreator(QStringLiteral("Kestrova Energy Saving Estimator"));

    const double dpi = writer.resolution();
    // At 300 dpi with zero margins, a Letter page is 2550 by 3300 device units; margin is 225 and
    // the band 465.
    const QRectF page(0, 0, writer.width(), writer.height());
    const double margin = 0.75 * dpi;
    const double bandHeight = 1.55 * dpi;

    // The body: Markdown laid out for the page width, checked to fit.
    QTextDocument body;
    // Lays the body out against the writer, so its metrics match the 300 dpi output and not the
    // screen.
    body.documentLayout()->setPaintDevice(&writer);
    QFont bodyFont(kFontFamily);
    bodyFont.setPointSizeF(12);
    body.setDefaultFont(bodyFont);
    body.setMarkdown(brochure.body);
    StyleBlocks(&body);
    // The text width is set after styling, so the measured height includes the heading and
    // paragraph margins.
    body.setTextWidth(page.width() - 2 * margin);
    const double bodyTop = bandHeight + 0.45 * dpi;
    const double footerTop = page.height() - 0.8 * dpi;
    // Worked through: bodyTop = 600 and footerTop = 3060, so the body may be at most 2415 units
    // tall. This check runs before painting starts, so a failure writes no page.
    if (bodyTop + body.size().height() > footerTop - 0.15 * dpi) {
        *error = QStringLiteral("the text of \"%1\" does not fit on one page").arg(brochure.title);
        file.cancelWriting();
        return false;
    }

    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QStringLiteral("cannot start the PDF %1").arg(pdfPath);
        file.cancelWriting();
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);

    // Header band with title, tagline and the logo on a white plate.
    QLinearGradient band(0, 0, page.width(), 0);
    band.setColorAt(0, kDarkBlue);
    band.setColorAt(1, kBlue);
    painter.fillRect(QRectF(0, 0, page.width(), bandHeight), band);
    painter.fillRect(QRectF(0, bandHeight, page.width(), 0.06 * dpi), kAccent);

    double textRight = page.width() - margin;
    if (logo.isValid()) {
        // Fits the SVG into a 2.2 by 0.95 inch box, keeping its aspect ratio. The plate adds 0.15
        // inch of padding on each side and 0.1 inch above and below.
        const QSizeF size = QSizeF(logo.defaultSize()).scaled(2.2 * dpi, 0.95 * dpi, Qt::KeepAspectRatio);
        const QRectF plate(page.width() - margin - size.width() - 0.15 * dpi,
                           (bandHeight - size.height()) / 2 - 0.1 * dpi, size.width() + 0.3 * dpi,
                           size.height() + 0.2 * dpi);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(plate, 0.08 * dpi, 0.08 * dpi);
        logo.render(&painter,
                    QRectF(plate.left() + 0.15 * dpi, plate.top() + 0.1 * dpi, size.width(), size.height()));
        // Moves the title's right edge 0.2 inch left of the plate, so the title and tagline cannot
        // run under the logo.
        textRight = plate.left() - 0.2 * dpi;
    }

    QFont titleFont(kFontFamily);
    titleFont.setBold(true);
    titleFont.setPointSizeF(30);
    QFontMetricsF titleMetrics(titleFont, &writer);
    // Shrinks the title one point at a time from 30, stopping at 16 even if it is still wider than
    // the space.
    while (titleMetrics.horizontalAdvance(brochure.title) > textRight - margin &&
           titleFont.pointSizeF() > 16) {
        titleFont.setPointSizeF(titleFont.pointSizeF() - 1);
        titleMetrics = QFontMetricsF(titleFont, &writer);
    }
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(margin, 0.78 * dpi), brochure.title);

    if (!brochure.tagline.isEmpty()) {
        QFont taglineFont(kFontFamily);
        taglineFont.setPointSizeF(14);
        painter.setFont(taglineFont);
        painter.setPen(QColor(0xD6, 0xE7, 0xF8));
        // Clips the tagline to one line in a 0.4 inch box under the title baseline.
        painter.drawText(QRectF(margin, 0.92 * dpi, textRight - margin, 0.4 * dpi),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, brochure.tagline);
    }

    // Body text.
    painter.save();
    painter.translate(margin, bodyTop);
    QAbstractTextDocumentLayout::PaintContext context;
    // Sets the default text colour; headings keep the explicit dark blue set in StyleBlocks.
    context.palette.setColor(QPalette::Text, kText);
    body.documentLayout()->draw(&painter, context);
    painter.restore();

    // Footer.
    painter.fillRect(QRectF(0, footerTop, page.width(), page.height() - footerTop), kPaleBlue);
    painter.fillRect(QRectF(0, footerTop, page.width(), 0.02 * dpi), kBlue);
    QFont footerFont(kFontFamily);
    footerFont.setPointSizeF(9);
    painter.setFont(footerFont);
    painter.setPen(kGrey);
    const QRectF footerText(margin, footerTop, page.width() - 2 * margin, 0.55 * dpi);
    // The same rectangle is drawn twice, once left-aligned and once right-aligned, putting the two
    // footer texts at opposite edges.
    painter.drawText(footerText, Qt::AlignLeft | Qt::AlignVCenter,
                     brochure.title + QStringLiteral(" - product literature"));
    painter.drawText(footerText, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Ask your Kestrova dealer for a site estimate."));

    // end() finishes the PDF data; if it fails, the temporary file is discarded, not committed.
    if (!painter.end()) {
        *error = QStringLiteral("cannot finish the PDF %1").arg(pdfPath);
        file.cancelWriting();
        return false;
    }
    // commit() moves the finished temporary file into place at pdfPath.
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(pdfPath, file.errorString());
        return false;
    }
    return true;
}
