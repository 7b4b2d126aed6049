/*
 * Drives the update check and the step-by-step update without widgets, telling an UpdateView what
 * to show and storing its settings through UpdateSettings over REGIST. InitAutoUpdate must come
 * first; until it succeeds, every entry point only reports that it is not initialised. The
 * component's events (whatsNew, license, fileList, fileProgress, restart, status) call back into
 * this controller while CheckNewVersion or DoUpdate is still running. During a run, each page
 * waits in a nested event loop until answerStep ends it. The shared m_activity decides whether
 * those events show pages, whether errors are reported, and whether the background start-up answer
 * is taken.
 */
#include "update/UpdateController.h"

#include "common/DesktopServices.h"

#include <QEventLoop>
#include <QFileInfo>

namespace {

// Shown by every entry point that is called before a complete InitAutoUpdate.
const QString NotInitializedText = QStringLiteral("Automatic Update Not Initialized!");
// The status line of the check page when the dialog opens, and again after a check that finds
// nothing.
const QString MightBeAvailableText = QStringLiteral("Updates might be available for this software.");

} // namespace

UpdateView::~UpdateView() = default;

UpdateController::UpdateController(UpdateView& view, QObject* parent)
    : QObject(parent), m_view(view), WebUpdate1(new WebUpdate(this))
{
    // setEvents(this) sends the component's step and status events to this controller.
    WebUpdate1->setObjectName(QStringLiteral("WebUpdate1"));
    WebUpdate1->setEvents(this);
    WebUpdate1->setReceiveTimeout(20000);
    // checkFinished ends a background StartCheck; autoCheckFinished takes its answer only while
    // the start-up check is still the current activity.
    connect(WebUpdate1, &WebUpdate::checkFinished, this, &UpdateController::autoCheckFinished);
}

UpdateController::~UpdateController()
{
    // The events are detached before Cancel, so a run ending inside Cancel cannot call back into a
    // controller that is being destroyed.
    WebUpdate1->setEvents(nullptr);
    WebUpdate1->Cancel();
}

void UpdateController::notInitialized()
{
    services().message(MessageKind::Error, NotInitializedText, MessageButton::Ok);
}

// ---------------------------------------------------------------- settings

void UpdateController::InitAutoUpdate(const QString& registryKey, const QString& title,
                                      const QString& userName, const QString& password, const QString& url,
                                      const QString& firstStartId)
{
    // One empty argument is enough to leave the controller uninitialised; the other fields keep
    // whatever they held before.
    if (registryKey.isEmpty() || title.isEmpty() || userName.isEmpty() || password.isEmpty() ||
        url.isEmpty() || firstStartId.isEmpty()) {
        m_initialized = false;
        return;
    }
    m_initialized = true;
    REGIST.setPath(registryKey);
    m_title = title;
    WebUpdate1->setPassword(password);
    WebUpdate1->setUserName(userName);
    WebUpdate1->setURL(url);
    m_firstStartId = firstStartId;
    m_returnPage = UpdatePage::Question;
    // The registry path was set just above, so the proxy and start-up settings are read from the
    // new key.
    Load_Proxy_settings();
    // m_firstStartId must already be set, because the first-start test compares the stored id with
    // it. This call goes through SetUpdateNotification, so the loaded switch is written straight
    // back.
    Load_AutoUpdate_Check_Setting();
    // The newest description accepted so far, so that an older one served
    // again is refused, also after a restart.
    WebUpdate1->setNewestDescription(UpdateSettings(REGIST).newestDescription());
    // Each description the component accepts later stores its signing time, which becomes the
    // newest one remembered.
    WebUpdate1->setNewestDescriptionHandler(
        [this](const QDateTime& signedAt) { UpdateSettings(REGIST).storeNewestDescription(signedAt); });
}

void UpdateController::SetUpdateNotification(bool enabled)
{
    m_updateNotificationEnabled = enabled;
    m_view.showNotificationChoice(enabled);
    // Before InitAutoUpdate has set a path, only the flag and the view change; nothing is stored.
    if (!REGIST.Path().isEmpty())
        UpdateSettings(REGIST).storeNotification(enabled);
}

