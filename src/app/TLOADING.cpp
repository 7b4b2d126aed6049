#include "app/TLOADING.h"

#include "common/GlobalState.h"
#include "common/ScaleForm.h"
#include "common/SvgPicture.h"

#include <QFileInfo>
#include <QScreen>

void CollectCommandLine(const QStringList& arguments)
{
    GlobalState& g = globalState();
    g.CommandLineFileExists = false;
    if (!arguments.isEmpty())
        g.CommandLineFile = arguments.join(QLatin1Char(' '));
    if (!g.CommandLineFile.isEmpty() && QFileInfo(g.CommandLineFile).isFile())
        g.CommandLineFileExists = true;
}

TLOADING::TLOADING(const QStringList& arguments, QWidget* parent)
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
    CollectCommandLine(arguments);

    if (QScreen* s = screen()) {
        QRect r(QPoint(), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}
