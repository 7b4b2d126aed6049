#include "update/TUpdateAvailableDialog.h"

#include <algorithm>

#include "common/DesktopServices.h"
#include "update/UpdateSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString NotInitializedText = QStringLiteral("Automatic Update Not Initialized!");
const QString MightBeAvailableText = QStringLiteral("Updates might be available for this software.");
const QString StartupBoxText = QStringLiteral("Check for updates on startup of this program (recommended).");

QLabel* textLabel(const QString& text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(110);
    return b;
}

// A row of buttons at the right-hand edge of a page.
// Pages whose content does not stretch are filled up above the buttons.
void addButtons(QVBoxLayout* page, std::initializer_list<QPushButton*> buttons, bool fill = true)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    if (fill)
        page->addStretch(1);
    page->addLayout(row);
}

// The texts of the status codes the dialog reports; an empty text for a
// code that is not reported.
QString statusText(UpdateStatus code)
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
    case UpdateStatus::None:
        break;
    }
    return QString();
}

} // namespace

TUpdateAvailableDialog::TUpdateAvailableDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      WebUpdate1(new WebUpdate(this))
{
    setObjectName(QStringLiteral("UpdateAvailableDialog"));
    setWindowTitle(QStringLiteral("Automatic Update"));
    setFixedSize(704, 400);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont(QStringLiteral("Arial"), 10));
    WebUpdate1->setObjectName(QStringLiteral("WebUpdate1"));
    WebUpdate1->setEvents(this);
    WebUpdate1->setReceiveTimeout(20000);
    // After an update the program ends through its windows, so the main
    // window's own closing (the question about an unsaved project) runs
    // before the new program starts; when the user keeps the program open,
    // the new version starts next time.
    WebUpdate1->setCloseHandler([] {
        QApplication::closeAllWindows();
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
    });
    connect(WebUpdate1, &WebUpdate::checkFinished, this, &TUpdateAvailableDialog::autoCheckFinished);
    buildPages();
}

TUpdateAvailableDialog::~TUpdateAvailableDialog()
{
    WebUpdate1->setEvents(nullptr);
    WebUpdate1->Cancel();
}

QWidget* TUpdateAvailableDialog::addPage(const QString& title)
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 18, 24, 14);
    if (!title.isEmpty()) {
        QLabel* heading = textLabel(title, page, true);
        QFont f = heading->font();
        f.setPointSize(13);
        heading->setFont(f);
        layout->addWidget(heading);
    }
    m_pages->addWidget(page);
    return page;
}

