/*
 * Draws an SVG picture in a widget that lets mouse events pass through. Each paint fits the
 * picture's own size into the widget, keeps its proportions and centres it.
 */
#include "common/SvgPicture.h"

#include <QPainter>

SvgPicture::SvgPicture(const QString& file, QWidget* parent) : QWidget(parent), m_renderer(file)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SvgPicture::paintEvent(QPaintEvent*)
{
    if (!m_renderer.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSizeF size = m_renderer.defaultSize();
    // A picture without a size of its own fills the widget.
    if (size.isEmpty())
        size = QSizeF(this->size());
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2.0, (height() - size.height()) / 2.0, size.width(),
                        size.height());
    m_renderer.render(&painter, target);
}
