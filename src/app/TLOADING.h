#pragma once

#include <QWidget>

// The splash shown while the forms are created: a white window without border
// or title holding one 570 x 180 picture, centred on the screen.
class TLOADING : public QWidget
{
public:
    explicit TLOADING(QWidget* parent = nullptr);
};
