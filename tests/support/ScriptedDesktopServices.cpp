/*
 * Swaps itself in as the program's desktop layer for its own lifetime and scripts what that layer
 * answers. The constructor installs it through setServices and keeps the layer returned, and the
 * destructor puts that layer back. Messages are recorded and then answered from the queue that
 * answer fills. File dialogs take their results from their own two queues. Opened targets, started
 * programs, help topics and beeps are only recorded, with results set beforehand, and terminate
 * throws instead of ending the process.
 */
#include "support/ScriptedDesktopServices.h"

#include <QTest>

ScriptedDesktopServices::ScriptedDesktopServices()
{
    // The destructor reinstalls this saved layer, so instances must be destroyed in the reverse
    // order of their creation; otherwise an older layer would end up installed over a newer one.
    m_previous = setServices(this);
}

ScriptedDesktopServices::~ScriptedDesktopServices()
{
    setServices(m_previous);
}

void ScriptedDesktopServices::answer(MessageButton button, const QString& expectedText)
{
    m_answers.enqueue({button, expectedText});
}

QStringList ScriptedDesktopServices::messageTexts() const
{
    QStringList texts;
    for (const Message& m : m_messages)
        texts << m.text;
    return texts;
}

void ScriptedDesktopServices::clear()
{
    m_answers.clear();
    m_openNames.clear();
    m_saveNames.clear();
    m_messages.clear();
    m_dialogs.clear();
    m_opened.clear();
    m_started.clear();
    m_help.clear();
    m_beeps = 0;
}

// The message is recorded before any check, so messages() also holds messages whose answer failed
// the test. QTest::qFail records a failure but does not leave this method, so the queued button is
// still returned. A null expectedText matches any text.
MessageButton ScriptedDesktopServices::message(MessageKind kind, const QString& text, MessageButtons buttons,
                                               const QString& title)
{
    m_messages.append({kind, text, buttons, title});
    if (!m_answers.isEmpty()) {
        const Answer a = m_answers.dequeue();
        if (!a.expectedText.isNull() && a.expectedText != text)
            QTest::qFail(
                qPrintable(
                    QStringLiteral("expected the message \"%1\" but got \"%2\"").arg(a.expectedText, text)),
                __FILE__, __LINE__);
        if (!buttons.testFlag(a.button))
            QTest::qFail(qPrintable(QStringLiteral("the answer is not a button of \"%1\"").arg(text)),
                         __FILE__, __LINE__);
        return a.button;
    }
    if (!m_acceptAll)
        QTest::qFail(qPrintable(QStringLiteral("unexpected message \"%1\"").arg(text)), __FILE__, __LINE__);
    // Fallback when no answer is queued: Ok first, then Yes, else Cancel. For example, Yes|No
    // gives Yes, and No alone gives Cancel.
    if (buttons.testFlag(MessageButton::Ok))
        return MessageButton::Ok;
    if (buttons.testFlag(MessageButton::Yes))
        return MessageButton::Yes;
    return MessageButton::Cancel;
}

QString ScriptedDesktopServices::openFileName(const FileDialogRequest& request)
{
    m_dialogs.append(request);
    // An empty queue gives a null QString; the request is recorded either way.
    return m_openNames.isEmpty() ? QString() : m_openNames.dequeue();
}

QString ScriptedDesktopServices::saveFileName(const FileDialogRequest& request)
{
    m_dialogs.append(request);
    return m_saveNames.isEmpty() ? QString() : m_saveNames.dequeue();
}

bool ScriptedDesktopServices::openTarget(const QString& target)
{
    m_opened << target;
    return m_openResult;
}

bool ScriptedDesktopServices::startProgram(const QString& program, const QStringList& arguments)
{
    // The program name comes first, then its arguments: "prog" with {"-a"} is recorded as {"prog",
    // "-a"}.
    m_started << (QStringList{program} + arguments);
    return m_startResult;
}

void ScriptedDesktopServices::terminate(int status)
{
    // Throwing keeps the [[noreturn]] promise; the exception carries the exit status for the test
    // to check.
    throw ProgramTerminated(status);
}
