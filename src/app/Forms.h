#pragma once

class TForm1;
class TAboutBox;
class TWelc;
class TGuideIt;

// The forms of the program. Each is created once at start-up, in the order of
// the members, lives until the program ends and is reached through here.
struct Forms
{
    TForm1* Form1 = nullptr;       // the main window
    TAboutBox* AboutBox = nullptr; // its creation installs the program-wide exception handler
    // The analysis form TFANFORM is created here.
    TWelc* Welc = nullptr;
    // The program properties TMULTIP are created here.
    TGuideIt* GuideIt = nullptr;
    // The e-mail form TEMAILREPORT and the update dialog TUpdateAvailableDialog
    // are created here, in that order.
};

Forms& forms();

// Creates every form in order; the first becomes the main window.
void CreateForms();

// Destroys the forms, last created first.
void DestroyForms();