void UpdateController::Load_AutoUpdate_Check_Setting()
{
    UpdateSettings settings(REGIST);
    SetUpdateNotification(settings.notification());
    // A first start means the stored id differs from the one passed in, for example when none was
    // stored yet.
    m_firstStart = settings.firstTimeStartId() != m_firstStartId;
}

void UpdateController::Save_AutoUpdate_Check_Setting(bool enableNotification)
{
    // Unlike SetUpdateNotification, the view is not updated here. Storing the id ends the
    // first-start state for later starts as well.
    m_updateNotificationEnabled = enableNotification;
    UpdateSettings settings(REGIST);
    settings.storeNotification(m_updateNotificationEnabled);
    settings.storeFirstTimeStartId(m_firstStartId);
    m_firstStart = false;
}

void UpdateController::Load_Proxy_settings()
{
    const ProxySettings p = UpdateSettings(REGIST).proxy();
    m_view.showProxy(p);
    Transfer_Settings(p);
}

bool UpdateController::Save_Proxy_settings(const ProxyInput& input)
{
    // The whole page is checked before anything is stored, so a refused
    // port leaves the stored settings as they were.
    ProxySettings p;
    // ReadPort refuses the typed port in the cases the message names, so p is stored only after it
    // has passed.
    if (!UpdateSettings::ReadPort(input.port, p.port)) {
        services().message(MessageKind::Error,
                           QStringLiteral("The proxy port must be a whole number from 1 to 65535."),
                           MessageButton::Ok);
        m_view.showProxyPortRefused();
        return false;
    }
    p.use = input.use;
    p.address = input.address;
    p.user = input.user;
    p.password = input.password;
    UpdateSettings(REGIST).storeProxy(p);
    Transfer_Settings(p);
    return true;
}

void UpdateController::Transfer_Settings(const ProxySettings& proxy)
{
    // When the proxy is off, the component is given an empty address and credentials with a fixed
    // port, replacing any earlier proxy.
    if (proxy.use)
        WebUpdate1->setProxy(proxy.address, proxy.port, proxy.user, proxy.password);
    else
        WebUpdate1->setProxy(QString(), 21, QString(), QString());
}

void UpdateController::startupBoxClicked(bool checked)
{
    SetUpdateNotification(checked);
    // Both start-up boxes are set from the stored switch, so the box the user did not click
    // follows the one they did.
    m_view.showStartupBoxes(m_updateNotificationEnabled);
}

void UpdateController::questionClosed(bool enableNotification)
{
    Save_AutoUpdate_Check_Setting(enableNotification);
    m_view.closeDialog();
}

// ------------------------------------------------------------------ checks

bool UpdateController::checkOnly() const
{
    // In these two activities the component's step events answer Next at once and show no page.
    return m_activity == UpdateActivity::StartupCheck || m_activity == UpdateActivity::Checking;
}

bool UpdateController::CheckForUpdateAuto()
{
    if (!m_initialized) {
        notInitialized();
        return false;
    }
    // ShowUpdateDialog runs the dialog modally, so the start-up check below starts only after the
    // question has been closed.
    if (m_firstStart)
        ShowUpdateDialog();
    if (!m_updateNotificationEnabled)
        return false;
    // While the component is busy, no second check starts; the state known so far is returned.
    if (WebUpdate1->Busy())
        return m_updateAvailable;
    Load_Proxy_settings();
    m_activity = UpdateActivity::StartupCheck;
    // If the component refuses to start, Idle is restored, so no background check is taken to be
    // running.
    if (!WebUpdate1->StartCheck())
        m_activity = UpdateActivity::Idle;
    return m_updateAvailable;
}

void UpdateController::autoCheckFinished(bool available)
{
    // A start-up check that gave way to the user's check or update ends here
    // too; its answer is not taken.
    if (m_activity != UpdateActivity::StartupCheck)
        return;
    m_activity = UpdateActivity::Idle;
    m_updateAvailable = available;
    Q_EMIT updateAvailableChanged(available);
}

