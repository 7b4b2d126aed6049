#pragma once

#include "common/DesktopServices.h"

#include <functional>

// The desktop layer of the GUI: Qt message boxes and file dialogs, the
// system beep, and xdg-open / QDesktopServices for documents and addresses.
class QtDesktopServices : public DesktopServices
{
public:
    using HelpHandler = std::function<void(const QString& topic)>;

    MessageButton message(MessageKind kind, const QString& text, MessageButtons buttons,
                          const QString& title) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    void beep() override;
    bool openTarget(const QString& target) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void showHelp(const QString& topic) override;
    [[noreturn]] void terminate(int status) override;

    // The help viewer belongs to the application; it registers itself here.
    void setHelpHandler(HelpHandler handler) { m_help = std::move(handler); }

private:
    HelpHandler m_help;
};
