#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

// Everything the program asks of the desktop goes through this layer:
// message boxes, file dialogs, the beep, handing a document or web address to
// the desktop, starting another program and ending this one. The GUI installs
// the Qt implementation, the command-line mode one that writes to standard
// error, and tests a scripted one that records and answers.

enum class MessageKind
{
    Plain, // no icon
    Error,
    Warning,
    Information,
    Confirmation, // question icon
};

enum class MessageButton
{
    None = 0x0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

struct FileDialogRequest
{
    QString title;
    QString directory; // start folder or suggested file
    // Pairs of description and pattern, each followed by "|", as in
    // "Energy Files (*.KSVProj)|*.KSVProj|"; an unpaired rest is ignored.
    QString filter;
    QString defaultSuffix;
    bool confirmOverwrite = false; // the dialog itself asks before replacing
};

class DesktopServices
{
public:
    virtual ~DesktopServices();

    // Shows a modal message and returns the button that closed it. A line
    // break in the text may be a lone carriage return. A box
    // closed without a button (Esc, close box) answers Cancel when it has
    // one, otherwise No, otherwise its only button.
    virtual MessageButton message(MessageKind kind, const QString& text,
                                  MessageButtons buttons = MessageButton::Ok,
                                  const QString& title = QString()) = 0;

    // The chosen file's full path, or an empty text when cancelled.
    virtual QString openFileName(const FileDialogRequest& request) = 0;
    virtual QString saveFileName(const FileDialogRequest& request) = 0;

    virtual void beep() = 0;

    // Hands a web address or a document path to the desktop; false when
    // nothing could be started for it.
    virtual bool openTarget(const QString& target) = 0;

    // Starts a program of the desktop detached from this one.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;

    // Shows a help topic in the program's help viewer.
    virtual void showHelp(const QString& topic) = 0;

    // Ends the program at once with the given status, after a fatal message.
    [[noreturn]] virtual void terminate(int status) = 0;
};

// The layer in use. Until one is installed, a console implementation is used.
DesktopServices& services();

// Installs `layer` (not owned) and returns the previous one; nullptr restores
// the default console implementation.
DesktopServices* setServices(DesktopServices* layer);

// Shows the operating system's message for an error code in a warning box
// with OK. Returns false and shows nothing for code 0.
bool ReportIOError(int code);

// The operating system's message text for an error code.
QString SystemErrorText(int code);
