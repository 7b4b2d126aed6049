// The yardstick for the command-line report: a bare Qt program that writes
// two Letter pages with about as much text as the energy report (some 1,500
// and 2,000 characters in about 95 and 125 lines) through QPdfWriter, on the
// same offscreen QGuiApplication as ksvsave --report. No template, no
// project file, no settings.
//
// Usage: ksv_bare_pdf OUTPUT.pdf

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "Usage: ksv_bare_pdf OUTPUT.pdf\n");
        return 2;
    }

    QPdfWriter writer(arguments.at(1));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(),
                                     QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("Two pages"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    QFont plain(QStringLiteral("Liberation Sans"));
    plain.setPointSizeF(9);
    QFont bold = plain;
    bold.setBold(true);

    const int linesOnPage[] = {95, 125};
    const double dotsPerPoint = writer.resolution() / 72.0;
    for (int page = 0; page < 2; ++page) {
        if (page > 0)
            writer.newPage();
        // Two columns of short lines, as the report's captions and values.
        for (int line = 0; line < linesOnPage[page]; ++line) {
            painter.setFont(line % 8 == 0 ? bold : plain);
            const int column = line < linesOnPage[page] / 2 ? 0 : 1;
            const int row = column == 0 ? line : line - linesOnPage[page] / 2;
            const QPointF at((40 + column * 290) * dotsPerPoint, (50 + row * 11.5) * dotsPerPoint);
            painter.drawText(at, QStringLiteral("Item %1: %2.%3 ft").arg(line).arg(line * 37).arg(line % 10));
        }
    }
    return painter.end() ? 0 : 1;
}
