#include "support/ShellTestSupport.h"

#include "app/TForm1.h"

#include <QTest>

namespace {
// A plain pointer, not an owning static: a program that ends through exit()
// (the exception handler does) must not have its windows destroyed by the
// static destructors, after the application object is gone.
Shell* g_running = nullptr;
} // namespace

Shell& StartProgram(const QStringList& arguments)
{
    EndProgram();
    g_running = new Shell;
    g_running->start(arguments);
    return *g_running;
}

Shell& program()
{
    if (!g_running)
        qFatal("the program has not been started");
    return *g_running;
}

bool ShowMainWindow()
{
    program().showMainWindow();
    return QTest::qWaitForWindowExposed(program().mainWindow());
}

void EndProgram()
{
    delete g_running;
    g_running = nullptr;
}