UpdateController::CheckOutcome UpdateController::runCheck()
{
    // The user asks now; the start-up check gives way. It may end at once,
    // inside Cancel, so its answer must already find the user's check.
    const bool startupCheck = m_activity == UpdateActivity::StartupCheck;
    // The activity changes before Cancel, so an autoCheckFinished raised inside Cancel already
    // sees Checking and drops the start-up answer.
    m_activity = UpdateActivity::Checking;
    if (startupCheck)
        WebUpdate1->Cancel();
    Load_Proxy_settings();
    // CheckNewVersion blocks until the server answers. An update counts as found only when the
    // check succeeds and the file list is not empty.
    const bool found = WebUpdate1->CheckNewVersion() && !WebUpdate1->FilesToUpdate().isEmpty();
    // A status error or a closed dialog sets Stopping during the check. A found update is still
    // returned first, ahead of Stopped.
    const bool stopped = m_activity == UpdateActivity::Stopping;
    m_activity = UpdateActivity::Idle;
    if (found)
        return CheckOutcome::UpdateAvailable;
    return stopped ? CheckOutcome::Stopped : CheckOutcome::NoUpdate;
}

bool UpdateController::CheckForUpdate()
{
    if (!m_initialized) {
        notInitialized();
        return false;
    }
    return runCheck() == CheckOutcome::UpdateAvailable;
}

void UpdateController::checkNow()
{
    if (!m_initialized) {
        notInitialized();
        return;
    }
    m_view.showStatusLine(QStringLiteral("Checking for updates..."));
    // For example, an error report during the check gives Stopped and nothing is shown here; an
    // empty file list gives NoUpdate and the information message.
    switch (runCheck()) {
    case CheckOutcome::UpdateAvailable:
        m_view.showStatusLine(QStringLiteral("Update Available"));
        m_view.showPage(UpdatePage::Available);
        m_updateAvailable = true;
        Q_EMIT updateAvailableChanged(true);
        break;
    case CheckOutcome::NoUpdate:
        m_updateAvailable = false;
        m_view.showStatusLine(MightBeAvailableText);
        services().message(
            MessageKind::Information,
            QStringLiteral(
                "No update available, you are currently using the most recent version of this software."),
            MessageButton::Ok);
        break;
    case CheckOutcome::Stopped:
        // The error was reported already, or the dialog was closed during the
        // check: no answer came.
        break;
    }
}

// ------------------------------------------------------------------ dialog

void UpdateController::ShowUpdateDialog(const QString& name)
{
    if (!m_initialized) {
        notInitialized();
        return;
    }
    // A first start wins over a known update: the question is shown even when an update is
    // available.
    UpdatePage page = UpdatePage::Check;
    if (m_firstStart)
        page = UpdatePage::Question;
    else if (m_updateAvailable)
        page = UpdatePage::Available;
    m_view.showStatusLine(MightBeAvailableText);
    // A name such as "Editor" gives the caption "Editor - Check for Update".
    m_view.showCaption(name.isEmpty() ? QStringLiteral("Check for Update")
                                      : name + QStringLiteral(" - Check for Update"));
    m_view.showStartupBoxes(m_updateNotificationEnabled);
    m_view.execOn(page);
}

void UpdateController::ShowProxySettingDialog()
{
    if (!m_initialized) {
        notInitialized();
        return;
    }
    // With no return page, "&Accept" and "&Cancel" of the proxy page close the dialog instead of
    // going back to another page.
    m_returnPage.reset();
    Load_Proxy_settings();
    m_view.showStartupBoxes(m_updateNotificationEnabled);
    m_view.execOn(UpdatePage::Proxy);
}

void UpdateController::proxySettingsClicked()
{
    // The page showing now is the one leaveProxyPage returns to.
    m_returnPage = m_view.page();
    m_view.showPage(UpdatePage::Proxy);
}

void UpdateController::proxyAccepted(const ProxyInput& input)
{
    if (Save_Proxy_settings(input))
        leaveProxyPage();
}

void UpdateController::proxyCancelled()
{
    // What was typed is dropped: the page shows the stored settings again.
    Load_Proxy_settings();
    leaveProxyPage();
}

