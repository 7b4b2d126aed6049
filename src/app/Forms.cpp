#include "Forms.h"

#include "TAboutBox.h"
#include "TForm1.h"
#include "TGuideIt.h"
#include "TWelc.h"

Forms& forms()
{
    static Forms instance;
    return instance;
}

void CreateForms()
{
    Forms& f = forms();
    f.Form1 = new TForm1;
    // The small forms are windows of their own, owned by the main window so
    // that they open centred over it.
    f.AboutBox = new TAboutBox(f.Form1);
    f.Welc = new TWelc(f.Form1);
    f.GuideIt = new TGuideIt(f.Form1);
}

void DestroyForms()
{
    Forms& f = forms();
    delete f.Form1; // owns the other forms
    f = Forms{};
}
