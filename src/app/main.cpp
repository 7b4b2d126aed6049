#include "app/CommandLine.h"
#include "app/ProgramStart.h"
#include "common/GlobalState.h"
#include "common/Version.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (IsCommandLineMode(arguments)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("ksvsave"));
        QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
        InitGlobalState();
        return RunCommandLine(arguments);
    }
    return RunGui(argc, argv, arguments);
}
