#pragma once

#include "common/DesktopServices.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Thrown by ScriptedDesktopServices::terminate, so that a test can see that
// the program would have ended.
struct ProgramTerminated : std::runtime_error
{
    explicit ProgramTerminated(int s) : std::runtime_error("program terminated"), status(s) {}
    int status;
};

// The desktop layer of the tests. It records every message with its kind,
// text and buttons, answers each from a queue of expected answers, and fails
// the running test on a message nobody expected (unless told to accept all).
// Installed for the lifetime of the object.
class ScriptedDesktopServices : public DesktopServices
{
public:
    struct Message
    {
        MessageKind kind;
        QString text;
        MessageButtons buttons;
        QString title;
    };

    ScriptedDesktopServices();
    ~ScriptedDesktopServices() override;

    // Queues the answer for the next message. With expectedText set, the
    // message must have that text.
    void answer(MessageButton button, const QString& expectedText = QString());
    // Answer every message without a queued answer with OK (else Yes) instead
    // of failing the test.
    void setAcceptAll(bool accept) { m_acceptAll = accept; }

    void queueOpenFileName(const QString& path) { m_openNames.enqueue(path); }
    void queueSaveFileName(const QString& path) { m_saveNames.enqueue(path); }

    const QList<Message>& messages() const { return m_messages; }
    QStringList messageTexts() const;
    int beeps() const { return m_beeps; }
    const QStringList& openedTargets() const { return m_opened; }
    const QList<QStringList>& startedPrograms() const { return m_started; }
    const QStringList& helpTopics() const { return m_help; }
    const QList<FileDialogRequest>& fileDialogs() const { return m_dialogs; }
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear();

    // Results that openTarget and startProgram report.
    void setOpenTargetResult(bool ok) { m_openResult = ok; }
    void setStartProgramResult(bool ok) { m_startResult = ok; }

    MessageButton message(MessageKind kind, const QString& text, MessageButtons buttons,
                          const QString& title) override;
    QString openFileName(const FileDialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    void beep() override { ++m_beeps; }
    bool openTarget(const QString& target) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void showHelp(const QString& topic) override { m_help << topic; }
    [[noreturn]] void terminate(int status) override;

private:
    struct Answer
    {
        MessageButton button;
        QString expectedText;
    };
    DesktopServices* m_previous = nullptr;
    QQueue<Answer> m_answers;
    QQueue<QString> m_openNames;
    QQueue<QString> m_saveNames;
    QList<Message> m_messages;
    QList<FileDialogRequest> m_dialogs;
    QStringList m_opened;
    QList<QStringList> m_started;
    QStringList m_help;
    int m_beeps = 0;
    bool m_acceptAll = false;
    bool m_openResult = true;
    bool m_startResult = true;
};
