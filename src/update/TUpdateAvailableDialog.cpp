/*
 * A fixed-size modal dialog that shows each stage of the program's update as one page of a stacked
 * widget: the start-up question, check, available updates, what's new, licence, file choice,
 * download, restart and proxy settings. Its buttons forward to the UpdateController member, which
 * is built with a reference to this dialog and steers it back through the show… methods and
 * showPage. showPage uses the UpdatePage value as the stack index, so the pages are created in
 * that order. Apart from its widgets, the dialog keeps no state of its own.
 */
#include "update/TUpdateAvailableDialog.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The window flags leave only a title bar with a close button, without minimise or maximise;
// together with setFixedSize the dialog cannot be resized.
TUpdateAvailableDialog::TUpdateAvailableDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_controller(*this)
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
    // After an update the program ends through its windows, so the main
    // window's own closing (the question about an unsaved project) runs
    // before the new program starts; when the user keeps the program open,
    // the new version starts next time.
    m_controller.webUpdate().setCloseHandler([] {
        QApplication::closeAllWindows();
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
    });
    connect(&m_controller, &UpdateController::updateAvailableChanged, this,
            &TUpdateAvailableDialog::updateAvailableChanged);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(m_pages);
    UpdateController* c = &m_controller;

    // 0: the start-up question. The choice sets both start-up boxes; nothing
    // is stored before "&Close".
    m_question = BuildQuestionPage(m_pages);
    // The radio buttons only mirror the choice into the start-up boxes of the check and proxy
    // pages; the controller hears of it on "&Close", where R1's state is passed on.
    connect(m_question.R1, &QRadioButton::clicked, this, [this] { showStartupBoxes(true); });
    connect(m_question.R2, &QRadioButton::clicked, this, [this] { showStartupBoxes(false); });
    connect(m_question.proxySettings, &QPushButton::clicked, c, &UpdateController::proxySettingsClicked);
    connect(m_question.close, &QPushButton::clicked, this,
            [this] { m_controller.questionClosed(m_question.R1->isChecked()); });

    // 1: check now.
    m_check = BuildCheckPage(m_pages);
    connect(m_check.AutoUpdateNoteCheckBox, &QCheckBox::clicked, c, &UpdateController::startupBoxClicked);
    connect(m_check.proxySettings, &QPushButton::clicked, c, &UpdateController::proxySettingsClicked);
    connect(m_check.checkNow, &QPushButton::clicked, c, &UpdateController::checkNow);
    connect(m_check.cancel, &QPushButton::clicked, this, &TUpdateAvailableDialog::closeDialog);

    // 2: updates are available.
    m_available = BuildAvailablePage(m_pages);
    connect(m_available.updateNow, &QPushButton::clicked, c, &UpdateController::updateNow);
    connect(m_available.cancel, &QPushButton::clicked, this, &TUpdateAvailableDialog::closeDialog);

    // 3 to 5, and 7: the pages the update procedure waits on.
    auto answers = [this, c](QPushButton* next, QPushButton* cancel) {
        connect(next, &QPushButton::clicked, c, [c] { c->answerStep(StepAnswer::Next); });
        connect(cancel, &QPushButton::clicked, c, [c] { c->answerStep(StepAnswer::Cancel); });
    };
    m_whatsNew = BuildWhatsNewPage(m_pages);
    answers(m_whatsNew.next, m_whatsNew.cancel);
    m_license = BuildLicensePage(m_pages);
    answers(m_license.next, m_license.cancel);
    m_files = BuildFilesPage(m_pages);
    answers(m_files.next, m_files.cancel);
    // Checking or unchecking a file updates the count and "&Next" immediately.
    connect(m_files.list, &QListWidget::itemChanged, this, &TUpdateAvailableDialog::recountFiles);

    // 6: the download.
    m_download = BuildDownloadPage(m_pages);
    connect(m_download.abort, &QPushButton::clicked, c, &UpdateController::abortUpdate);

    // 7: restart.
    m_restart = BuildRestartPage(m_pages);
    answers(m_restart.restart, m_restart.cancel);

    // 8: proxy settings.
    m_proxy = BuildProxyPage(m_pages);
    connect(m_proxy.AutoUpdateNoteCheckBox2, &QCheckBox::clicked, c, &UpdateController::startupBoxClicked);
    // The proxy fields go to the controller as typed, the port as text rather than a number.
    connect(m_proxy.accept, &QPushButton::clicked, this,
            [this] { m_controller.proxyAccepted(typedProxy()); });
    connect(m_proxy.cancel, &QPushButton::clicked, c, &UpdateController::proxyCancelled);
}

TUpdateAvailableDialog::~TUpdateAvailableDialog()
{
    // The controller stops the component when it goes; what it signals then
    // no longer reaches this dialog.
    m_controller.disconnect(this);
}

// The index of the visible page in the stack, which is the number of its UpdatePage.
int TUpdateAvailableDialog::currentPage() const
{
    return m_pages->currentIndex();
}

void TUpdateAvailableDialog::keyPressEvent(QKeyEvent* event)
{
    // Only Esc without modifiers is handled here; every other key, Shift+Esc included, goes to
    // QDialog as usual.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Esc is the key of the buttons that close or go back on their page.
    QPushButton* b = nullptr;
    switch (page()) {
    case UpdatePage::Check:
        b = m_check.cancel;
        break;
    case UpdatePage::Available:
        b = m_available.cancel;
        break;
    case UpdatePage::Download:
        b = m_download.abort;
        break;
    case UpdatePage::Proxy:
        b = m_proxy.cancel;
        break;
    // On the remaining pages Esc does nothing. Because the event is accepted and never reaches
    // QDialog, Esc never rejects the dialog by itself.
    default:
        break;
    }
    // A disabled button, such as Cancel while an update runs, is not clicked.
    if (b && b->isEnabled())
        b->click();
    event->accept();
}

