/*
 * Builds the nine pages of the update dialog as widgets. Each Build function calls addPage, which
 * makes a page widget with fixed margins and an optional bold 13-point title and appends it to the
 * QStackedWidget, so a page's index is the number of pages built before it. The function then
 * fills the page's QVBoxLayout with labels and controls from the small helpers below and ends with
 * a right-aligned button row from addButtons. Every widget is created with the page as its parent,
 * so the stack owns them all, and the returned struct only holds pointers to the controls the
 * dialog works with.
 */
#include "update/UpdatePages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Shared by the check box on the check page and the one on the proxy page, so both carry identical
// wording.
const QString StartupBoxText = QStringLiteral("Check for updates on startup of this program (recommended).");

// Every label wraps its words so long sentences fit the page width; bold is set on a copy of the
// label's own font, which keeps that font's family and size.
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

// autoDefault is off, so a button does not become the dialog's default button merely by taking
// focus; the minimum width of 110 keeps short captions such as Close and Next at least as wide as
// the others in a row.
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
    // The stretch before the buttons pushes them to the right-hand edge.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    // With fill, a stretch goes above the row and pushes it to the bottom of the page; pages whose
    // memo or list is added with stretch factor 1 pass false, since that widget already takes the
    // spare height.
    if (fill)
        page->addStretch(1);
    page->addLayout(row);
}

// A new page at the end of the page control, with its title when it has one.
QVBoxLayout* addPage(QStackedWidget* pages, const QString& title, QWidget*& page)
{
    // page is an out-parameter so the builder can parent its own controls to the same widget this
    // layout belongs to.
    page = new QWidget(pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 18, 24, 14);
    // An empty title adds no heading at all, as on the check page and the proxy page.
    if (!title.isEmpty()) {
        QLabel* heading = textLabel(title, page, true);
        QFont f = heading->font();
        f.setPointSize(13);
        heading->setFont(f);
        layout->addWidget(heading);
    }
    // QStackedWidget::addWidget appends, so this page's index is the count of pages added before
    // it.
    pages->addWidget(page);
    return layout;
}

// Read-only, with a vertical scroll bar that is always shown, so the text area keeps the same
// width whether or not the text overflows.
QPlainTextEdit* memo(const char* name, QWidget* page)
{
    auto* text = new QPlainTextEdit(page);
    text->setObjectName(QLatin1String(name));
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return text;
}

} // namespace

QuestionPage BuildQuestionPage(QStackedWidget* pages)
{
    QWidget* page = nullptr;
    QVBoxLayout* l = addPage(pages, QStringLiteral("Automatic Update Notification"), page);
    // Value-initialised, so any pointer the builder does not set stays null.
    QuestionPage p{};
    l->addWidget(textLabel(QStringLiteral("This software has a built-in automatic update function that can "
                                          "automatically notify you when a new update becomes available for "
                                          "download."),
                           page));
    p.R1 = new QRadioButton(
        QStringLiteral("Yes, I would like to enable the automatic update notification (recommended)."), page);
    p.R1->setObjectName(QStringLiteral("R1"));
    p.R2 = new QRadioButton(
        QStringLiteral("No, I would like to check for updates manually. (See info below)"), page);
    p.R2->setObjectName(QStringLiteral("R2"));
    // The manual choice starts selected, so R2 is the selection found on this page unless R1 is
    // picked.
    p.R2->setChecked(true);
    l->addWidget(p.R1);
    l->addWidget(p.R2);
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
    // A proxy button exists on two pages, so it carries the suffix 0 here and 1 on the check page,
    // keeping each object name unique.
    p.proxySettings = button(QStringLiteral("&Proxy Settings"), "ProxySettingsBtn0", page);
    p.close = button(QStringLiteral("&Close"), "CloseBtn", page);
    addButtons(l, {p.proxySettings, p.close});
    return p;
}

CheckPage BuildCheckPage(QStackedWidget* pages)
{
    QWidget* page = nullptr;
    QVBoxLayout* l = addPage(pages, QString(), page);
    CheckPage p{};
    l->addWidget(textLabel(QStringLiteral("Would you like to check for updates now?"), page, true));
    // Only this label is returned, so it is the one text on the page that can be reached
    // afterwards.
    p.statusLine = textLabel(QStringLiteral("Updates might be available for this software."), page);
    p.statusLine->setObjectName(QStringLiteral("StatusLine"));
    l->addWidget(p.statusLine);
    p.AutoUpdateNoteCheckBox = new QCheckBox(StartupBoxText, page);
    p.AutoUpdateNoteCheckBox->setObjectName(QStringLiteral("AutoUpdateNoteCheckBox"));
    l->addSpacing(12);
    l->addWidget(p.AutoUpdateNoteCheckBox);
    p.proxySettings = button(QStringLiteral("&Proxy Settings"), "ProxySettingsBtn1", page);
    p.checkNow = button(QStringLiteral("&Check Now"), "CheckNowBtn", page);
    p.cancel = button(QStringLiteral("&Cancel"), "CheckCancelBtn", page);
    addButtons(l, {p.proxySettings, p.checkNow, p.cancel});
    return p;
}

