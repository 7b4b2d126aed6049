#include "report/ReportPainter.h"

#include "report/EnergyReport.h"
#include "report/ReportArtwork.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

namespace {

// A memo's text keeps a small gap to its box, as a report engine's memo does
// (2 by 1 pixels on a 96 dpi screen).
constexpr double GapX = 2 * 25.4 / 96;
constexpr double GapY = 1 * 25.4 / 96;
// Lines and frames are one screen pixel wide.
constexpr double PenWidth = 25.4 / 96;
// Pictures without a size of their own in millimetres are measured at 96 dpi.
constexpr double PictureMmPerPixel = 25.4 / 96;

// Millimetres on the sheet to the painter's device coordinates.
struct SheetMapping
{
    QPointF origin; // the printable area's top-left corner on the device
    double sx = 1;  // device units per millimetre
    double sy = 1;

    QRectF rect(const QRectF& mm) const
    {
        return QRectF(origin.x() + mm.x() * sx, origin.y() + mm.y() * sy, mm.width() * sx, mm.height() * sy);
    }
    QPointF point(double x, double y) const { return QPointF(origin.x() + x * sx, origin.y() + y * sy); }
};

QFont memoFont(const ReportObject& object, const QPainter& painter, const SheetMapping& map)
{
    // The font's point size is taken by the device at its own resolution;
    // when the sheet is drawn larger or smaller than life (an image, a
    // preview) the size is scaled with it.
    QFont font(ReportFontFamily());
    const int dpi = painter.device()->logicalDpiY();
    const double scale = dpi > 0 ? map.sy * 25.4 / dpi : 1.0;
    font.setPointSizeF(object.font.pointSize * scale);
    font.setBold(object.font.bold);
    font.setUnderline(object.font.underline);
    return font;
}

void paintMemo(QPainter& painter, const ReportObject& object, const SheetMapping& map)
{
    const QRectF box = map.rect(object.rect);
    const double gapX = GapX * map.sx;
    const double width = qMax(0.0, box.width() - 2 * gapX);
    const QFont font = memoFont(object, painter, map);
    painter.setFont(font);
    painter.setPen(object.color);

    // A box that holds several lines wraps its text at word boundaries. A
    // one-line box (a label, a value, a heading) keeps its text on one line
    // even when it runs past the box: a wrapped second line would fall onto
    // the row below, and a clipped one would lose words.
    const QFontMetricsF metrics(font, painter.device());
    const bool wraps = box.height() >= 2 * metrics.height();
    QTextOption option(object.alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Every CR, LF or CR LF ends a line; a break at the very end adds no line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList paragraphs = object.text.split(lineBreak);
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast();

    // The text is never clipped to its box: nothing a dealer typed is lost
    // when it runs longer than the box.
    double y = box.top() + GapY * map.sy;
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font, painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y - box.top()));
            y += line.height();
        }
        layout.endLayout();
        if (layout.lineCount() == 0) // an empty paragraph still takes a line
            y += metrics.height();
        layout.draw(&painter, QPointF(box.left() + gapX, box.top()));
    }
}

// Where a picture of the given natural size (millimetres) is drawn in its box.
QRectF pictureTarget(const ReportObject& object, QSizeF natural)
{
    if (object.fit == ReportPictureFit::Stretch || natural.isEmpty())
        return object.rect;
    // A picture larger than its box is made smaller, keeping its proportions,
    // rather than cut off at the box's edges.
    if (natural.width() > object.rect.width() || natural.height() > object.rect.height())
        natural.scale(object.rect.size(), Qt::KeepAspectRatio);
    return QRectF(object.rect.topLeft(), natural);
}

void paintPicture(QPainter& painter, const ReportObject& object, const SheetMapping& map)
{
    if (!object.picture.isNull()) {
        const QSizeF natural = QSizeF(object.picture.size()) * PictureMmPerPixel;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(map.rect(pictureTarget(object, natural)), object.picture);
        return;
    }
    if (object.pictureFile.isEmpty())
        return;
    // Drawn from the vector artwork at the device's resolution, so print and
    // PDF stay sharp.
    const SvgArtwork& artwork = LoadSvgArtwork(object.pictureFile);
    if (!artwork.valid)
        return;
    const QSizeF natural = QSizeF(artwork.defaultSize) * PictureMmPerPixel;
    PaintSvgArtwork(painter, artwork, map.rect(pictureTarget(object, natural)));
}

QPen framePen(const ReportObject& object, const SheetMapping& map)
{
    QPen pen(object.frameColor);
    pen.setWidthF(PenWidth * map.sx);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

void PaintReportPage(QPainter& painter, const ReportPage& page, const QRectF& pageRect)
{
    if (page.paperSize.isEmpty())
        return;
    SheetMapping map;
    map.sx = pageRect.width() / page.paperSize.width();
    map.sy = pageRect.height() / page.paperSize.height();
    map.origin = pageRect.topLeft() + QPointF(page.margins.left() * map.sx, page.margins.top() * map.sy);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const ReportObject& object : page.objects) {
        if (!object.visible)
            continue;
        painter.save();
        switch (object.kind) {
        case ReportObjectKind::Memo:
            paintMemo(painter, object, map);
            break;
        case ReportObjectKind::Picture:
            paintPicture(painter, object, map);
            break;
        case ReportObjectKind::Line: {
            painter.setPen(framePen(object, map));
            const QRectF r = object.rect;
            painter.drawLine(map.point(r.left(), r.top()), map.point(r.right(), r.bottom()));
            break;
        }
        case ReportObjectKind::Rectangle:
            painter.setPen(framePen(object, map));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(map.rect(object.rect));
            break;
        case ReportObjectKind::Chart:
            PaintSavingsChart(painter, map.rect(object.rect), object.chart, memoFont(object, painter, map));
            break;
        }
        painter.restore();
    }
    painter.restore();
}

bool RenderReport(const PreparedReport& report, QPagedPaintDevice& device, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (report.pages.isEmpty())
        return fail(QStringLiteral("The report has no pages."));

    // The whole sheet is the page: no margins of the device's own, also on a
    // printer whose driver asks for some.
    QPageLayout layout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    if (!device.setPageLayout(layout))
        return fail(QStringLiteral("The page cannot be set to Letter without margins."));

    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("The report cannot be drawn on this device."));
    const QRectF sheet(0, 0, device.width(), device.height());
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return fail(QStringLiteral("A new page cannot be started."));
        }
        PaintReportPage(painter, report.pages.at(i), sheet);
    }
    if (!painter.end())
        return fail(QStringLiteral("The report could not be finished."));
    return true;
}