void TUpdateAvailableDialog::reject()
{
    // Closing through the title bar ends here, so the controller learns of it before the dialog
    // closes.
    m_controller.dialogClosed();
    QDialog::reject();
}

// ------------------------------------------------------ what the dialog shows

void TUpdateAvailableDialog::execOn(UpdatePage page)
{
    // The page is chosen before exec so the dialog opens on it; exec then blocks until the dialog
    // is closed.
    showPage(page);
    exec();
}

void TUpdateAvailableDialog::closeDialog()
{
    // done() does not pass through reject(), so closing this way does not call the controller's
    // dialogClosed.
    if (isVisible())
        done(QDialog::Rejected);
}

void TUpdateAvailableDialog::showPage(UpdatePage page)
{
    m_pages->setCurrentIndex(int(page));
    // repaint paints at once instead of on a later pass of the event loop, so the new page appears
    // even if the caller keeps working before returning to it.
    m_pages->repaint();
}

void TUpdateAvailableDialog::showStatusLine(const QString& text)
{
    m_check.statusLine->setText(text);
    // Painted at once for the same reason, so each status text appears while the check is still
    // going on.
    m_check.statusLine->repaint();
}

void TUpdateAvailableDialog::showNotificationChoice(bool enabled)
{
    // setChecked does not emit clicked, so setting the choice here leaves the start-up boxes
    // unchanged.
    m_question.R1->setChecked(enabled);
    m_question.R2->setChecked(!enabled);
}

void TUpdateAvailableDialog::showStartupBoxes(bool checked)
{
    m_check.AutoUpdateNoteCheckBox->setChecked(checked);
    m_proxy.AutoUpdateNoteCheckBox2->setChecked(checked);
}

void TUpdateAvailableDialog::showProxy(const ProxySettings& proxy)
{
    m_proxy.UseProxy->setChecked(proxy.use);
    m_proxy.address->setText(proxy.address);
    // The port is shown as a plain number; a port of 0 appears as "0".
    m_proxy.port->setText(QString::number(proxy.port));
    m_proxy.user->setText(proxy.user);
    m_proxy.password->setText(proxy.password);
}

ProxyInput TUpdateAvailableDialog::typedProxy() const
{
    return ProxyInput{m_proxy.UseProxy->isChecked(), m_proxy.address->text(), m_proxy.port->text(),
                      m_proxy.user->text(), m_proxy.password->text()};
}

void TUpdateAvailableDialog::showProxyPortRefused()
{
    // Focus and selection let the user type over the refused port straight away.
    m_proxy.port->setFocus();
    m_proxy.port->selectAll();
}

void TUpdateAvailableDialog::showWhatsNew(const QString& text)
{
    m_whatsNew.text->setPlainText(text);
}

void TUpdateAvailableDialog::showLicense(const QString& text)
{
    // Each time a licence is shown, the accept box is cleared and "&Next" is disabled again.
    m_license.accept->setChecked(false);
    m_license.next->setEnabled(false);
    m_license.text->setPlainText(text);
}

void TUpdateAvailableDialog::showFiles(const QStringList& files)
{
    {
        // The blocker stops itemChanged from recounting once per added item; a single recount runs
        // after the block. Every file starts checked.
        const QSignalBlocker block(m_files.list);
        m_files.list->clear();
        for (const QString& f : files) {
            auto* item = new QListWidgetItem(f, m_files.list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    recountFiles();
}

QList<bool> TUpdateAvailableDialog::checkedFiles() const
{
    QList<bool> checked;
    // One entry per list row, in row order, true when that row is checked.
    for (int i = 0; i < m_files.list->count(); ++i)
        checked << (m_files.list->item(i)->checkState() == Qt::Checked);
    return checked;
}

// The count on the download page and "&Next" of the file page follow the
// checked entries.
void TUpdateAvailableDialog::recountFiles()
{
    const QList<bool> checked = checkedFiles();
    // For example, with 3 of 5 files checked the download page shows "3" and "&Next" is enabled;
    // with none checked, "&Next" stays disabled.
    const auto count = std::count(checked.begin(), checked.end(), true);
    m_download.fileCount->setText(QString::number(count));
    m_files.next->setEnabled(count > 0);
}

void TUpdateAvailableDialog::showProgress(const QString& activeFile, qint64 size, qint64 position)
{
    m_download.activeFile->setText(activeFile);
    // The bar counts in whole units; very large files count in kilobytes.
    const int shift = size > 0x7fffffff ? 10 : 0;
    m_download.progress->setMaximum(int(size >> shift));
    m_download.progress->setValue(int(position >> shift));
}

void TUpdateAvailableDialog::resetProgress()
{
    // Only the value is reset; the maximum stays until the next showProgress.
    m_download.progress->setValue(0);
}

void TUpdateAvailableDialog::showUpdateRunning(bool running)
{
    // While an update runs, both buttons are disabled, so Esc on this page does nothing either.
    m_available.updateNow->setEnabled(!running);
    m_available.cancel->setEnabled(!running);
}

void TUpdateAvailableDialog::showInstalledForAllUsers(const QString& text)
{
    // Once the note is shown, "Update now" stays disabled while Cancel keeps its state.
    m_available.note->setText(text);
    m_available.note->show();
    m_available.updateNow->setEnabled(false);
}
