/*
 * A borderless, always-on-top splash window with a white background and one 570 x 180 picture that
 * fills it. It is scaled, then centred on its screen.
 */
#include "app/TLOADING.h"

#include "common/ScaleForm.h"
#include "common/SvgPicture.h"

#include <QScreen>

TLOADING::TLOADING(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("LOADING"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(570, 180);
    auto* picture = new SvgPicture(QStringLiteral(":/artwork/splash.svg"), this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(0, 0, 570, 180);

    ScaleForm(this, 96);

    // Centring comes after ScaleForm so that the scaled size is the one centred. Without a screen,
    // the window keeps its default position.
    if (QScreen* s = screen()) {
        QRect r(QPoint(), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}