void TUpdateAvailableDialog::buildPages()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(m_pages);

    // 0: the start-up question.
    {
        QWidget* page = addPage(QStringLiteral("Automatic Update Notification"));
        auto* l = static_cast<QVBoxLayout*>(page->layout());
        l->addWidget(
            textLabel(QStringLiteral("This software has a built-in automatic update function that can "
                                     "automatically notify you when a new update becomes available for "
                                     "download."),
                      page));
        R1 = new QRadioButton(
            QStringLiteral("Yes, I would like to enable the automatic update notification (recommended)."),
            page);
        R1->setObjectName(QStringLiteral("R1"));
        R2 = new QRadioButton(
            QStringLiteral("No, I would like to check for updates manually. (See info below)"), page);
        R2->setObjectName(QStringLiteral("R2"));
        R2->setChecked(true);
        l->addWidget(R1);
        l->addWidget(R2);
        l->addWidget(textLabel(QStringLiteral("How to check for automatic updates manually:"), page, true));
        l->addWidget(textLabel(
            QStringLiteral("Select \"Check for updates\" located under the help menu in the main window."),
            page));
        l->addWidget(textLabel(QStringLiteral("Important Note:"), page, true));
        l->addWidget(
            textLabel(QStringLiteral("In order for the automatic update notification to work properly you "
                                     "must grant this software access to the internet when using any "
                                     "type of firewall or internet security software."),
                      page));
        QPushButton* proxy = button(QStringLiteral("&Proxy Settings"), "ProxySettingsBtn0", page);
        QPushButton* close = button(QStringLiteral("&Close"), "CloseBtn", page);
        addButtons(l, {proxy, close});
        connect(R1, &QRadioButton::clicked, this, [this] {
            AutoUpdateNoteCheckBox->setChecked(true);
            AutoUpdateNoteCheckBox2->setChecked(true);
        });
        connect(R2, &QRadioButton::clicked, this, [this] {
            AutoUpdateNoteCheckBox->setChecked(false);
            AutoUpdateNoteCheckBox2->setChecked(false);
        });
        connect(proxy, &QPushButton::clicked, this, &TUpdateAvailableDialog::ProxySettingsBtnClick);
        connect(close, &QPushButton::clicked, this, [this] {
            Save_AutoUpdate_Check_Setting();
            closeDialog();
        });
    }

    // 1: check now.
    {
        QWidget* page = addPage(QString());
        auto* l = static_cast<QVBoxLayout*>(page->layout());
        l->addWidget(textLabel(QStringLiteral("Would you like to check for updates now?"), page, true));
        m_statusLine = textLabel(MightBeAvailableText, page);
        m_statusLine->setObjectName(QStringLiteral("StatusLine"));
        l->addWidget(m_statusLine);
        AutoUpdateNoteCheckBox = new QCheckBox(StartupBoxText, page);
        AutoUpdateNoteCheckBox->setObjectName(QStringLiteral("AutoUpdateNoteCheckBox"));
        l->addSpacing(12);
        l->addWidget(AutoUpdateNoteCheckBox);
        QPushButton* proxy = button(QStringLiteral("&Proxy Settings"), "ProxySettingsBtn1", page);
        QPushButton* check = button(QStringLiteral("&Check Now"), "CheckNowBtn", page);
        QPushButton* cancel = button(QStringLiteral("&Cancel"), "CheckCancelBtn", page);
        addButtons(l, {proxy, check, cancel});
        connect(proxy, &QPushButton::clicked, this, &TUpdateAvailableDialog::ProxySettingsBtnClick);
        connect(check, &QPushButton::clicked, this, &TUpdateAvailableDialog::CheckforUpdateBtnClick);
        connect(cancel, &QPushButton::clicked, this, &TUpdateAvailableDialog::closeDialog);
    }

    // 2: updates are available.
    {
        QWidget* page = addPage(QStringLiteral("Updates are available!"));
        auto* l = static_cast<QVBoxLayout*>(page->layout());
        l->addWidget(
            textLabel(QStringLiteral("Click 'Update Now' button to start the update process"), page));
        l->addWidget(textLabel(QStringLiteral("The update process will display the following steps:"), page));
        const QStringList steps{QStringLiteral("What's new in this update"),
                                QStringLiteral("License Agreement"),
                                QStringLiteral("Files available for update"),
                                QStringLiteral("Download files"), QStringLiteral("Finalize Update")};
        for (int i = 0; i < steps.size(); ++i) {
            QLabel* step = textLabel(QString::number(i + 1) + QStringLiteral(": ") + steps[i], page);
            step->setIndent(20);
            l->addWidget(step);
        }
        QPushButton* update = button(QStringLiteral("&Update Now"), "UpdateNowBtn", page);
        m_availableCancel = button(QStringLiteral("&Cancel"), "AvailableCancelBtn", page);
        addButtons(l, {update, m_availableCancel});
        connect(update, &QPushButton::clicked, this, &TUpdateAvailableDialog::UpdateNowBtnClick);
        connect(m_availableCancel, &QPushButton::clicked, this, &TUpdateAvailableDialog::closeDialog);
    }

    auto answerButtons = [this](QVBoxLayout* l, QWidget* page, const char* nextName, const char* cancelName,
                                bool fill, const QString& nextText = QStringLiteral("&Next")) {
        QPushButton* next = button(nextText, nextName, page);
        QPushButton* cancel = button(QStringLiteral("&Cancel"), cancelName, page);
        addButtons(l, {next, cancel}, fill);
        connect(next, &QPushButton::clicked, this, [this] { setStepAnswer(StepAnswer::Next); });
        connect(cancel, &QPushButton::clicked, this, [this] { setStepAnswer(StepAnswer::Cancel); });
        return next;
    };

    // 3: what's new.
    {
        QWidget* page = addPage(QStringLiteral("What's new in this update"));
        auto* l = static_cast<QVBoxLayout*>(page->layout());
        m_whatsNewText = new QPlainTextEdit(page);
        m_whatsNewText->setObjectName(QStringLiteral("WhatsNewMemo"));
        m_whatsNewText->setReadOnly(true);
        m_whatsNewText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->addWidget(m_whatsNewText, 1);
        answerButtons(l, page, "WhatsNewNextBtn", "WhatsNewCancelBtn", false);
    }

    // 4: licence.
    {
        QWidget* page = addPage(QStringLiteral("License Agreement"));
        auto* l = static_cast<QVBoxLayout*>(page->layout());
        m_licenseText = new QPlainTextEdit(page);
        m_licenseText->setObjectName(QStringLiteral("LicenseMemo"));
        m_licenseText->setReadOnly(true);
        m_licenseText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->addWidget(m_licenseText, 1);
        m_acceptLicense = new QCheckBox(QStringLiteral("I accept the terms of the license agreement"), page);
        m_acceptLicense->setObjectName(QStringLiteral("AcceptLicenseCheckBox"));
        l->addWidget(m_acceptLicense);
        m_licenseNext = answerButtons(l, page, "LicenseNextBtn", "LicenseCancelBtn", false);
        m_licenseNext->setEnabled(false);
        connect(m_acceptLicense, &QCheckBox::toggled, m_licenseNext, &QPushButton::setEnabled);
    }

    // 5: files.
    {
        QWidget* page = addPage(QStringLiteral("Files available for update"));
        auto* l = static_cast<QVBoxLayout*>(page->layout());
        l->addWidget(textLabel(
            QStringLiteral("Select files to update then press Next to start update process"), page));
        m_fileList = new QListWidget(page);
        m_fileList->setObjectName(QStringLiteral("FileList"));
        l->addWidget(m_fileList, 1);
        m_filesNext = answerButtons(l, page, "FilesNextBtn", "FilesCancelBtn", false);
        connect(m_fileList, &QListWidget::itemChanged, this, &TUpdateAvailableDialog::recountFiles);
    }

    // 6: download.
    {
        QWidget* page = addPage(QStringLiteral("Downloading files from update server..."));
        auto* l = static_cast<QVBoxLayout*>(page->layout());
        auto* activeRow = new QHBoxLayout;
        activeRow->addWidget(new QLabel(QStringLiteral("Active file: "), page));
        m_activeFile = new QLabel(page);
        m_activeFile->setObjectName(QStringLiteral("ActiveFile"));
        activeRow->addWidget(m_activeFile, 1);
        l->addLayout(activeRow);
        m_progress = new QProgressBar(page);
        m_progress->setObjectName(QStringLiteral("ProgressBar"));
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
        l->addWidget(m_progress);
        auto* countRow = new QHBoxLayout;
        countRow->addWidget(new QLabel(QStringLiteral("Number of files: "), page));
        m_fileCount = new QLabel(QStringLiteral("0"), page);
        m_fileCount->setObjectName(QStringLiteral("FileCount"));
        countRow->addWidget(m_fileCount, 1);
        l->addLayout(countRow);
        l->addWidget(textLabel(
            QStringLiteral("The automatic update will abort if the connection is lost for more than 20 sec."),
            page));
        QPushButton* abort = button(QStringLiteral("&Abort Update"), "AbortBtn", page);
        addButtons(l, {abort});
        connect(abort, &QPushButton::clicked, this, &TUpdateAvailableDialog::AbortBtnClick);
    }

    // 7: restart.
    {
        QWidget* page = addPage(QStringLiteral("Download completed."));
        auto* l = static_cast<QVBoxLayout*>(page->layout());
        l->addWidget(textLabel(
            QStringLiteral("Click the 'Restart Now' button to install the update and restart your program."),
            page));
        answerButtons(l, page, "RestartBtn", "RestartCancelBtn", true, QStringLiteral("&Restart Now"));
    }

    // 8: proxy settings.
    {
        QWidget* page = addPage(QString());
        auto* l = static_cast<QVBoxLayout*>(page->layout());
        UseProxy = new QCheckBox(QStringLiteral("Use Proxy Server"), page);
        UseProxy->setObjectName(QStringLiteral("UseProxy"));
        l->addWidget(UseProxy);
        auto* form = new QFormLayout;
        auto edit = [page](const char* name, int maxLength) {
            auto* e = new QLineEdit(page);
            e->setObjectName(QLatin1String(name));
            e->setMaxLength(maxLength);
            e->setMaximumWidth(maxLength > 5 ? 380 : 80);
            return e;
        };
        m_proxyAddress = edit("ProxyAddress", 60);
        m_proxyPort = edit("ProxyPort", 5);
        m_proxyUser = edit("ProxyUserName", 60);
        m_proxyPassword = edit("ProxyPassword", 60);
        form->addRow(QStringLiteral("Address:"), m_proxyAddress);
        form->addRow(QStringLiteral("Port:"), m_proxyPort);
        form->addRow(QStringLiteral("User name:"), m_proxyUser);
        form->addRow(QStringLiteral("Password:"), m_proxyPassword);
        l->addLayout(form);
        AutoUpdateNoteCheckBox2 = new QCheckBox(StartupBoxText, page);
        AutoUpdateNoteCheckBox2->setObjectName(QStringLiteral("AutoUpdateNoteCheckBox2"));
        l->addSpacing(12);
        l->addWidget(AutoUpdateNoteCheckBox2);
        QPushButton* accept = button(QStringLiteral("&Accept"), "ProxyAcceptBtn", page);
        QPushButton* cancel = button(QStringLiteral("&Cancel"), "ProxyCancelBtn", page);
        addButtons(l, {accept, cancel});
        connect(accept, &QPushButton::clicked, this, &TUpdateAvailableDialog::ProxyAcceptBtnClick);
        connect(cancel, &QPushButton::clicked, this, &TUpdateAvailableDialog::ProxyCancelBtnClick);
    }

    connect(AutoUpdateNoteCheckBox, &QCheckBox::clicked, this,
            [this] { startupBoxClicked(AutoUpdateNoteCheckBox, AutoUpdateNoteCheckBox2); });
    connect(AutoUpdateNoteCheckBox2, &QCheckBox::clicked, this,
            [this] { startupBoxClicked(AutoUpdateNoteCheckBox2, AutoUpdateNoteCheckBox); });
}

