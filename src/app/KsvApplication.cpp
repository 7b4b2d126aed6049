/*
 * Routes event dispatch through notify so that, once InstallExceptionHandler has set the flag, an
 * exception escaping any handler becomes one error box and exit status 1. AbortOnException shows
 * the box and ends the program.
 */
#include "app/KsvApplication.h"

#include "common/DesktopServices.h"

#include <cstdlib>
#include <exception>

namespace {
bool g_handlerInstalled = false;
}

KsvApplication::KsvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KsvApplication::notify(QObject* receiver, QEvent* event)
{
    // Before installation, exceptions pass through notify untouched.
    if (!g_handlerInstalled)
        return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        AbortOnException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        AbortOnException(QStringLiteral("Unknown exception"));
    }
}

void InstallExceptionHandler()
{
    g_handlerInstalled = true;
}

bool ExceptionHandlerInstalled()
{
    return g_handlerInstalled;
}

void AbortOnException(const QString& message)
{
    // A second exception while the box is up ends the program at once.
    static bool aborting = false;
    // Covers an exception thrown while the message box's own event loop runs: the program ends
    // without a second box.
    if (aborting)
        services().terminate(1);
    aborting = true;
    services().message(MessageKind::Error,
                       QStringLiteral("EXCEPTION ERROR : ") + message + QStringLiteral(" Program Aborted !"),
                       MessageButton::Ok);
    services().terminate(1);
    std::_Exit(1); // not reached: terminate() does not return
}
