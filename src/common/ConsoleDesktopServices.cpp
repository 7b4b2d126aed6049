/*
 * Answers the desktop layer's requests on a stream for the command-line mode. Each message is
 * written as a single line and answered at once without waiting for input, a help topic is only
 * named, and ending the program flushes output first.
 */
#include "common/ConsoleDesktopServices.h"

#include <cstdlib>

MessageButton ConsoleDesktopServices::message(MessageKind, const QString& text, MessageButtons buttons,
                                              const QString&)
{
    // A box text may hold line breaks; on the console they become blanks so
    // that every message stays one line.
    QString line = text;
    // The "\r\n" pair is replaced before the lone characters, so a CRLF break becomes one blank
    // rather than two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = line.toLocal8Bit();
    std::fprintf(m_stream, "%s\n", bytes.constData());
    std::fflush(m_stream);
    // The first of Ok, Yes, No present wins, else Cancel; Yes|No answers Yes, No|Cancel answers
    // No.
    if (buttons.testFlag(MessageButton::Ok))
        return MessageButton::Ok;
    if (buttons.testFlag(MessageButton::Yes))
        return MessageButton::Yes;
    if (buttons.testFlag(MessageButton::No))
        return MessageButton::No;
    return MessageButton::Cancel;
}

void ConsoleDesktopServices::showHelp(const QString& topic)
{
    std::fprintf(m_stream, "Help topic %s is shown in the program's window.\n",
                 topic.toLocal8Bit().constData());
}

void ConsoleDesktopServices::terminate(int status)
{
    std::fflush(nullptr);
    std::exit(status);
}
