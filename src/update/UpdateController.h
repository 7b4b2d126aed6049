#pragma once

#include "common/TReg.h"
#include "update/UpdateSettings.h"
#include "update/WebUpdate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QEventLoop;

// The pages of the update dialog, by their index in its page control.
enum class UpdatePage
{
    Question = 0,  // the start-up question
    Check = 1,     // "Would you like to check for updates now?"
    Available = 2, // "Updates are available!"
    WhatsNew = 3,
    License = 4,
    Files = 5,
    Download = 6,
    Restart = 7,
    Proxy = 8,
};

// What the update controller is doing.
enum class UpdateActivity
{
    Idle,
    // The silent start-up check waits for the server in the background.
    StartupCheck,
    // A check the user asked for; the component's events answer at once and
    // show no page.
    Checking,
    // The update procedure; its events show the pages and wait for the user.
    Updating,
    // The running check or update is being stopped, because the user aborted
    // or closed the dialog or because its first error was reported; nothing
    // more is reported.
    Stopping,
};

// The proxy page as the user filled it in, the port still as typed.
struct ProxyInput
{
    bool use = false;
    QString address;
    QString port;
    QString user;
    QString password;
};

// What the controller needs of the dialog that shows it. The dialog shows
// what it is told and forwards the user's actions to the controller.
class UpdateView
{
public:
    virtual ~UpdateView();
    // Shows the dialog modally on `page`; returns once it has closed.
    virtual void execOn(UpdatePage page) = 0;
    // Closes the dialog when it is showing.
    virtual void closeDialog() = 0;
    virtual UpdatePage page() const = 0;
    // Shows `page` at once, painted before the call returns.
    virtual void showPage(UpdatePage page) = 0;
    virtual void showCaption(const QString& caption) = 0;
    // The status line of the check page, painted before the call returns.
    virtual void showStatusLine(const QString& text) = 0;
    // The start-up question's choice: `R1` when enabled, `R2` otherwise.
    virtual void showNotificationChoice(bool enabled) = 0;
    // Both "Check for updates on startup" boxes.
    virtual void showStartupBoxes(bool checked) = 0;
    virtual void showProxy(const ProxySettings& proxy) = 0;
    // The port of the proxy page was refused; the user corrects it there.
    virtual void showProxyPortRefused() = 0;
    virtual void showWhatsNew(const QString& text) = 0;
    // The licence text, with the licence not yet accepted.
    virtual void showLicense(const QString& text) = 0;
    // The files of the update, every one checked.
    virtual void showFiles(const QStringList& files) = 0;
    // Which of the files shown are checked, in their order.
    virtual QList<bool> checkedFiles() const = 0;
    virtual void showProgress(const QString& activeFile, qint64 size, qint64 position) = 0;
    virtual void resetProgress() = 0;
    // While the update procedure runs, page 2's buttons do nothing.
    virtual void showUpdateRunning(bool running) = 0;
    // Page 2 tells that this user cannot update the program; "&Update Now"
    // is disabled.
    virtual void showInstalledForAllUsers(const QString& text) = 0;
};

// The update check and the step-by-step update, without widgets: the stored
// settings (start-up switch, first-start answer, proxy), the start-up check,
// the user's check, the update procedure over the web-update component with
// its pages and answers, and the status texts.
//
// Use: the dialog makes one controller over itself and forwards the user's
// actions (questionClosed, checkNow, updateNow, answerStep, ...). The
// controller tells the dialog what to show through UpdateView.
//
// Guarantees:
// - Nothing is checked, shown or stored before a complete InitAutoUpdate;
//   every entry point says "Automatic Update Not Initialized!" instead.
// - The start-up check never holds up the program: it runs in the background
//   and reports nothing; updateAvailableChanged brings its answer.
// - Of one check or update, only the first error is reported, as
//   "Update aborted : " + its text; the run is then cancelled and the dialog
//   closed.
// - A refused proxy port stores nothing of the proxy page.
class UpdateController : public QObject, private WebUpdateEvents
{
    Q_OBJECT
public:
    explicit UpdateController(UpdateView& view, QObject* parent = nullptr);
    ~UpdateController() override;