int TUpdateAvailableDialog::currentPage() const
{
    return m_pages->currentIndex();
}

void TUpdateAvailableDialog::showPage(int index)
{
    m_pages->setCurrentIndex(index);
    m_pages->repaint();
}

void TUpdateAvailableDialog::closeDialog()
{
    if (isVisible())
        done(QDialog::Rejected);
}

void TUpdateAvailableDialog::notInitialized()
{
    services().message(MessageKind::Error, NotInitializedText, MessageButton::Ok);
}

// ---------------------------------------------------------------- settings

void TUpdateAvailableDialog::InitAutoUpdate(const QString& registryKey, const QString& title,
                                            const QString& userName, const QString& password,
                                            const QString& url, const QString& firstStartId)
{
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
    m_returnPage = 0;
    Load_Proxy_settings();
    Load_AutoUpdate_Check_Setting();
}

void TUpdateAvailableDialog::SetUpdateNotification(bool enabled)
{
    m_updateNotificationEnabled = enabled;
    R1->setChecked(enabled);
    R2->setChecked(!enabled);
    if (!REGIST.Path().isEmpty())
        UpdateSettings(REGIST).storeNotification(enabled);
}

void TUpdateAvailableDialog::Load_AutoUpdate_Check_Setting()
{
    UpdateSettings settings(REGIST);
    SetUpdateNotification(settings.notification());
    m_firstStart = settings.firstTimeStartId() != m_firstStartId;
}

