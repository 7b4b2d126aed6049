#include "app/CommandLine.h"
#include "app/ProgramStart.h"
#include "common/GlobalState.h"
#include "common/Version.h"
#include "update/UpdateInstaller.h"

#include <QGuiApplication>

#include <cerrno>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QtMessageHandler qtHandler = nullptr;

// Without a desktop session the GUI library notes that it has no runtime
// folder; that is expected in the command-line mode and would only stand
// between the program's own messages on standard error. Everything else Qt
// says is passed on.
void commandLineMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtHandler)
        qtHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    QList<QByteArray> rawArguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        rawArguments << QByteArray(argv[i]);
    }

    if (IsCommandLineMode(arguments)) {
#ifdef Q_OS_UNIX
        // Started with standard output closed, the first file opened would
        // take its place and the results would go nowhere, or into that
        // file. A descriptor that cannot be written holds the place, so that
        // the results fail to arrive as they should.
        if (::fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF) {
            const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (placeholder >= 0 && placeholder != STDOUT_FILENO) {
                ::dup2(placeholder, STDOUT_FILENO);
                ::close(placeholder);
            }
        }
#endif
        // The report is painted with the fonts of the system, which only a
        // QGuiApplication provides; the offscreen platform gives them without
        // a display, whatever platform the environment names.
        std::unique_ptr<QCoreApplication> app;
        if (CommandLineNeedsGraphics(arguments)) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            qtHandler = qInstallMessageHandler(commandLineMessages);
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        QCoreApplication::setApplicationName(QStringLiteral("ksvsave"));
        QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
        // As in the windowed start: an update cut short last time is
        // finished or undone before any of the program's files (the export
        // module, the help) is read.
        RecoverInterruptedInstall(QCoreApplication::applicationDirPath());
        InitGlobalState();
        return RunCommandLine(rawArguments);
    }
    return RunGui(argc, argv, arguments);
}
