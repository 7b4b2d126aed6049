#pragma once

#include "common/TReg.h"
#include "update/WebUpdate.h"

#include <QDialog>

class QCheckBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The "Automatic Update" dialog: the start-up question, the update check and
// the step-by-step update over the web-update component, and the proxy page.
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
class TUpdateAvailableDialog : public QDialog, private WebUpdateEvents
{
    Q_OBJECT
public:
    explicit TUpdateAvailableDialog(QWidget* parent = nullptr);
    ~TUpdateAvailableDialog() override;

    enum Page
    {
        QuestionPage = 0,
        CheckPage = 1,
        AvailablePage = 2,
        WhatsNewPage = 3,
        LicensePage = 4,
        FilesPage = 5,
        DownloadPage = 6,
        RestartPage = 7,
        ProxyPage = 8,
    };

    void InitAutoUpdate(const QString& registryKey, const QString& title, const QString& userName,
                        const QString& password, const QString& url, const QString& firstStartId);

    // The start-up check. Shows page 0 first when the start-up question is
    // due; then, when checking on start-up is on, starts the server check in
    // the background and returns at once. The result is the update state
    // known now; the answer of the server comes with updateAvailableChanged.
    bool CheckForUpdateAuto();
    // True while the background start-up check waits for the server.
    bool StartupCheckRunning() const { return m_autoCheck; }

    void ShowUpdateDialog(const QString& name = QString());
    void ShowProxySettingDialog();
    void SetUpdateNotification(bool enabled);
    bool UpdateNotificationEnabled() const { return m_updateNotificationEnabled; }
    // One check on the update server, waiting for its answer.
    bool CheckForUpdate();

    bool Initialized() const { return m_initialized; }
    bool UpdateAvailable() const { return m_updateAvailable; }
    bool FirstStart() const { return m_firstStart; }
    int currentPage() const;
    WebUpdate& webUpdate() { return *WebUpdate1; }

    // The component's status event: reports the first error of a check or
    // update run (unless silent), cancels the run and closes the dialog.
    void WebUpdate1Status(const QString& text, UpdateStatus code);

Q_SIGNALS:
    void updateAvailableChanged(bool available);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The close box: like "&Cancel" on a waiting page, and it stops the
    // running operation.
    void reject() override;

private:
    // WebUpdateEvents
    StepAnswer whatsNew(const QString& text) override;
    StepAnswer license(const QString& text) override;
    void fileList(QStringList& files) override;
    void fileProgress(const QString& file, qint64 size, qint64 position) override;
    bool restart() override;
    void status(const QString& text, UpdateStatus code) override { WebUpdate1Status(text, code); }

    void buildPages();
    QWidget* addPage(const QString& title);
    void showPage(int index);
    StepAnswer waitForAnswer();
    void setStepAnswer(StepAnswer answer);
    void closeDialog();
    void notInitialized();
    void recountFiles();

    void Load_AutoUpdate_Check_Setting();
    void Save_AutoUpdate_Check_Setting();
    void Load_Proxy_settings();
    bool Save_Proxy_settings();
    void Transfer_Settings();

    void CheckforUpdateBtnClick();
    void UpdateNowBtnClick();
    void AbortBtnClick();
    void ProxySettingsBtnClick();
    void ProxyAcceptBtnClick();
    void ProxyCancelBtnClick();
    void startupBoxClicked(QCheckBox* box, QCheckBox* other);
    void autoCheckFinished(bool available);

    WebUpdate* WebUpdate1;
    TReg REGIST;

    bool m_initialized = false;
    bool m_updateNotificationEnabled = false;
    bool m_updateAvailable = false;
    bool m_firstStart = false;
    bool m_checkOnly = false;
    bool m_silent = false;
    bool m_errorReported = false;
    bool m_autoCheck = false;
    StepAnswer m_stepAnswer = StepAnswer::None;
    int m_returnPage = 0;
    QString m_firstStartId;
    QString m_title;
    QEventLoop* m_waitLoop = nullptr;

    QStackedWidget* m_pages = nullptr;
    QRadioButton* R1 = nullptr;
    QRadioButton* R2 = nullptr;
    QCheckBox* AutoUpdateNoteCheckBox = nullptr;
    QCheckBox* AutoUpdateNoteCheckBox2 = nullptr;
    QCheckBox* UseProxy = nullptr;
    QLineEdit* m_proxyAddress = nullptr;
    QLineEdit* m_proxyPort = nullptr;
    QLineEdit* m_proxyUser = nullptr;
    QLineEdit* m_proxyPassword = nullptr;
    QLabel* m_statusLine = nullptr;
    QPlainTextEdit* m_whatsNewText = nullptr;
    QPlainTextEdit* m_licenseText = nullptr;
    QCheckBox* m_acceptLicense = nullptr;
    QPushButton* m_licenseNext = nullptr;
    QListWidget* m_fileList = nullptr;
    QPushButton* m_filesNext = nullptr;
    QLabel* m_activeFile = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_fileCount = nullptr;
    QPushButton* m_availableCancel = nullptr;
};
