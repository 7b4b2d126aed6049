#pragma once

#include <QColor>
#include <QLabel>

// A label that looks like a hyperlink: underlined blue text. While the mouse
// is over it, its text takes the hover colour and the cursor becomes a hand;
// both are restored when the mouse leaves. A click hands URL (a web address or
// a document path) to the desktop; with an empty URL the click only emits
// clicked().
class TLink : public QLabel
{
    Q_OBJECT

public:
    explicit TLink(QWidget* parent = nullptr);
    TLink(const QString& text, QWidget* parent = nullptr);

    QString URL() const { return m_url; }
    void setURL(const QString& url) { m_url = url; }

    QColor HoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& color) { m_hoverColor = color; }

    // The colour of the text while the mouse is elsewhere.
    QColor textColor() const;
    void setTextColor(const QColor& color);

    // What a mouse click does: opens URL, or emits clicked() when it is empty.
    void click();

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_url;
    QColor m_hoverColor = Qt::black;
    QColor m_savedColor;
    QCursor m_savedCursor;
    bool m_hovering = false;
};
