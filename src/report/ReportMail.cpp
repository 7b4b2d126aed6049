#include "report/ReportMail.h"

#include "common/DesktopServices.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

// What an exit status of xdg-email means, as a mail result, and whether it is
// reported in an error box. The MAPI codes up to 3 are not reported because
// the mail client itself tells its user about them; xdg-email's own failures
// reach nobody else, so they are reported whatever their code.
struct MailResult
{
    int code;
    bool report;
};

MailResult fromXdgEmailStatus(int status)
{
    switch (status) {
    case 0:
        return {MailSuccess, false};
    case 1:                // the command line was not understood
        return {17, true}; // INVALID MESSAGE
    case 2:                // a file named on the command line does not exist
        return {11, true}; // ATTACHMENT NOT FOUND
    case 3:                // a tool it needs (a mail client) was not found
        return {MailProgramMissing, false};
    case 5:                // no permission to read a file named on the command line
        return {12, true}; // ATTACHMENT OPEN FAILURE
    default:               // 4: the action failed; anything else the same
        return {MailFailure, true};
    }
}

} // namespace

QString MapiErrorName(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("SUCCESS");
    case 1:
        return QStringLiteral("USER_ABORT");
    case 2:
        return QStringLiteral("EMAIL FAILURE");
    case 3:
        return QStringLiteral("LOGON FAILURE");
    case 4:
        return QStringLiteral("DISK FULL");
    case 5:
        return QStringLiteral("INSUFFICIENT MEMORY");
    case 6:
        return QStringLiteral("ACCESS DENIED");
    case 8:
        return QStringLiteral("TOO MANY SESSIONS");
    case 9:
        return QStringLiteral("TOO MANY FILES");
    case 10:
        return QStringLiteral("TOO MANY RECIPIENTS");
    case 11:
        return QStringLiteral("ATTACHMENT NOT FOUND");
    case 12:
        return QStringLiteral("ATTACHMENT OPEN FAILURE");
    case 13:
        return QStringLiteral("ATTACHMENT WRITE FAILURE");
    case 14:
        return QStringLiteral("UNKNOWN RECIPIENT");
    case 15:
    case 16:
        return QStringLiteral("NO MESSAGES / BAD RECIPIENT");
    case 17:
        return QStringLiteral("INVALID MESSAGE");
    case 18:
        return QStringLiteral("MESSAGE TOO BIG");
    case 19:
        return QStringLiteral("INVALID SESSION");
    case 20:
        return QStringLiteral("MAIL TYPE NOT SUPPORTED");
    case 21:
        return QStringLiteral("AMBIGUOUS RECIPIENT");
    case 22:
        return QStringLiteral("MESSAGE IN USE");
    case 23:
        return QStringLiteral("NETWORK FAILURE");
    case 24:
        return QStringLiteral("INVALID EDIT FIELDS");
    case 25:
        return QStringLiteral("INVALID RECIPIENTS");
    case 26:
        return QStringLiteral("NO SUPPORTED");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

QString NoMailProgramMessage(const QString& attachmentPath)
{
    return QStringLiteral("No e-mail program is set up on this computer, so the e-mail could not be "
                          "created.\nThe report was saved as %1; you can attach it to an e-mail by hand.")
        .arg(QDir::toNativeSeparators(attachmentPath));
}

int SendMapiMail(const QString& subject, const QString& body, const QString& attachmentPath,
                 const QString& senderName, const QString& senderAddress, const QString& recipientName,
                 const QString& recipientAddress)
{
    Q_UNUSED(senderName);
    Q_UNUSED(senderAddress);
    Q_UNUSED(recipientName);

    QStringList arguments{QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    if (!attachmentPath.isEmpty())
        arguments << QStringLiteral("--attach") << attachmentPath;
    // The address goes last, after "--" would not be understood by
    // xdg-email; an address starting with "-" is not a mail address and is
    // left out rather than taken for an option.
    const QString address = recipientAddress.trimmed();
    if (!address.isEmpty() && !address.startsWith(QLatin1Char('-')))
        arguments << address;

    MailResult result{MailProgramMissing, false};
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!program.isEmpty()) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        // The mail program's compose window belongs to the user now; the
        // call returns when xdg-email has handed the message over.
        if (process.waitForStarted() && process.waitForFinished(-1)) {
            result = process.exitStatus() == QProcess::NormalExit ? fromXdgEmailStatus(process.exitCode())
                                                                  : MailResult{MailFailure, true};
        }
    }

    if (result.code == MailProgramMissing)
        services().message(MessageKind::Information, NoMailProgramMessage(attachmentPath), MessageButton::Ok);
    else if (result.report || result.code > 3)
        services().message(MessageKind::Error,
                           QStringLiteral("Error detected while sending mail [") +
                               MapiErrorName(result.code) + QLatin1Char(']'),
                           MessageButton::Ok);
    return result.code;
}
