#pragma once

#include "common/DesktopServices.h"

#include <cstdio>

// The desktop layer of the command-line mode: every message goes to standard
// error, one line each, with its text exactly as a box would show it; a
// question is answered with its first positive button (OK, else Yes).
// File dialogs answer "cancelled", nothing is opened or started.
class ConsoleDesktopServices : public DesktopServices
{
public:
    explicit ConsoleDesktopServices(std::FILE* stream = stderr) : m_stream(stream) {}

    MessageButton message(MessageKind kind, const QString& text, MessageButtons buttons,
                          const QString& title) override;
    QString openFileName(const FileDialogRequest&) override { return {}; }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
    void beep() override {}
    bool openTarget(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
    void showHelp(const QString& topic) override;
    [[noreturn]] void terminate(int status) override;

private:
    std::FILE* m_stream;
};
