#pragma once

#include "common/TReg.h"

#include <QMainWindow>

#include <functional>

class AnalysisTexts;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class SvgPicture;
class TLink;

// The main window: menu bar, the "Energy Estimator" toolbar, the status line,
// the links to the maker's home page and to the product literature, and the
// timer that brings up the welcome screen once the window is on screen.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    // What the main window runs of the other forms and subsystems. The shell
    // sets each of them; one that is not set does nothing.
    struct Commands
    {
        std::function<void()> NewProject;                  // welcome choice 1
        std::function<void()> OpenProject;                 // welcome choice 2
        std::function<void()> Properties;                  // welcome choice 3
        std::function<void(const QString&)> ReopenProject; // the project named on the command line
        std::function<void()> LoadProperties;              // show handler: the program properties
        std::function<void()> InitAutoUpdate;              // show handler: the update dialog's settings
        std::function<bool()> CheckForUpdateAuto;          // show handler: the silent check at start
        std::function<void()> RebuildRecentEntries;        // show handler: "Report 1" to "Report 4"
        std::function<void()> ShowWelcome;                 // the welcome screen, modally; sets WelcomeChoice
        std::function<void()> ShowAbout;                   // Help, "About": the about box, modally
        std::function<bool()> CanClose;                    // asked before the window closes
    };

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Commands& commands() { return m_commands; }

    // The analysis form's texts, for the project name of the status line.
    void setAnalysisTexts(const AnalysisTexts* texts) { m_analysisTexts = texts; }

    // Refreshes "Active"/"Not Active" and the project name in the status line.
    void UpdateStatusLine();

    // Opens the help window at a topic ("HLP_CONTENTS", "Program_Setup", "STEP1" ...).
    void GetHelp(const QString& topic);

    // The title bar: the program title, followed by ": " and the file name
    // (without folder) while a project file is open.
    void ShowTitle(const QString& projectFile = QString());

    // Opens a brochure from the program's folder, or says that it is missing.
    void OpenDocument(const QString& fileName);

    // Places where the other subsystems add their menu entries, in the order
    // of the File and Help menus.
    void insertProjectActions(const QList<QAction*>& actions); // File: new, open, save as, save
    void insertPropertiesAction(QAction* action);              // File: "Properties"
    void insertRecentActions(const QList<QAction*>& actions);  // File: "Report 1" to "Report 4"
    void insertUpdateAction(QAction* action);                  // Help: "Check for update..."
    void addToolbarAction(QAction* action);                    // "Energy Estimator" toolbar

    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* toolsMenu() const { return m_toolsMenu; }
    QMenu* literatureMenu() const { return m_literatureMenu; }
    QMenu* helpMenu() const { return m_helpMenu; }
    QMenu* literaturePopup() const { return m_literaturePopup; }
    QToolBar* energyEstimatorToolbar() const { return m_toolbar; }

    // The update indicator STATUSPANEL4; clicking it emits updateIndicatorClicked().
    TLink* updateIndicator() const { return STATUSPANEL4; }
    QTimer* timer() const { return Timer1; }

Q_SIGNALS:
    // The show handler has run; the window is on screen.
    void shown();
    void updateIndicatorClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void buildMenus();
    void buildClientArea();
    void buildStatusBar();
    void centreOnScreen();

    Commands m_commands;
    TReg REGIST;
    const AnalysisTexts* m_analysisTexts = nullptr;
    bool m_showHandled = false;

    QTimer* Timer1 = nullptr;
    SvgPicture* Image1 = nullptr;
    QLabel* StatusPanel3 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    TLink* STATUSPANEL4 = nullptr;
    TLink* URL = nullptr;
    TLink* OvcURL1 = nullptr;
    TLink* DocumentLink = nullptr;
    TLink* Calculator = nullptr;

    QMenu* m_fileMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_literatureMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_literaturePopup = nullptr;
    QToolBar* m_toolbar = nullptr;
    // Separators that open the sections of the File and Help menus.
    QAction* m_propertiesSection = nullptr;
    QAction* m_recentSection = nullptr;
    QAction* m_exitSection = nullptr;
    QAction* m_aboutSection = nullptr;
};
