#include "app/Forms.h"

#include "analysis/TFANFORM.h"
#include "app/MainWindowWiring.h"
#include "app/TAboutBox.h"
#include "app/TForm1.h"
#include "app/TGuideIt.h"
#include "app/TWelc.h"
#include "properties/TMULTIP.h"
#include "update/TUpdateAvailableDialog.h"

Forms& forms()
{
    static Forms instance;
    return instance;
}

void CreateForms()
{
    Forms& f = forms();
    f.Form1 = new TForm1;
    // The other forms are windows of their own, owned by the main window so
    // that they open centred over it.
    f.AboutBox = new TAboutBox(f.Form1);
    f.FANFORM = new TFANFORM(f.Form1);
    f.Welc = new TWelc(f.Form1);
    f.MULTIP = new TMULTIP(f.Form1);
    f.GuideIt = new TGuideIt(f.Form1);
    f.UpdateAvailableDialog = new TUpdateAvailableDialog(f.Form1);
    WireMainWindow(f);
}

void DestroyForms()
{
    Forms& f = forms();
    delete f.Form1; // owns the other forms and the project commands
    f = Forms{};
}
