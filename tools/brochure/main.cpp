// ksv_brochure [--artwork DIR] SOURCE.txt OUTPUT.pdf
// Writes the one-page product brochure described by SOURCE.txt as a PDF.
#include "Brochure.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a one-page product brochure PDF."));
    parser.addHelpOption();
    // The default "." makes a named logo resolve against the working folder when --artwork is not
    // given.
    QCommandLineOption artwork(QStringLiteral("artwork"),
                               QStringLiteral("Folder of the pictures a brochure names."),
                               QStringLiteral("dir"), QStringLiteral("."));
    parser.addOption(artwork);
    parser.addPositionalArgument(QStringLiteral("source"), QStringLiteral("Brochure text."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PDF file to write."));
    // process() ends the program on its own for --help and for options it does not know, so only
    // the positional count is left to check.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Usage mistakes exit with 2, while a failure to read, parse or write exits with 1.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ksv_brochure [--artwork DIR] SOURCE OUTPUT.pdf\n");
        return 2;
    }

    QFile source(args[0]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ksv_brochure: cannot read %s: %s\n", qPrintable(args[0]),
                     qPrintable(source.errorString()));
        return 1;
    }
    Brochure brochure;
    QString error;
    // The source is decoded as UTF-8. WriteBrochurePdf runs only after ParseBrochure succeeds.
    // Both report through one error string, so a PDF write failure is also printed after the
    // source path.
    if (!ParseBrochure(QString::fromUtf8(source.readAll()), &brochure, &error) ||
        !WriteBrochurePdf(brochure, parser.value(artwork), args[1], &error)) {
        std::fprintf(stderr, "ksv_brochure: %s: %s\n", qPrintable(args[0]), qPrintable(error));
        return 1;
    }
    return 0;
}
