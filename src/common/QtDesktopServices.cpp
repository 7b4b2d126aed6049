/*
 * Implements the desktop layer with Qt widgets and services for the windowed program. Message
 * boxes and file dialogs are parented to the active window and run modally. Message texts and file
 * filters are first converted from the program's own notation: lone carriage returns and
 * '|'-separated pairs. Help display is delegated to the m_help callback, and ending the program
 * skips normal shutdown.
 */
#include "common/QtDesktopServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <cstdlib>

namespace {

// A message text as a Qt box shows it: a lone carriage return breaks the line.
QString displayText(QString text)
{
    // CRLF is folded first so a pair gives one line break, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// "Description|pattern|Description|pattern|" as QFileDialog's
// "Description (pattern);;Description (pattern)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in pairs; i + 1 < size drops an unpaired rest, such as the empty part after a
    // trailing "|".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString pattern = parts.at(i + 1).trimmed();
        if (description.isEmpty() || pattern.isEmpty())
            continue;
        // "Energy Files (*.KSVProj)|*.KSVProj|" splits into that description, "*.KSVProj" and an
        // empty rest; the description already names the pattern, so it is kept unchanged.
        filters << (description.contains(pattern)
                        ? description
                        : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

MessageButton QtDesktopServices::message(MessageKind kind, const QString& text, MessageButtons buttons,
                                         const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    switch (kind) {
    case MessageKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // Without a title the application's display name is used.
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    box.setText(displayText(text));
    QMessageBox::StandardButtons standard;
    if (buttons.testFlag(MessageButton::Yes))
        standard |= QMessageBox::Yes;
    if (buttons.testFlag(MessageButton::No))
        standard |= QMessageBox::No;
    if (buttons.testFlag(MessageButton::Ok))
        standard |= QMessageBox::Ok;
    if (buttons.testFlag(MessageButton::Cancel))
        standard |= QMessageBox::Cancel;
    // A call that names no known button still gets an OK button, so the box can be closed.
    if (standard == QMessageBox::NoButton)
        standard = QMessageBox::Ok;
    box.setStandardButtons(standard);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageButton::Yes;
    case QMessageBox::No:
        return MessageButton::No;
    case QMessageBox::Ok:
        return MessageButton::Ok;
    // Any result other than Yes, No or Ok, including Cancel, answers Cancel.
    default:
        return MessageButton::Cancel;
    }
}

QString QtDesktopServices::openFileName(const FileDialogRequest& request)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), request.title, request.directory,
                                        qtFilter(request.filter));
}

QString QtDesktopServices::saveFileName(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory,
                       qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The option is inverted: Qt's dialog confirms by default, so confirmation is switched off
    // unless the request asks for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void QtDesktopServices::beep()
{
    QApplication::beep();
}

bool QtDesktopServices::openTarget(const QString& target)
{
    // An existing path becomes an absolute file URL; any other text is interpreted by
    // fromUserInput, which can turn a bare host name into a web address.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                               : QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

bool QtDesktopServices::startProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

void QtDesktopServices::showHelp(const QString& topic)
{
    // With no help callback set, nothing is shown.
    if (m_help)
        m_help(topic);
}

void QtDesktopServices::terminate(int status)
{
    std::fflush(nullptr);
    // _Exit runs no atexit handlers or static destructors and does not flush stdio, hence the
    // flush before it.
    std::_Exit(status);
}