void TUpdateAvailableDialog::Save_AutoUpdate_Check_Setting()
{
    m_updateNotificationEnabled = R1->isChecked();
    UpdateSettings settings(REGIST);
    settings.storeNotification(m_updateNotificationEnabled);
    settings.storeFirstTimeStartId(m_firstStartId);
    m_firstStart = false;
}

void TUpdateAvailableDialog::Load_Proxy_settings()
{
    const ProxySettings p = UpdateSettings(REGIST).proxy();
    UseProxy->setChecked(p.use);
    m_proxyAddress->setText(p.address);
    m_proxyPort->setText(QString::number(p.port));
    m_proxyUser->setText(p.user);
    m_proxyPassword->setText(p.password);
    Transfer_Settings();
}

bool TUpdateAvailableDialog::Save_Proxy_settings()
{
    // The whole page is checked before anything is stored, so a refused
    // port leaves the stored settings as they were.
    ProxySettings p;
    if (!UpdateSettings::ReadPort(m_proxyPort->text(), p.port)) {
        services().message(MessageKind::Error,
                           QStringLiteral("The proxy port must be a whole number from 1 to 65535."),
                           MessageButton::Ok);
        m_proxyPort->setFocus();
        m_proxyPort->selectAll();
        return false;
    }
    p.use = UseProxy->isChecked();
    p.address = m_proxyAddress->text();
    p.user = m_proxyUser->text();
    p.password = m_proxyPassword->text();
    UpdateSettings(REGIST).storeProxy(p);
    Transfer_Settings();
    return true;
}

