#pragma once

#include "update/UpdateController.h"
#include "update/UpdatePages.h"

#include <QDialog>

// The "Automatic Update" dialog: the start-up question, the update check and
// the step-by-step update over the web-update component, and the proxy page.
// It shows the state of its UpdateController and forwards the user's actions
// to it; the checks, the settings and the update procedure live there.
//
// Use from the main window, once, when it is first shown:
//
//   dlg->InitAutoUpdate(TReg::programKey(), UpdateSetup::Title, UpdateSetup::UserName,
//                       UpdateSetup::Password, UpdateSetup::DescriptionURL(),
//                       UpdateSetup::FirstStartId);
//   connect(dlg, &TUpdateAvailableDialog::updateAvailableChanged,
//           statusPanel4, &QWidget::setVisible);
//   statusPanel4->setVisible(dlg->CheckForUpdateAuto());
//
// CheckForUpdateAuto shows the start-up question first when it is due and
// waits for it; the server check itself runs in the background and
// returns at once, so the main window is never held up by a slow or silent
// server. updateAvailableChanged brings the answer (and again whenever
// "&Check Now" finds an update). "Check for update..." and the indicator call
// ShowUpdateDialog().
class TUpdateAvailableDialog : public QDialog, private UpdateView
{
    Q_OBJECT
public:
    explicit TUpdateAvailableDialog(QWidget* parent = nullptr);
    ~TUpdateAvailableDialog() override;

    void InitAutoUpdate(const QString& registryKey, const QString& title, const QString& userName,
                        const QString& password, const QString& url, const QString& firstStartId)
    {
        m_controller.InitAutoUpdate(registryKey, title, userName, password, url, firstStartId);
    }

    // The start-up check. Shows page 0 first when the start-up question is
    // due; then, when checking on start-up is on, starts the server check in
    // the background and returns at once. The result is the update state
    // known now; the answer of the server comes with updateAvailableChanged.
    bool CheckForUpdateAuto() { return m_controller.CheckForUpdateAuto(); }
    // True while the background start-up check waits for the server.
    bool StartupCheckRunning() const { return m_controller.activity() == UpdateActivity::StartupCheck; }

    void ShowUpdateDialog(const QString& name = QString()) { m_controller.ShowUpdateDialog(name); }
    void ShowProxySettingDialog() { m_controller.ShowProxySettingDialog(); }
    void SetUpdateNotification(bool enabled) { m_controller.SetUpdateNotification(enabled); }
    bool UpdateNotificationEnabled() const { return m_controller.UpdateNotificationEnabled(); }
    // One check on the update server, waiting for its answer.
    bool CheckForUpdate() { return m_controller.CheckForUpdate(); }

    bool Initialized() const { return m_controller.Initialized(); }
    bool UpdateAvailable() const { return m_controller.UpdateAvailable(); }
    bool FirstStart() const { return m_controller.FirstStart(); }
    // The index of the page showing (UpdatePage).
    int currentPage() const;
    WebUpdate& webUpdate() { return m_controller.webUpdate(); }
    UpdateController& controller() { return m_controller; }

    // The component's status event: reports the first error of a check or
    // update run (unless silent), cancels the run and closes the dialog.
    void WebUpdate1Status(const QString& text, UpdateStatus code)
    {
        m_controller.WebUpdate1Status(text, code);
    }

Q_SIGNALS:
    void updateAvailableChanged(bool available);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The close box: like "&Cancel" on a waiting page, and it stops the
    // running operation.
    void reject() override;

private:
    // UpdateView
    void execOn(UpdatePage page) override;
    void closeDialog() override;
    UpdatePage page() const override { return UpdatePage(currentPage()); }
    void showPage(UpdatePage page) override;
    void showCaption(const QString& caption) override { setWindowTitle(caption); }
    void showStatusLine(const QString& text) override;
    void showNotificationChoice(bool enabled) override;
    void showStartupBoxes(bool checked) override;
    void showProxy(const ProxySettings& proxy) override;
    void showProxyPortRefused() override;
    void showWhatsNew(const QString& text) override;
    void showLicense(const QString& text) override;
    void showFiles(const QStringList& files) override;
    QList<bool> checkedFiles() const override;
    void showProgress(const QString& activeFile, qint64 size, qint64 position) override;
    void resetProgress() override;
    void showUpdateRunning(bool running) override;
    void showInstalledForAllUsers(const QString& text) override;

    void recountFiles();
    ProxyInput typedProxy() const;

    UpdateController m_controller;
    QStackedWidget* m_pages = nullptr;
    QuestionPage m_question{};
    CheckPage m_check{};
    AvailablePage m_available{};
    WhatsNewPage m_whatsNew{};
    LicensePage m_license{};
    FilesPage m_files{};
    DownloadPage m_download{};
    RestartPage m_restart{};
    ProxyPage m_proxy{};
};
