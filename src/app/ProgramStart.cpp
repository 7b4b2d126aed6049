/*
 * Starts the GUI. On Unix systems other than macOS it first checks that a display server answers,
 * so that a start without one fails with status 2 and a short message. It then creates the
 * application, recovers an interrupted update, installs the Qt desktop services, runs the shell
 * and the event loop, and finally puts the previous services back. The help window is made only
 * when help is first asked for, through a handler given to the desktop services.
 */
#include "app/ProgramStart.h"

#include "app/HelpViewer.h"
#include "app/KsvApplication.h"
#include "app/Shell.h"
#include "app/ShellTexts.h"
#include "app/TForm1.h"
#include "common/DataFiles.h"
#include "common/GlobalState.h"
#include "common/QtDesktopServices.h"
#include "update/UpdateInstaller.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <memory>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Makes a real connect to the socket, which succeeds only while a server listens on it. For the
// abstract namespace, sun_path begins with the zero byte left by the zero-initialised address and
// the name follows it. The path is cut to fit sun_path.
bool unixSocketAccepts(const QByteArray& path, bool abstract)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return true; // cannot tell; let Qt try
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int offset = abstract ? 1 : 0;
    const std::size_t length =
        std::min<std::size_t>(std::size_t(path.size()), sizeof address.sun_path - 1 - offset);
    std::memcpy(address.sun_path + offset, path.constData(), length);
    // The length counts only the bytes in use. An abstract name carries no terminating zero, so
    // its length is what delimits it.
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + offset + length);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
    ::close(fd);
    return ok;
}

// A local X display (":N" or "unix:N") listens on /tmp/.X11-unix/XN, as a
// file or in the abstract namespace. Remote displays are left to Qt.
bool xDisplayReachable(const QByteArray& display)
{
    // Example: ":1.0" gives rest "1.0", number "1" and socket /tmp/.X11-unix/X1. "host:0" returns
    // true at once.
    QByteArray rest;
    if (display.startsWith(':'))
        rest = display.mid(1);
    else if (display.startsWith("unix:"))
        rest = display.mid(5);
    else
        return true;
    const int dot = rest.indexOf('.');
    const QByteArray number = dot >= 0 ? rest.left(dot) : rest;
    bool ok = false;
    number.toInt(&ok);
    // A display number that is not numeric cannot be mapped to a socket and is left to Qt.
    if (!ok)
        return true;
    const QByteArray socket = "/tmp/.X11-unix/X" + number;
    return unixSocketAccepts(socket, false) || unixSocketAccepts(socket, true);
}
#endif
} // namespace

bool DisplayAvailable(QString* reason, const QString& platformOption)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The -platform option wins over QT_QPA_PLATFORM, and both are compared in lower case.
    const QByteArray platform = platformOption.isEmpty() ? qgetenv("QT_QPA_PLATFORM").trimmed().toLower()
                                                         : platformOption.trimmed().toLower().toLocal8Bit();
    const QByteArray display = qgetenv("DISPLAY");
    const bool wayland = !qgetenv("WAYLAND_DISPLAY").isEmpty();
    const bool wantsX = platform.startsWith("xcb");
    const bool wantsWayland = platform.startsWith("wayland");
    // offscreen, minimal, vnc, eglfs, linuxfb ... need no display server.
    if (!platform.isEmpty() && !wantsX && !wantsWayland)
        return true;
    if (wantsWayland) {
        if (wayland)
            return true;
        if (reason)
            *reason = QStringLiteral("WAYLAND_DISPLAY is not set");
        return false;
    }
    // With no platform chosen, a Wayland session is enough. Otherwise X11 through DISPLAY is
    // required.
    if (!wantsX && wayland)
        return true;
    if (display.isEmpty()) {
        if (reason)
            *reason = wantsX ? QStringLiteral("DISPLAY is not set")
                             : QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
    }
    if (!xDisplayReachable(display)) {
        if (reason)
            *reason = QStringLiteral("the X display %1 does not answer").arg(QString::fromLocal8Bit(display));
        return false;
    }
#else
    Q_UNUSED(reason);
    Q_UNUSED(platformOption);
#endif
    return true;
}

void InstallHelpViewer(QtDesktopServices& desktop, QWidget* mainWindow)
{
    // One help window per main window, made when help is first asked for.
    auto help = std::make_shared<QPointer<HelpViewer>>();
    const QPointer<QWidget> owner(mainWindow);
    desktop.setHelpHandler([help, owner](const QString& topic) {
        if (!*help)
            *help = new HelpViewer(owner);
        (*help)->showTopic(ProgramDataFolder() + QLatin1Char('/') + HelpFileName, topic);
    });
}

int RunGui(int& argc, char** argv, const QStringList& arguments)
{
    const qsizetype platformAt = arguments.indexOf(QStringLiteral("-platform"));
    const QString platform = platformAt >= 0 ? arguments.value(platformAt + 1) : QString();
    QString reason;
    // Runs before the application object exists, so a start without a display ends here with a
    // message of its own.
    if (!DisplayAvailable(&reason, platform)) {
        std::fprintf(stderr,
                     "ksvsave: no display to connect to (%s); for the command-line mode see ksvsave --help\n",
                     reason.toLocal8Bit().constData());
        return 2;
    }

    KsvApplication app(argc, argv);
    // An update cut short last time is finished or undone before any of the
    // program's files is read.
    RecoverInterruptedInstall(QCoreApplication::applicationDirPath());
    QtDesktopServices desktop;
    // The previous services are kept and restored only after the shell's scope has closed, so the
    // shell and its forms are destroyed while the Qt services are still installed.
    DesktopServices* previous = setServices(&desktop);

    int status = 0;
    {
        Shell shell;
        // The arguments without the options Qt took for itself.
        shell.start(QCoreApplication::arguments().mid(1));
        InstallHelpViewer(desktop, shell.mainWindow());

        // For start-up measurements: the program ends as soon as the main
        // window has been shown.
        if (qEnvironmentVariableIsSet("KSV_QUIT_WHEN_SHOWN")) {
            QObject::connect(shell.mainWindow(), &TForm1::shown, &app, [] {
                std::fprintf(stdout, "shown\n");
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
        }

        shell.showMainWindow();
        status = app.exec();
    }
    setServices(previous);
    return status;
}
