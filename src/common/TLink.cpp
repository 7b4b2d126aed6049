/*
 * Implements a label that acts as a hyperlink. Construction underlines the text and turns it blue.
 * On hover, the text takes the hover colour and the cursor becomes a hand; the earlier colour and
 * cursor are saved and restored on leave. A left-button release inside the label calls click,
 * which opens URL through the desktop services or, when URL is empty, emits clicked.
 */
#include "common/TLink.h"

#include "common/DesktopServices.h"

#include <QMouseEvent>

TLink::TLink(QWidget* parent) : TLink(QString(), parent) {}

TLink::TLink(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setTextColor(Qt::blue);
    resize(50, height());
}

QColor TLink::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLink::setTextColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TLink::click()
{
    if (m_url.isEmpty()) {
        Q_EMIT clicked();
        return;
    }
    services().openTarget(m_url);
}

void TLink::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label's rectangle, such as after dragging away, is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TLink::enterEvent(QEnterEvent* event)
{
    if (!m_hovering) {
        m_hovering = true;
        m_savedColor = textColor();
        m_savedCursor = cursor();
        setTextColor(m_hoverColor);
        setCursor(Qt::PointingHandCursor);
    }
    QLabel::enterEvent(event);
}

void TLink::leaveEvent(QEvent* event)
{
    if (m_hovering) {
        m_hovering = false;
        setTextColor(m_savedColor);
        setCursor(m_savedCursor);
    }
    QLabel::leaveEvent(event);
}