void TUpdateAvailableDialog::Transfer_Settings()
{
    int port = 8080;
    if (UseProxy->isChecked() && UpdateSettings::ReadPort(m_proxyPort->text(), port))
        WebUpdate1->setProxy(m_proxyAddress->text(), port, m_proxyUser->text(), m_proxyPassword->text());
    else
        WebUpdate1->setProxy(QString(), 21, QString(), QString());
}

void TUpdateAvailableDialog::startupBoxClicked(QCheckBox* box, QCheckBox* other)
{
    SetUpdateNotification(box->isChecked());
    other->setChecked(m_updateNotificationEnabled);
}

// ------------------------------------------------------------------ checks

bool TUpdateAvailableDialog::CheckForUpdateAuto()
{
    if (!m_initialized) {
        notInitialized();
        return false;
    }
    if (m_firstStart)
        ShowUpdateDialog();
    if (!m_updateNotificationEnabled)
        return false;
    if (WebUpdate1->Busy())
        return m_updateAvailable;
    Load_Proxy_settings();
    m_checkOnly = true;
    m_silent = true;
    m_errorReported = false;
    m_autoCheck = WebUpdate1->StartCheck();
    return m_updateAvailable;
}

void TUpdateAvailableDialog::autoCheckFinished(bool available)
{
    if (!m_autoCheck)
        return;
    m_autoCheck = false;
    m_updateAvailable = available;
    m_checkOnly = false;
    m_silent = false;
    Q_EMIT updateAvailableChanged(available);
}

bool TUpdateAvailableDialog::CheckForUpdate()
{
    if (!m_initialized) {
        notInitialized();
        return false;
    }
    if (m_autoCheck) {
        // The user asks now; the start-up check gives way.
        m_autoCheck = false;
        WebUpdate1->Cancel();
    }
    Load_Proxy_settings();
    m_checkOnly = true;
    m_silent = false;
    m_errorReported = false;
    const bool result = WebUpdate1->CheckNewVersion() && !WebUpdate1->FilesToUpdate().isEmpty();
    m_checkOnly = false;
    return result;
}

