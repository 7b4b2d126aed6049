#pragma once

#include <QStringList>

#include <memory>

class MainWindowProjectHost;
class ProjectCommands;
class TAboutBox;
class TFANFORM;
class TForm1;
class TGuideIt;
class TLOADING;
class TMULTIP;
class TUpdateAvailableDialog;
class TWelc;
class UpdateDialogLink;

// The graphical program put together: the shell owns every form (the main
// window TForm1, the about box TAboutBox, the analysis form TFANFORM, the
// welcome screen TWelc, the program properties TMULTIP, the guide TGuideIt
// and the update dialog TUpdateAvailableDialog), the project commands and the
// adapters through which the forms reach each other. The forms live from
// start() until the shell is destroyed; nothing else creates or destroys them.
//
// The program itself and the tests that drive its windows start it the same
// way: start(), then showMainWindow().
class Shell
{
public:
    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Everything up to the main window ready to be shown, in this order: the
    // program's name and version, every window kept on its screen, the
    // process-wide state, the splash and the project file named by
    // `arguments` (the command-line arguments without the program name), the
    // forms in their order of creation with the exception handler installed
    // right after the about box, the connections between the forms; then the
    // splash goes.
    void start(const QStringList& arguments);

    // Shows the main window. Its show handler does the rest of the start:
    // the shell's settings, the program properties, the update check with its
    // question on the very first start, the command-line project and, when
    // due, the welcome screen once the window is on screen.
    void showMainWindow();

    TForm1* mainWindow() const { return m_mainWindow; }
    TAboutBox* aboutBox() const { return m_aboutBox; }
    TFANFORM* analysisForm() const { return m_analysis; }
    TWelc* welcomeScreen() const { return m_welcome; }
    TMULTIP* properties() const { return m_properties; }
    TGuideIt* guide() const { return m_guide; }
    TUpdateAvailableDialog* updateDialog() const { return m_updateDialog; }
    ProjectCommands* projects() const { return m_projects.get(); }

private:
    // The steps of start().
    void nameTheProgram();
    void showSplash();
    void createForms();
    void connectForms();
    void closeSplash();

    // The parts of connectForms().
    void connectProjectCommands();
    void connectProperties();
    void connectRecentEntries();
    void connectUpdateDialog();
    void connectAnalysisForm();
    void connectMainWindowCommands();

    // "Properties" of the File menu and the welcome screen's "&Program Setup".
    void runProperties();

    std::unique_ptr<TLOADING> m_splash;

    // Children of the main window, destroyed with it.
    TForm1* m_mainWindow = nullptr;
    TAboutBox* m_aboutBox = nullptr;
    TFANFORM* m_analysis = nullptr;
    TWelc* m_welcome = nullptr;
    TMULTIP* m_properties = nullptr;
    TGuideIt* m_guide = nullptr;
    TUpdateAvailableDialog* m_updateDialog = nullptr;

    std::unique_ptr<MainWindowProjectHost> m_projectHost;
    std::unique_ptr<ProjectCommands> m_projects;
    std::unique_ptr<UpdateDialogLink> m_updateLink;
};
