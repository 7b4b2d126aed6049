// ksv_icon SOURCE.svg SIZE OUTPUT.png
// Renders the program icon at SIZE x SIZE pixels for the icon theme.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool sizeOk = false;
    const int size = args.value(1).toInt(&sizeOk);
    if (args.size() != 3 || !sizeOk || size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: ksv_icon SOURCE.svg SIZE OUTPUT.png\n");
        return 2;
    }

    QSvgRenderer svg(args[0]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "ksv_icon: cannot read the picture %s\n", qPrintable(args[0]));
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        svg.render(&painter, QRectF(0, 0, size, size));
    }

    // Written under a temporary name and renamed, so that an interrupted
    // build never leaves half an icon behind that looks up to date.
    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
        std::fprintf(stderr, "ksv_icon: cannot write %s: %s\n", qPrintable(args[2]),
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
