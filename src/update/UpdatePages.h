#pragma once

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The pages of the "Automatic Update" dialog, one builder per page. Each
// builder adds its page to the page control (so pages must be built in the
// order of their numbers, 0 to 8) and gives back the controls the dialog
// works with. The controls carry the object names by which the dialog's Esc
// key and its tests find them; the builders connect nothing but what belongs
// to the page alone.

// 0: the start-up question.
struct QuestionPage
{
    QRadioButton* R1;
    QRadioButton* R2;
    QPushButton* proxySettings;
    QPushButton* close;
};
QuestionPage BuildQuestionPage(QStackedWidget* pages);

// 1: "Would you like to check for updates now?"
struct CheckPage
{
    QLabel* statusLine;
    QCheckBox* AutoUpdateNoteCheckBox;
    QPushButton* proxySettings;
    QPushButton* checkNow;
    QPushButton* cancel;
};
CheckPage BuildCheckPage(QStackedWidget* pages);

// 2: "Updates are available!"
struct AvailablePage
{
    QLabel* note; // hidden until the program cannot be updated by this user
    QPushButton* updateNow;
    QPushButton* cancel;
};
AvailablePage BuildAvailablePage(QStackedWidget* pages);

// 3: what's new, read-only.
struct WhatsNewPage
{
    QPlainTextEdit* text;
    QPushButton* next;
    QPushButton* cancel;
};
WhatsNewPage BuildWhatsNewPage(QStackedWidget* pages);

// 4: the licence; "&Next" is enabled exactly while the licence is accepted.
struct LicensePage
{
    QPlainTextEdit* text;
    QCheckBox* accept;
    QPushButton* next;
    QPushButton* cancel;
};
LicensePage BuildLicensePage(QStackedWidget* pages);

// 5: the files to update, a check list.
struct FilesPage
{
    QListWidget* list;
    QPushButton* next;
    QPushButton* cancel;
};
FilesPage BuildFilesPage(QStackedWidget* pages);

// 6: the download.
struct DownloadPage
{
    QLabel* activeFile;
    QProgressBar* progress;
    QLabel* fileCount;
    QPushButton* abort;
};
DownloadPage BuildDownloadPage(QStackedWidget* pages);

// 7: "Download completed."
struct RestartPage
{
    QPushButton* restart;
    QPushButton* cancel;
};
RestartPage BuildRestartPage(QStackedWidget* pages);

// 8: the proxy settings; the fields take at most as many characters as are
// stored, and the password shows in clear.
struct ProxyPage
{
    QCheckBox* UseProxy;
    QLineEdit* address;
    QLineEdit* port;
    QLineEdit* user;
    QLineEdit* password;
    QCheckBox* AutoUpdateNoteCheckBox2;
    QPushButton* accept;
    QPushButton* cancel;
};
ProxyPage BuildProxyPage(QStackedWidget* pages);
