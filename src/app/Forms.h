#pragma once

class TForm1;
class TAboutBox;
class TFANFORM;
class TWelc;
class TMULTIP;
class TGuideIt;
class TUpdateAvailableDialog;
class ProjectCommands;

// The forms of the program. Each is created once at start-up, in the order of
// the members, lives until the program ends and is reached through here.
struct Forms
{
    TForm1* Form1 = nullptr;       // the main window
    TAboutBox* AboutBox = nullptr; // its creation installs the program-wide exception handler
    TFANFORM* FANFORM = nullptr;   // the analysis wizard
    TWelc* Welc = nullptr;
    TMULTIP* MULTIP = nullptr; // the program properties
    TGuideIt* GuideIt = nullptr;
    // The e-mail form TEMAILREPORT comes with the report, before the update dialog.
    TUpdateAvailableDialog* UpdateAvailableDialog = nullptr;

    // The project commands of the main window, over the forms above.
    ProjectCommands* Projects = nullptr;
};

Forms& forms();

// Creates every form in order, the first becoming the main window, and
// connects the main window's menus, toolbar and show handler to them.
void CreateForms();

// Destroys the forms, last created first.
void DestroyForms();