void UpdateController::leaveProxyPage()
{
    if (m_returnPage)
        m_view.showPage(*m_returnPage);
    else
        m_view.closeDialog();
}

void UpdateController::updateNow()
{
    // While the update runs, a second press (a double click) must neither
    // start another nor close the dialog under this one.
    m_view.showUpdateRunning(true);
    // As in runCheck, the activity is set before Cancel, so the start-up answer ending inside
    // Cancel is dropped.
    const bool startupCheck = m_activity == UpdateActivity::StartupCheck;
    m_activity = UpdateActivity::Updating;
    if (startupCheck)
        WebUpdate1->Cancel();
    Load_Proxy_settings();
    // DoUpdate blocks while its events show the pages and wait for the user's answers.
    WebUpdate1->DoUpdate();
    m_activity = UpdateActivity::Idle;
    m_view.showUpdateRunning(false);
    if (WebUpdate1->InstalledForAllUsers()) {
        // Nothing was written; the dialog stays open so the user can read why.
        m_view.showPage(UpdatePage::Available);
        m_view.showInstalledForAllUsers(
            QStringLiteral("The program is installed for all users; ask your administrator or install the "
                           "new package"));
        return;
    }
    m_view.closeDialog();
}

void UpdateController::abortUpdate()
{
    // Only "Yes" aborts; "Cancel" or closing the message leaves the update running.
    if (services().message(MessageKind::Confirmation, QStringLiteral("Abort update process?"),
                           MessageButton::Yes | MessageButton::Cancel) != MessageButton::Yes)
        return;
    // Stopping is set so that status events still arriving report nothing. answerStep ends any
    // page that is waiting, with Cancel.
    WebUpdate1->Cancel();
    m_activity = UpdateActivity::Stopping;
    answerStep(StepAnswer::Cancel);
    m_view.closeDialog();
}

void UpdateController::dialogClosed()
{
    // The Cancel answer comes first, so a page waiting in waitForAnswer ends before the run is
    // cancelled.
    answerStep(StepAnswer::Cancel);
    // The start-up check goes on in the background whatever the dialog does.
    if (m_activity == UpdateActivity::StartupCheck)
        return;
    WebUpdate1->Cancel();
    // An idle controller stays Idle; only a running check or update becomes Stopping.
    if (m_activity == UpdateActivity::Checking || m_activity == UpdateActivity::Updating)
        m_activity = UpdateActivity::Stopping;
}

// ----------------------------------------------------- waiting for answers

StepAnswer UpdateController::waitForAnswer()
{
    // The answer is reset, so an answer given before this wait cannot end it. m_waitLoop is how
    // answerStep reaches the loop to quit it.
    m_stepAnswer = StepAnswer::None;
    QEventLoop loop;
    m_waitLoop = &loop;
    loop.exec();
    m_waitLoop = nullptr;
    // Only an answer ends the wait; a wait ended from outside (the program
    // is quitting) counts as cancel.
    if (m_stepAnswer != StepAnswer::Next)
        m_stepAnswer = StepAnswer::Cancel;
    return m_stepAnswer;
}

void UpdateController::answerStep(StepAnswer answer)
{
    m_stepAnswer = answer;
    if (m_waitLoop)
        m_waitLoop->quit();
}

// --------------------------------------------------- web-update events

StepAnswer UpdateController::whatsNew(const QString& text)
{
    // For a check, Next lets the component go on without showing the text.
    if (checkOnly())
        return StepAnswer::Next;
    m_view.showWhatsNew(text);
    m_view.showPage(UpdatePage::WhatsNew);
    const StepAnswer answer = waitForAnswer();
    if (answer == StepAnswer::Cancel)
        m_view.closeDialog();
    return answer;
}

StepAnswer UpdateController::license(const QString& text)
{
    if (checkOnly())
        return StepAnswer::Next;
    m_view.showLicense(text);
    m_view.showPage(UpdatePage::License);
    const StepAnswer answer = waitForAnswer();
    if (answer == StepAnswer::Cancel)
        m_view.closeDialog();
    return answer;
}