void TUpdateAvailableDialog::CheckforUpdateBtnClick()
{
    if (!m_initialized) {
        notInitialized();
        return;
    }
    Load_Proxy_settings();
    m_checkOnly = true;
    m_silent = false;
    m_errorReported = false;
    m_statusLine->setText(QStringLiteral("Checking for updates..."));
    m_statusLine->repaint();
    if (CheckForUpdate()) {
        m_statusLine->setText(QStringLiteral("Update Available"));
        showPage(AvailablePage);
        m_updateAvailable = true;
        Q_EMIT updateAvailableChanged(true);
    } else if (!m_errorReported && isVisible()) {
        // A dialog closed during the check stopped it: no answer came.
        m_updateAvailable = false;
        m_statusLine->setText(MightBeAvailableText);
        services().message(
            MessageKind::Information,
            QStringLiteral(
                "No update available, you are currently using the most recent version of this software."),
            MessageButton::Ok);
    }
    m_checkOnly = false;
}

// ------------------------------------------------------------------ dialog

void TUpdateAvailableDialog::ShowUpdateDialog(const QString& name)
{
    if (!m_initialized) {
        notInitialized();
        return;
    }
    int page = CheckPage;
    if (m_firstStart)
        page = QuestionPage;
    else if (m_updateAvailable)
        page = AvailablePage;
    m_statusLine->setText(MightBeAvailableText);
    setWindowTitle(name.isEmpty() ? QStringLiteral("Check for Update")
                                  : name + QStringLiteral(" - Check for Update"));
    AutoUpdateNoteCheckBox->setChecked(m_updateNotificationEnabled);
    AutoUpdateNoteCheckBox2->setChecked(m_updateNotificationEnabled);
    showPage(page);
    exec();
}

void TUpdateAvailableDialog::ShowProxySettingDialog()
{
    if (!m_initialized) {
        notInitialized();
        return;
    }
    m_returnPage = -1;
    Load_Proxy_settings();
    AutoUpdateNoteCheckBox->setChecked(m_updateNotificationEnabled);
    AutoUpdateNoteCheckBox2->setChecked(m_updateNotificationEnabled);
    showPage(ProxyPage);
    exec();
}

void TUpdateAvailableDialog::ProxySettingsBtnClick()
{
    m_returnPage = currentPage();
    showPage(ProxyPage);
}

void TUpdateAvailableDialog::ProxyAcceptBtnClick()
{
    if (!Save_Proxy_settings())
        return;
    if (m_returnPage < 0)
        closeDialog();
    else
        showPage(m_returnPage);
}

void TUpdateAvailableDialog::ProxyCancelBtnClick()
{
    // What was typed is dropped: the page shows the stored settings again.
    Load_Proxy_settings();
    if (m_returnPage < 0)
        closeDialog();
    else
        showPage(m_returnPage);
}

void TUpdateAvailableDialog::UpdateNowBtnClick()
{
    // While the update runs, a second press (a double click) must neither
    // start another nor close the dialog under this one.
    auto* updateNow = findChild<QPushButton*>(QStringLiteral("UpdateNowBtn"));
    if (updateNow)
        updateNow->setEnabled(false);
    m_availableCancel->setEnabled(false);
    m_checkOnly = false;
    m_silent = false;
    m_errorReported = false;
    if (m_autoCheck) {
        m_autoCheck = false;
        WebUpdate1->Cancel();
    }
    Load_Proxy_settings();
    WebUpdate1->DoUpdate();
    m_availableCancel->setEnabled(true);
    if (updateNow)
        updateNow->setEnabled(true);
    closeDialog();
}

void TUpdateAvailableDialog::AbortBtnClick()
{
    if (services().message(MessageKind::Confirmation, QStringLiteral("Abort update process?"),
                           MessageButton::Yes | MessageButton::Cancel) != MessageButton::Yes)
        return;
    WebUpdate1->Cancel();
    m_silent = true;
    setStepAnswer(StepAnswer::Cancel);
    closeDialog();
}

void TUpdateAvailableDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Esc is the key of the buttons that close or go back on their page.
    const char* name = nullptr;
    switch (currentPage()) {
    case CheckPage:
        name = "CheckCancelBtn";
        break;
    case AvailablePage:
        name = "AvailableCancelBtn";
        break;
    case DownloadPage:
        name = "AbortBtn";
        break;
    case ProxyPage:
        name = "ProxyCancelBtn";
        break;
    default:
        break;
    }
    if (auto* b = name ? findChild<QPushButton*>(QLatin1String(name)) : nullptr; b && b->isEnabled())
        b->click();
    event->accept();
}

