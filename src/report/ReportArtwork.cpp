/*
 * Prepares SVG artwork so that its plain <text> elements are drawn with QPainter fonts instead of
 * by the SVG renderer. ParseSvgArtwork records each text's position, font and color. Only when
 * every text is plain does it strip the text elements from the drawing. LoadSvgArtwork caches the
 * parsed result per file path behind a mutex. PaintSvgArtwork renders the stripped drawing into
 * the target and then draws the texts in the same viewBox coordinates.
 */
#include "report/ReportArtwork.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

// "24", "24px", "18.5" → the number; 0 for anything else.
double svgLength(QStringView text)
{
    // Only a "px" suffix is removed, so "12pt" or "50%" fails to parse and gives 0.
    QString plain = text.trimmed().toString();
    if (plain.endsWith(QLatin1String("px")))
        plain.chop(2);
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

SvgArtwork ParseSvgArtwork(const QByteArray& svg)
{
    SvgArtwork artwork;
    artwork.drawing = svg;
    QList<ArtworkText> texts;
    bool simple = true;
    // Text elements are never pushed. readElementText consumes their end tag, so no EndElement
    // pops for them and the stack stays balanced.
    QList<bool> openTransforms; // each open element: whether it has a transform
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!openTransforms.isEmpty())
                openTransforms.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const bool hasTransform = a.hasAttribute(QLatin1String("transform"));
        if (xml.name() != QLatin1String("text")) {
            openTransforms << hasTransform;
            continue;
        }
        ArtworkText text;
        text.baseline =
            QPointF(svgLength(a.value(QLatin1String("x"))), svgLength(a.value(QLatin1String("y"))));
        // Only the first family of a list is kept: "Arial, sans-serif" gives "Arial".
        text.family =
            a.value(QLatin1String("font-family")).toString().section(QLatin1Char(','), 0, 0).trimmed();
        text.size = svgLength(a.value(QLatin1String("font-size")));
        text.bold = a.value(QLatin1String("font-weight")) == QLatin1String("bold");
        // A missing or unknown fill gives an invalid color, which marks the artwork as not simple
        // below.
        text.fill = QColor(a.value(QLatin1String("fill")).toString());
        const QStringView anchor = a.value(QLatin1String("text-anchor"));
        text.anchor = anchor == QLatin1String("middle") ? Qt::AlignHCenter
                      : anchor == QLatin1String("end")  ? Qt::AlignRight
                                                        : Qt::AlignLeft;
        // Only plain text is taken over: no nested elements, no transform,
        // no style sheet, no stroke.
        if (openTransforms.contains(true) || hasTransform || a.hasAttribute(QLatin1String("style")) ||
            a.hasAttribute(QLatin1String("stroke")) || a.hasAttribute(QLatin1String("dx")) ||
            a.hasAttribute(QLatin1String("dy")) || text.size <= 0 || !text.fill.isValid())
            simple = false;
        // Nested child text is included, and runs of whitespace collapse to single spaces.
        text.text = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        if (xml.hasError())
            break;
        texts << text;
    }
    QSvgRenderer renderer(svg);
    artwork.valid = !xml.hasError() && renderer.isValid();
    artwork.defaultSize = renderer.defaultSize();
    // On this return, drawing is still the original SVG and texts is empty, so the renderer draws
    // everything.
    if (!artwork.valid || !simple || texts.isEmpty())
        return artwork;
    // The same element count both ways tells that no text had nested
    // elements the expression below would cut apart.
    static const QRegularExpression textElement(QStringLiteral("<text\\b[^>]*>[^<]*</text>"));
    QString drawing = QString::fromUtf8(svg);
    // A text containing a child such as <tspan> does not match [^<]*, so the count falls short and
    // nothing is stripped.
    if (drawing.count(textElement) != texts.size())
        return artwork;
    drawing.remove(textElement);
    artwork.drawing = drawing.toUtf8();
    artwork.texts = texts;
    return artwork;
}

// A file that cannot be opened is cached as an empty SvgArtwork, so it is not read again.
const SvgArtwork& LoadSvgArtwork(const QString& file)
{
    static QMutex mutex;
    static QHash<QString, SvgArtwork> cache;
    const QMutexLocker lock(&mutex);
    auto found = cache.find(file);
    if (found == cache.end()) {
        QFile in(file);
        found =
            cache.insert(file, in.open(QIODevice::ReadOnly) ? ParseSvgArtwork(in.readAll()) : SvgArtwork());
    }
    return found.value();
}

void PaintSvgArtwork(QPainter& painter, const SvgArtwork& artwork, const QRectF& target)
{
    if (!artwork.valid)
        return;
    // A renderer is built on every paint from the stored drawing bytes.
    QSvgRenderer renderer(artwork.drawing);
    renderer.render(&painter, target);
    if (artwork.texts.isEmpty())
        return;
    const QRectF box = renderer.viewBoxF();
    if (box.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    // Maps viewBox units onto the target: a 100×50 box painted into a 200×100 target scales by 2.
    painter.scale(target.width() / box.width(), target.height() / box.height());
    painter.translate(-box.topLeft());
    // The font is laid out 100 times larger and drawn scaled down, so that a
    // font-size that is not a whole number keeps its size.
    constexpr double Magnify = 100;
    painter.scale(1 / Magnify, 1 / Magnify);
    for (const ArtworkText& text : artwork.texts) {
        QFont font(text.family);
        // A size of 18.5 becomes pixel size 1850, and the 1/100 scale draws it at 18.5.
        font.setPixelSize(qMax(1, qRound(text.size * Magnify)));
        font.setBold(text.bold);
        painter.setFont(font);
        painter.setPen(text.fill);
        QPointF at = text.baseline * Magnify;
        if (text.anchor != Qt::AlignLeft) {
            // Measured with the magnified font on the painter's device, so the width is in the
            // same scaled units as the point.
            const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(text.text);
            at.rx() -= text.anchor == Qt::AlignHCenter ? width / 2 : width;
        }
        painter.drawText(at, text.text);
    }
    painter.restore();
}
