/*
 * Carries out the project commands: New, Open, reopen from the recent list, Save, Save As, show
 * the active project, and the close query. State lives in globalState() and in parameterTable(),
 * and every window-side effect goes through the host. A command that closes or replaces the
 * project first passes mayCloseActiveProject, which may save. Reading runs in passes so that only
 * a successful load is applied. Saving writes the Current parameters together with the customer
 * fields of the analysis form.
 */
#include "app/ProjectCommands.h"

#include "analysis/AnalysisTexts.h"
#include "common/DesktopServices.h"
#include "common/GlobalState.h"
#include "common/ProgramTitle.h"
#include "common/TReg.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"

#include <QFileInfo>

namespace {

// Kept without the point and compared case-insensitively in saveAs.
const QString Extension = QStringLiteral("KSVProj");

QString noProjectText()
{
    return QStringLiteral("There is currently no active project. Start a new project by clicking on the "
                          "\"New Project\" button.");
}

// The extension of a file name: from the last point of the name part, point
// included; empty when the name part has no point.
QString extensionOf(const QString& path)
{
    // Both separators count, e.g. "C:\a.b\proj" gives an empty result because its last point comes
    // before the last backslash, while "x.tar.gz" gives ".gz".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

QString fileNamePart(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

ProjectCommandsHost::~ProjectCommandsHost() = default;

ProjectCommands::ProjectCommands(ProjectCommandsHost& host, AnalysisTexts& analysis)
    : m_host(host), m_analysis(analysis)
{
}

QString ProjectCommands::mainTitle()
{
    return MainTitle;
}

QStringList ProjectCommands::customerTexts() const
{
    QStringList texts;
    for (const QString& name : CustomerFieldNames())
        texts << m_analysis.text(name);
    return texts;
}

bool ProjectCommands::mayCloseActiveProject()
{
    GlobalState& g = globalState();
    // No question is asked when nothing is open or nothing changed. Answering No discards the
    // changes and lets the command go on.
    if (!g.ProjectActive || !g.ProjectModified)
        return true;
    const MessageButton answer =
        services().message(MessageKind::Information, QStringLiteral("Save active project?"),
                           MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    if (answer == MessageButton::Cancel)
        return false;
    // The user asked for the changes to be kept: unless they are now in a
    // file (the save failed, its dialog was cancelled or replacing a file was
    // refused), the command stops and the project stays open as it was.
    if (answer == MessageButton::Yes && save() != SaveOutcome::Saved)
        return false;
    return true;
}

bool ProjectCommands::closeActiveProject()
{
    if (!mayCloseActiveProject())
        return false;
    // Only the flag is cleared here. The file name and the parameters stay until the next command
    // replaces them.
    globalState().ProjectActive = false;
    return true;
}

void ProjectCommands::NewProjectClick()
{
    if (!closeActiveProject())
        return;
    GlobalState& g = globalState();
    // The title is reset before the guide runs, so a declined guide leaves the bare title and no
    // active project.
    m_host.setMainWindowTitle(mainTitle());
    g.ProjectFileName.clear();
    g.AnalysisKind = 1;
    m_host.showGuide();
    // Only an accepted guide makes a new, unnamed FAN project active.
    if (g.GuideAccepted) {
        g.ApplicationName = QStringLiteral("FAN");
        g.ProjectActive = true;
        g.ProjectFileName.clear();
        m_host.setMainWindowTitle(mainTitle());
        m_host.showAnalysisForm();
    }
    m_host.updateStatusLine();
}

void ProjectCommands::OpenfilebuttonClick()
{
    // The open project is closed only when another one takes its place: a
    // cancelled dialog or a file that cannot be read leaves it open as it was.
    if (!mayCloseActiveProject())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Open Kestrova Energy Saving Estimator File");
    request.filter = QStringLiteral("Energy Files (*.KSVProj)|*.KSVProj|");
    // The dialog opens where the last project was opened or saved.
    const QString last = globalState().RecentFiles[0];
    // An entry starting with "*" is not used as the starting folder, just as the recent menu skips
    // it.
    if (!last.isEmpty() && !last.startsWith(QLatin1Char('*')))
        request.directory = QFileInfo(last).absolutePath();
    const QString fileName = services().openFileName(request);
    // Open runs the check pass first, and the file enters the recent list only after it has
    // loaded.
    if (!fileName.isEmpty() && readProject(fileName, ReadMode::CheckOnly)) {
        activateLoadedProject(fileName);
        AddRecentFile(fileName);
    }
    m_host.updateStatusLine();
}

void ProjectCommands::ReopenProjectFile(const QString& fileName)
{
    // As Open: the open project stays unless the file is read.
    if (!mayCloseActiveProject())
        return;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        services().message(MessageKind::Error, QStringLiteral("File does not exist!"), MessageButton::Ok);
        return;
    }
    // Reopen skips the check pass and goes straight to loading. It leaves the recent list in its
    // order.
    if (!readProject(fileName, ReadMode::LoadValues))
        return;
    activateLoadedProject(fileName);
}

void ProjectCommands::HISClick(int entry)
{
    if (entry < 1 || entry > 4)
        return;
    // Entries 1 to 4 map to RecentFiles[0] to [3]. An empty entry ends in the file-does-not-exist
    // message.
    ReopenProjectFile(globalState().RecentFiles[std::size_t(entry - 1)]);
    // The status line shows the reopened project, not the one before.
    m_host.updateStatusLine();
}

bool ProjectCommands::readProject(const QString& fileName, ReadMode firstPass)
{
    MessageBoxProblemHandler problems;
    // The check pass reports the bad lines before anything is loaded; only
    // a load that succeeds is applied, so a failed or cancelled read leaves
    // the parameters, the customer fields, the units and the settings alone.
    if (firstPass == ReadMode::CheckOnly &&
        !ReadProjectFile(fileName, parameterTable().Defaults, ReadMode::CheckOnly, problems).succeeded())
        return false;
    // Both passes share one problem handler. The check pass reads into the Defaults table, the
    // load into Current.
    const ProjectFileContents contents =
        ReadProjectFile(fileName, parameterTable().Current, ReadMode::LoadValues, problems);
    if (!contents.succeeded())
        return false;
    applySuccessfulRead(contents);
    return true;
}

void ProjectCommands::applySuccessfulRead(const ProjectFileContents& contents)
{
    GlobalState& g = globalState();
    ApplyProjectFileContents(contents, parameterTable().Current);
    const QStringList fields = CustomerFieldNames();
    // InfoLines is indexed like CustomerFieldNames, so field i gets line i.
    for (int i = 0; i < fields.size(); ++i)
        m_analysis.setText(fields.at(i), g.InfoLines[std::size_t(i)]);
    m_host.applyUnitsToProperties();
    // The loaded units and currency also become the program's stored settings, PROGRAM/PS, CS and
    // CC, taken from PowerInKW, CurrencyMode and CustomCurrency.
    TReg reg(TReg::programKey());
    reg.WriteBool(QStringLiteral("PROGRAM"), QStringLiteral("PS"), g.PowerInKW);
    reg.WriteInteger(QStringLiteral("PROGRAM"), QStringLiteral("CS"), g.CurrencyMode);
    reg.WriteString(QStringLiteral("PROGRAM"), QStringLiteral("CC"), g.CustomCurrency);
}

void ProjectCommands::activateLoadedProject(const QString& fileName)
{
    GlobalState& g = globalState();
    g.ProjectFileName = fileName;
    g.ProjectModified = false;
    g.ProjectActive = true;
    m_host.setMainWindowTitle(mainTitle() + QStringLiteral(": ") + fileNamePart(fileName));
    // Kind 1 opens the fan analysis and kind 2 the vacuum analysis, both in the same form.
    switch (g.LoadedApplicationKind) {
    case 1:
        g.AnalysisKind = 1;
        g.ApplicationName = QStringLiteral("FAN");
        m_host.showAnalysisForm();
        break;
    case 2:
        g.AnalysisKind = 2;
        g.ApplicationName = QStringLiteral("VACUUM");
        m_host.showAnalysisForm();
        break;
    default:
        break; // active, but no form for this kind of application
    }
}

bool ProjectCommands::writeTo(const QString& fileName)
{
    const ProjectWriteResult result = WriteProjectFile(parameterTable().Current, fileName, customerTexts());
    // The result goes to ReportProjectWrite before success is returned.
    ReportProjectWrite(result);
    return result.written();
}

bool ProjectCommands::SavefilebuttonClick()
{
    return save() == SaveOutcome::Saved;
}

bool ProjectCommands::SaveAsLargeButton1Click()
{
    return saveAs() == SaveOutcome::Saved;
}

ProjectCommands::SaveOutcome ProjectCommands::save()
{
    GlobalState& g = globalState();
    if (!g.ProjectActive) {
        services().message(MessageKind::Information, noProjectText(), MessageButton::Ok);
        return SaveOutcome::Cancelled;
    }
    // A project without a file name, such as one made by New, goes to Save As.
    if (g.ProjectFileName.isEmpty())
        return saveAs();
    // On failure ProjectModified stays set, so closing the project still asks about saving.
    if (!writeTo(g.ProjectFileName))
        return SaveOutcome::Failed;
    g.ProjectModified = false;
    return SaveOutcome::Saved;
}

ProjectCommands::SaveOutcome ProjectCommands::saveAs()
{
    GlobalState& g = globalState();
    if (!g.ProjectActive) {
        services().message(MessageKind::Information, noProjectText(), MessageButton::Ok);
        return SaveOutcome::Cancelled;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Save Kestrova Energy Saving Estimator File");
    request.filter = QStringLiteral("Kestrova Energy Saving Estimator Files (*.KSVProj)|*.KSVProj|)");
    // The dialog starts from the current file, or from a default name when there is none.
    request.directory =
        g.ProjectFileName.isEmpty() ? QStringLiteral("KV_Project.KSVProj") : g.ProjectFileName;
    const QString chosen = services().saveFileName(request);
    SaveOutcome outcome = SaveOutcome::Cancelled;
    if (!chosen.isEmpty()) {
        const QString extension = extensionOf(chosen);
        // Only an extension that differs, ignoring case, brings the warning. A name without an
        // extension gets no warning.
        if (!extension.isEmpty() && extension.toUpper() != (QLatin1Char('.') + Extension).toUpper())
            services().message(
                MessageKind::Warning,
                QStringLiteral("The Extension specified does not match the program's file "
                               "extension, the program will automatically update the specified "
                               "extension to the correct extension."),
                MessageButton::Ok);
        // Example: "plan.txt" becomes "plan.KSVProj", and so do "plan.ksvproj" and "plan".
        const QString name = chosen.left(chosen.size() - extension.size()) + QLatin1Char('.') + Extension;
        bool replace = true;
        // The replace question concerns the final name, after the extension has been changed.
        if (QFileInfo::exists(name))
            replace = services().message(MessageKind::Warning,
                                         name + QStringLiteral(" already exists!") + QLatin1Char('\r') +
                                             QStringLiteral("Do you want to replace it"),
                                         MessageButton::Yes | MessageButton::No) == MessageButton::Yes;
        if (replace) {
            if (writeTo(name)) {
                AddRecentFile(name);
                g.ProjectFileName = name;
                g.ProjectModified = false;
                outcome = SaveOutcome::Saved;
            } else {
                outcome = SaveOutcome::Failed;
            }
        }
    }
    // The status line is refreshed whatever the outcome, including a cancelled dialog.
    m_host.updateStatusLine();
    return outcome;
}

void ProjectCommands::ActiveLargeButton1Click()
{
    if (globalState().ProjectActive) {
        m_host.showAnalysisForm();
        // The project name may have been changed in the form.
        m_host.updateStatusLine();
    } else {
        services().message(MessageKind::Information, noProjectText(), MessageButton::Ok);
    }
}

bool ProjectCommands::FormCloseQuery()
{
    // Closing the program asks the same question as any command that closes
    // the open project.
    return closeActiveProject();
}

void ProjectCommands::AddRecentFile(const QString& fileName)
{
    auto& recent = globalState().RecentFiles;
    // Shifts the list one place down and drops the oldest entry, e.g. [A,B,C,D] with E added
    // becomes [E,A,B,C].
    recent[3] = recent[2];
    recent[2] = recent[1];
    recent[1] = recent[0];
    recent[0] = fileName;
    TReg reg(TReg::programKey());
    // Stored as FHIS H1 to H4, with H1 the newest.
    for (int i = 0; i < 4; ++i)
        reg.WriteString(QStringLiteral("FHIS"), QStringLiteral("H%1").arg(i + 1), recent[std::size_t(i)]);
    RefreshRecentMenu();
}

void ProjectCommands::RefreshRecentMenu()
{
    auto& recent = globalState().RecentFiles;
    // Later copies are cleared, so the first and newest copy survives, e.g. [C,A,B,C] becomes
    // [C,A,B,""].
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            if (j != i && !recent[i].isEmpty() && recent[i] == recent[j])
                recent[j].clear();
    QStringList captions;
    // Missing files and "*" entries keep their place in RecentFiles but get an empty caption,
    // which hides their menu entry.
    for (const QString& entry : recent)
        captions << ((!entry.isEmpty() && !entry.startsWith(QLatin1Char('*')) && QFileInfo(entry).isFile())
                         ? entry
                         : QString());
    m_host.showRecentEntries(captions);
}
