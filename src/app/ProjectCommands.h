#pragma once

#include "model/ProjectFile.h"

#include <QString>
#include <QStringList>

class AnalysisTexts;

// What the project commands need from the main window and its forms. The
// main window implements it over its widgets; tests implement it with a
// recording fake.
class ProjectCommandsHost
{
public:
    virtual ~ProjectCommandsHost();

    virtual void setMainWindowTitle(const QString& title) = 0;
    // Shows the guide modally; it sets GuideAccepted.
    virtual void showGuide() = 0;
    // Shows the analysis form modally.
    virtual void showAnalysisForm() = 0;
    virtual void updateStatusLine() = 0;
    // The recent-project menu entries HIS1..HIS4; an empty caption hides one.
    virtual void showRecentEntries(const QStringList& captions) = 0;
    // A project file was read: the program properties form shows its units
    // and currency (kW or HP, and the dollar).
    virtual void applyUnitsToProperties() = 0;
};

// The project commands of the main window: new, open, save, save as, active
// project, the recent entries and the question before closing. The logic is
// kept free of widgets; messages and dialogs go through the desktop services.
class ProjectCommands
{
public:
    ProjectCommands(ProjectCommandsHost& host, AnalysisTexts& analysis);

    void NewProjectClick();
    void OpenfilebuttonClick();
    // True when the estimation was written.
    bool SavefilebuttonClick();
    bool SaveAsLargeButton1Click();
    void ActiveLargeButton1Click();
    // The recent entries 1..4: reopens the file, then refreshes the status line.
    void HISClick(int entry);
    void ReopenProjectFile(const QString& fileName);
    // True when the main window may close.
    bool FormCloseQuery();

    void AddRecentFile(const QString& fileName);
    void RefreshRecentMenu();

    static QString mainTitle();

private:
    enum class SaveOutcome
    {
        Saved,
        Cancelled, // no active project, dialog cancelled, replacing refused
        Failed,    // the file could not be written (already reported)
    };
    SaveOutcome save();
    SaveOutcome saveAs();

    // The question before a command closes the open project: on Yes the
    // project is saved. False when the command must stop (Cancel, or Yes and
    // the project was not saved); the project is still active either way.
    bool mayCloseActiveProject();
    // The question, then the open project is closed. False when the command
    // must stop; nothing has changed then.
    bool closeActiveProject();
    // Reads a project file, first in `firstPass` when that is the check,
    // then loading, and applies it. False when it was not read (already
    // reported); nothing has changed then.
    bool readProject(const QString& fileName, ReadMode firstPass);
    // After a successful load: parameter values, customer fields, units and
    // currency, settings.
    void applySuccessfulRead(const ProjectFileContents& contents);
    // Makes a read file the current project and shows it as its kind asks.
    void activateLoadedProject(const QString& fileName);
    bool writeTo(const QString& fileName);
    QStringList customerTexts() const;

    ProjectCommandsHost& m_host;
    AnalysisTexts& m_analysis;
};
