#pragma once

#include <QApplication>

// The program's application object. Once the program-wide handler is
// installed (the shell does it right after creating the about box), an exception that reaches the
// event loop from any event handler or slot is shown in an error box,
// "EXCEPTION ERROR : <message> Program Aborted !", and the program ends at
// once with status 1, without asking about unsaved changes.
class KsvApplication : public QApplication
{
public:
    KsvApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

void InstallExceptionHandler();
bool ExceptionHandlerInstalled();

// Shows the abort message for an unhandled exception and ends the program.
[[noreturn]] void AbortOnException(const QString& message);
