#pragma once

#include <QSvgRenderer>
#include <QWidget>

// A picture drawn from an SVG file of the program's artwork, scaled to fit
// the widget while keeping its proportions, and centred. A picture that
// cannot be loaded leaves the widget blank.
class SvgPicture : public QWidget
{
public:
    explicit SvgPicture(const QString& file, QWidget* parent = nullptr);

    bool isLoaded() const { return m_renderer.isValid(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer m_renderer;
};