AvailablePage BuildAvailablePage(QStackedWidget* pages)
{
    QWidget* page = nullptr;
    QVBoxLayout* l = addPage(pages, QStringLiteral("Updates are available!"), page);
    AvailablePage p{};
    l->addWidget(textLabel(QStringLiteral("Click 'Update Now' button to start the update process"), page));
    l->addWidget(textLabel(QStringLiteral("The update process will display the following steps:"), page));
    const QStringList steps{QStringLiteral("What's new in this update"), QStringLiteral("License Agreement"),
                            QStringLiteral("Files available for update"), QStringLiteral("Download files"),
                            QStringLiteral("Finalize Update")};
    // Steps are numbered from 1: i = 0 gives "1: What's new in this update" and i = 4 gives "5:
    // Finalize Update"; the indent of 20 sets them off from the text above.
    for (int i = 0; i < steps.size(); ++i) {
        QLabel* step = textLabel(QString::number(i + 1) + QStringLiteral(": ") + steps[i], page);
        step->setIndent(20);
        l->addWidget(step);
    }
    // Starts empty and hidden, so it takes no room in the layout until shown; the style sheet
    // makes its text dark red and bold.
    p.note = textLabel(QString(), page);
    p.note->setObjectName(QStringLiteral("InstalledForAllUsersLabel"));
    p.note->setWordWrap(true);
    p.note->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    p.note->hide();
    l->addWidget(p.note);
    p.updateNow = button(QStringLiteral("&Update Now"), "UpdateNowBtn", page);
    p.cancel = button(QStringLiteral("&Cancel"), "AvailableCancelBtn", page);
    addButtons(l, {p.updateNow, p.cancel});
    return p;
}

WhatsNewPage BuildWhatsNewPage(QStackedWidget* pages)
{
    QWidget* page = nullptr;
    QVBoxLayout* l = addPage(pages, QStringLiteral("What's new in this update"), page);
    WhatsNewPage p{};
    p.text = memo("WhatsNewMemo", page);
    // Stretch factor 1 gives the memo all spare height, which is why the buttons are added without
    // fill.
    l->addWidget(p.text, 1);
    p.next = button(QStringLiteral("&Next"), "WhatsNewNextBtn", page);
    p.cancel = button(QStringLiteral("&Cancel"), "WhatsNewCancelBtn", page);
    addButtons(l, {p.next, p.cancel}, false);
    return p;
}

LicensePage BuildLicensePage(QStackedWidget* pages)
{
    QWidget* page = nullptr;
    QVBoxLayout* l = addPage(pages, QStringLiteral("License Agreement"), page);
    LicensePage p{};
    p.text = memo("LicenseMemo", page);
    l->addWidget(p.text, 1);
    p.accept = new QCheckBox(QStringLiteral("I accept the terms of the license agreement"), page);
    p.accept->setObjectName(QStringLiteral("AcceptLicenseCheckBox"));
    l->addWidget(p.accept);
    p.next = button(QStringLiteral("&Next"), "LicenseNextBtn", page);
    p.cancel = button(QStringLiteral("&Cancel"), "LicenseCancelBtn", page);
    addButtons(l, {p.next, p.cancel}, false);
    // Next starts disabled and from then on follows the check box through toggled; a new check box
    // is unchecked, which matches that disabled start.
    p.next->setEnabled(false);
    QObject::connect(p.accept, &QCheckBox::toggled, p.next, &QPushButton::setEnabled);
    return p;
}

FilesPage BuildFilesPage(QStackedWidget* pages)
{
    QWidget* page = nullptr;
    QVBoxLayout* l = addPage(pages, QStringLiteral("Files available for update"), page);
    FilesPage p{};
    l->addWidget(
        textLabel(QStringLiteral("Select files to update then press Next to start update process"), page));
    p.list = new QListWidget(page);
    p.list->setObjectName(QStringLiteral("FileList"));
    // The list takes the spare height, as the memos do on the text pages.
    l->addWidget(p.list, 1);
    p.next = button(QStringLiteral("&Next"), "FilesNextBtn", page);
    p.cancel = button(QStringLiteral("&Cancel"), "FilesCancelBtn", page);
    addButtons(l, {p.next, p.cancel}, false);
    return p;
}