void TUpdateAvailableDialog::reject()
{
    setStepAnswer(StepAnswer::Cancel);
    if (!m_autoCheck)
        WebUpdate1->Cancel();
    QDialog::reject();
}

// ----------------------------------------------------- waiting for answers

StepAnswer TUpdateAvailableDialog::waitForAnswer()
{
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

void TUpdateAvailableDialog::setStepAnswer(StepAnswer answer)
{
    m_stepAnswer = answer;
    if (m_waitLoop)
        m_waitLoop->quit();
}

// --------------------------------------------------- web-update events

StepAnswer TUpdateAvailableDialog::whatsNew(const QString& text)
{
    if (m_checkOnly)
        return StepAnswer::Next;
    m_whatsNewText->setPlainText(text);
    showPage(WhatsNewPage);
    const StepAnswer answer = waitForAnswer();
    if (answer == StepAnswer::Cancel)
        closeDialog();
    return answer;
}

StepAnswer TUpdateAvailableDialog::license(const QString& text)
{
    if (m_checkOnly)
        return StepAnswer::Next;
    m_acceptLicense->setChecked(false);
    m_licenseNext->setEnabled(false);
    m_licenseText->setPlainText(text);
    showPage(LicensePage);
    const StepAnswer answer = waitForAnswer();
    if (answer == StepAnswer::Cancel)
        closeDialog();
    return answer;
}

void TUpdateAvailableDialog::recountFiles()
{
    int checked = 0;
    for (int i = 0; i < m_fileList->count(); ++i)
        if (m_fileList->item(i)->checkState() == Qt::Checked)
            ++checked;
    m_fileCount->setText(QString::number(checked));
    m_filesNext->setEnabled(checked > 0);
}

void TUpdateAvailableDialog::fileList(QStringList& files)
{
    {
        const QSignalBlocker block(m_fileList);
        m_fileList->clear();
        for (const QString& f : files) {
            auto* item = new QListWidgetItem(f, m_fileList);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    recountFiles();
    StepAnswer answer = StepAnswer::Next;
    if (!m_checkOnly) {
        showPage(FilesPage);
        answer = waitForAnswer();
    }
    for (int i = 0; i < files.size(); ++i)
        if (answer == StepAnswer::Cancel || i >= m_fileList->count() ||
            m_fileList->item(i)->checkState() != Qt::Checked)
            files[i].clear();
    m_progress->setValue(0);
    if (!m_checkOnly)
        showPage(DownloadPage);
}

void TUpdateAvailableDialog::fileProgress(const QString& file, qint64 size, qint64 position)
{
    if (m_checkOnly)
        return;
    m_activeFile->setText(QStringLiteral("Downloading ") + QFileInfo(file).fileName());
    // The bar counts in whole units; very large files count in kilobytes.
    const int shift = size > 0x7fffffff ? 10 : 0;
    m_progress->setMaximum(int(size >> shift));
    m_progress->setValue(int(position >> shift));
}

bool TUpdateAvailableDialog::restart()
{
    showPage(RestartPage);
    if (waitForAnswer() == StepAnswer::Next)
        return true;
    closeDialog();
    return false;
}

void TUpdateAvailableDialog::WebUpdate1Status(const QString& text, UpdateStatus code)
{
    Q_UNUSED(text);
    if (m_silent)
        return;
    const QString error = statusText(code);
    if (error.isEmpty() || m_errorReported)
        return;
    m_errorReported = true;
    WebUpdate1->Cancel();
    services().message(MessageKind::Error,
                       QStringLiteral("Update aborted : ") + error + QString::number(int(code)) +
                           QStringLiteral("\n\n") +
                           QStringLiteral("Please check your connection or retry at a later time."),
                       MessageButton::Ok);
    setStepAnswer(StepAnswer::Cancel);
    closeDialog();
}
