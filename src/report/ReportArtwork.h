#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The report's SVG artwork (the maker's logo and the title graphic), drawn as
// vectors at the device's resolution. The words of a picture are drawn by the
// painter as text rather than by the SVG renderer, which gives glyph outlines:
// in a PDF they are then real, searchable text in the report's embedded font,
// and the file is a fraction of the size and written in a fraction of the
// time. A picture whose texts are more than plain <text> elements at a
// position (transforms, nested spans) is drawn wholly by the SVG renderer.

struct ArtworkText
{
    QString text;
    QPointF baseline; // the start, middle or end of the baseline, in SVG units
    QString family;
    double size = 16; // font-size in SVG units
    bool bold = false;
    QColor fill = Qt::black;
    Qt::Alignment anchor = Qt::AlignLeft; // text-anchor start, middle, end
};

struct SvgArtwork
{
    bool valid = false;
    QSize defaultSize;  // the picture's own size in SVG pixels
    QByteArray drawing; // the SVG for the renderer, its texts taken out when in `texts`
    QList<ArtworkText> texts;
};

// The picture of an SVG file, read once per run and kept.
const SvgArtwork& LoadSvgArtwork(const QString& file);

// Reads SVG text; used by LoadSvgArtwork.
SvgArtwork ParseSvgArtwork(const QByteArray& svg);

// Draws the picture stretched over `target` (device coordinates).
void PaintSvgArtwork(QPainter& painter, const SvgArtwork& artwork, const QRectF& target);
