#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>

// The label looks shared by the analysis form's pages and its text colouring:
// grey notes, blue group headings, bold captions and coloured values.
namespace FormStyle {

inline const QColor HeadingBlue{0x00, 0x00, 0xc0};
inline const QColor Grey{0x80, 0x80, 0x80};

inline void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Font and colour of a label; a point size of 0 keeps the form's size.
inline void styleLabel(QLabel* label, const QColor& color, bool bold = false, int pointSize = 0)
{
    QFont font = label->font();
    font.setBold(bold);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    label->setFont(font);
    setLabelColor(label, color);
}

inline void grey(QLabel* label)
{
    styleLabel(label, Grey);
}

inline void blueHeading(QLabel* label)
{
    styleLabel(label, HeadingBlue, true, 10);
}

inline void bold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

} // namespace FormStyle