void UpdateController::fileList(QStringList& files)
{
    // The files are given to the view even for a check, because checkedFiles reads the list back
    // from it.
    m_view.showFiles(files);
    StepAnswer answer = StepAnswer::Next;
    if (!checkOnly()) {
        m_view.showPage(UpdatePage::Files);
        answer = waitForAnswer();
    }
    // Unchecked entries, or all of them after cancel, are not downloaded.
    const QList<bool> checked = m_view.checkedFiles();
    // An emptied entry is not downloaded. For files a, b, c with checked [true, false], b and c
    // are cleared; c is cleared because it has no checkbox entry. After a cancel, all three are
    // cleared.
    for (int i = 0; i < files.size(); ++i)
        if (answer == StepAnswer::Cancel || i >= checked.size() || !checked[i])
            files[i].clear();
    m_view.resetProgress();
    if (!checkOnly())
        m_view.showPage(UpdatePage::Download);
}

void UpdateController::fileProgress(const QString& file, qint64 size, qint64 position)
{
    if (checkOnly())
        return;
    m_view.showProgress(QStringLiteral("Downloading ") + QFileInfo(file).fileName(), size, position);
}

// Next on the restart page returns true. Any other answer closes the dialog and returns false.
bool UpdateController::restart()
{
    m_view.showPage(UpdatePage::Restart);
    if (waitForAnswer() == StepAnswer::Next)
        return true;
    m_view.closeDialog();
    return false;
}

// ------------------------------------------------------------ status codes

QString UpdateController::StatusText(UpdateStatus code)
{
    switch (code) {
    case UpdateStatus::AccessError:
        return QStringLiteral("Access Error #");
    case UpdateStatus::NotFound:
        return QStringLiteral("Update Not Found Error #");
    case UpdateStatus::CabError:
        return QStringLiteral("CAB Error #");
    case UpdateStatus::SpawnError:
        return QStringLiteral("Spawning Error #");
    case UpdateStatus::IncorrectSource:
        return QStringLiteral("Incorrect Source Error #");
    case UpdateStatus::SignatureError:
        return QStringLiteral("Signature Error #");
    case UpdateStatus::PostConnectionFailure:
        return QStringLiteral("Post connection Failure Error #");
    case UpdateStatus::PostError:
        return QStringLiteral("Post Error #");
    case UpdateStatus::FileReplaceError:
        return QStringLiteral("File Replace Error #");
    case UpdateStatus::GeneralError:
        return QStringLiteral("Automatic Update Error Code: #");
    // None gives the empty text, which WebUpdate1Status treats as nothing to report.
    case UpdateStatus::None:
        break;
    }
    return QString();
}

void UpdateController::WebUpdate1Status(const QString& text, UpdateStatus code)
{
    // Only a check or update the user started reports; after its first
    // error it is stopping, and reports nothing more.
    if (m_activity != UpdateActivity::Checking && m_activity != UpdateActivity::Updating)
        return;
    const QString error = StatusText(code);
    // A code with no text is ignored without stopping the run.
    if (error.isEmpty())
        return;
    // Stopping is set before Cancel, so a status event raised during Cancel is ignored.
    m_activity = UpdateActivity::Stopping;
    WebUpdate1->Cancel();
    // The general code covers many causes; the cause in words tells the
    // dealer whether to look at the network, the proxy or the server.
    QString cause;
    // For example, GeneralError with the text "timeout" ends the message with "Automatic Update
    // Error Code: #", the code's number and " (timeout)".
    if (code == UpdateStatus::GeneralError && !text.isEmpty())
        cause = QStringLiteral(" (") + text + QLatin1Char(')');
    services().message(MessageKind::Error,
                       QStringLiteral("Update aborted : ") + error + QString::number(int(code)) + cause +
                           QStringLiteral("\n\n") +
                           QStringLiteral("Please check your connection or retry at a later time."),
                       MessageButton::Ok);
    // A page waiting on the user ends with Cancel before the dialog closes.
    answerStep(StepAnswer::Cancel);
    m_view.closeDialog();
}