DownloadPage BuildDownloadPage(QStackedWidget* pages)
{
    QWidget* page = nullptr;
    QVBoxLayout* l = addPage(pages, QStringLiteral("Downloading files from update server..."), page);
    DownloadPage p{};
    auto* activeRow = new QHBoxLayout;
    activeRow->addWidget(new QLabel(QStringLiteral("Active file: "), page));
    p.activeFile = new QLabel(page);
    p.activeFile->setObjectName(QStringLiteral("ActiveFile"));
    activeRow->addWidget(p.activeFile, 1);
    l->addLayout(activeRow);
    p.progress = new QProgressBar(page);
    p.progress->setObjectName(QStringLiteral("ProgressBar"));
    // The bar runs from 0 to 100, so the value it is given is a percentage, not a byte count.
    p.progress->setRange(0, 100);
    p.progress->setValue(0);
    l->addWidget(p.progress);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Number of files: "), page));
    // Shows "0" before any file is counted.
    p.fileCount = new QLabel(QStringLiteral("0"), page);
    p.fileCount->setObjectName(QStringLiteral("FileCount"));
    countRow->addWidget(p.fileCount, 1);
    l->addLayout(countRow);
    l->addWidget(textLabel(
        QStringLiteral("The automatic update will abort if the connection is lost for more than 20 sec."),
        page));
    p.abort = button(QStringLiteral("&Abort Update"), "AbortBtn", page);
    addButtons(l, {p.abort});
    return p;
}

RestartPage BuildRestartPage(QStackedWidget* pages)
{
    QWidget* page = nullptr;
    QVBoxLayout* l = addPage(pages, QStringLiteral("Download completed."), page);
    RestartPage p{};
    l->addWidget(textLabel(
        QStringLiteral("Click the 'Restart Now' button to install the update and restart your program."),
        page));
    p.restart = button(QStringLiteral("&Restart Now"), "RestartBtn", page);
    p.cancel = button(QStringLiteral("&Cancel"), "RestartCancelBtn", page);
    addButtons(l, {p.restart, p.cancel});
    return p;
}

ProxyPage BuildProxyPage(QStackedWidget* pages)
{
    QWidget* page = nullptr;
    QVBoxLayout* l = addPage(pages, QString(), page);
    ProxyPage p{};
    p.UseProxy = new QCheckBox(QStringLiteral("Use Proxy Server"), page);
    p.UseProxy->setObjectName(QStringLiteral("UseProxy"));
    l->addWidget(p.UseProxy);
    auto* form = new QFormLayout;
    // Every line edit is built the same way: the maximum length caps what can be typed, and the
    // width follows it, 380 pixels for lengths above 5 and 80 otherwise.
    auto edit = [page](const char* name, int maxLength) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        e->setMaximumWidth(maxLength > 5 ? 380 : 80);
        return e;
    };
    p.address = edit("ProxyAddress", 60);
    // Five characters hold any port up to 65535 and give the narrow 80-pixel box; this only limits
    // typing, the number itself is not checked here.
    p.port = edit("ProxyPort", 5);
    p.user = edit("ProxyUserName", 60);
    p.password = edit("ProxyPassword", 60);
    form->addRow(QStringLiteral("Address:"), p.address);
    form->addRow(QStringLiteral("Port:"), p.port);
    form->addRow(QStringLiteral("User name:"), p.user);
    form->addRow(QStringLiteral("Password:"), p.password);
    l->addLayout(form);
    // A second check box with the same text as the one on the check page, under its own object
    // name.
    p.AutoUpdateNoteCheckBox2 = new QCheckBox(StartupBoxText, page);
    p.AutoUpdateNoteCheckBox2->setObjectName(QStringLiteral("AutoUpdateNoteCheckBox2"));
    l->addSpacing(12);
    l->addWidget(p.AutoUpdateNoteCheckBox2);
    p.accept = button(QStringLiteral("&Accept"), "ProxyAcceptBtn", page);
    p.cancel = button(QStringLiteral("&Cancel"), "ProxyCancelBtn", page);
    addButtons(l, {p.accept, p.cancel});
    return p;
}