    // Keeps the settings of the update; an empty argument leaves the
    // controller uninitialised. Loads the stored proxy and start-up settings
    // (and writes the start-up switch back).
    void InitAutoUpdate(const QString& registryKey, const QString& title, const QString& userName,
                        const QString& password, const QString& url, const QString& firstStartId);

    // The start-up check: shows the start-up question first when it is due;
    // then, when checking on start-up is on, starts the server check in the
    // background and returns the update state known now.
    bool CheckForUpdateAuto();
    // One check on the update server, waiting for its answer.
    bool CheckForUpdate();
    // Shows the dialog on the page that fits: the question on a first start,
    // page 2 when an update is known, page 1 otherwise.
    void ShowUpdateDialog(const QString& name = QString());
    // Shows the proxy page alone; "&Accept" and "&Cancel" close the dialog.
    void ShowProxySettingDialog();
    // Sets and stores the start-up switch at once.
    void SetUpdateNotification(bool enabled);

    bool Initialized() const { return m_initialized; }
    bool UpdateNotificationEnabled() const { return m_updateNotificationEnabled; }
    bool UpdateAvailable() const { return m_updateAvailable; }
    bool FirstStart() const { return m_firstStart; }
    UpdateActivity activity() const { return m_activity; }
    WebUpdate& webUpdate() { return *WebUpdate1; }

    // The user's actions on the dialog.
    // "&Close" on the start-up question, with the choice made there.
    void questionClosed(bool enableNotification);
    void checkNow();
    void updateNow();
    void abortUpdate();
    // "&Next", "&Restart Now" or "&Cancel" of a page the procedure waits on.
    void answerStep(StepAnswer answer);
    void proxySettingsClicked();
    void proxyAccepted(const ProxyInput& input);
    void proxyCancelled();
    void startupBoxClicked(bool checked);
    // The dialog's close box: like "&Cancel" on a waiting page, and it stops
    // the running check or update (not the start-up check).
    void dialogClosed();

    // The component's status event: reports the first error of a check or
    // update (nothing during the start-up check or outside a run), cancels
    // the run and closes the dialog.
    void WebUpdate1Status(const QString& text, UpdateStatus code);

    // The text that "Update aborted : " shows for a status code, the code's
    // number still to be appended; empty for a code that is not reported.
    static QString StatusText(UpdateStatus code);

Q_SIGNALS:
    void updateAvailableChanged(bool available);

private:
    enum class CheckOutcome
    {
        UpdateAvailable,
        NoUpdate,
        Stopped, // an error was reported or the dialog closed
    };

    // WebUpdateEvents
    StepAnswer whatsNew(const QString& text) override;
    StepAnswer license(const QString& text) override;
    void fileList(QStringList& files) override;
    void fileProgress(const QString& file, qint64 size, qint64 position) override;
    bool restart() override;
    void status(const QString& text, UpdateStatus code) override { WebUpdate1Status(text, code); }

    bool checkOnly() const;
    CheckOutcome runCheck();
    StepAnswer waitForAnswer();
    void notInitialized();
    void leaveProxyPage();
    void autoCheckFinished(bool available);

    void Load_AutoUpdate_Check_Setting();
    void Save_AutoUpdate_Check_Setting(bool enableNotification);
    void Load_Proxy_settings();
    bool Save_Proxy_settings(const ProxyInput& input);
    void Transfer_Settings(const ProxySettings& proxy);

    UpdateView& m_view;
    WebUpdate* WebUpdate1;
    TReg REGIST;

    bool m_initialized = false;
    bool m_updateNotificationEnabled = false;
    bool m_updateAvailable = false;
    bool m_firstStart = false;
    UpdateActivity m_activity = UpdateActivity::Idle;
    StepAnswer m_stepAnswer = StepAnswer::None;
    // The page "&Accept" and "&Cancel" of the proxy page go back to; none
    // when they close the dialog.
    std::optional<UpdatePage> m_returnPage;
    QString m_firstStartId;
    QString m_title;
    QEventLoop* m_waitLoop = nullptr;
};
