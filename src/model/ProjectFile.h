#pragma once

#include "model/CodePage.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class ParameterList;

// The .KSVProj project file: a sectioned single-byte text with CR LF line
// ends that holds the application, the power unit, the currency settings,
// every parameter value and the ten customer fields.
//
// The reader and the writer change no state of the program and show no
// message: the reader returns what it read and hands every problem to a
// handler, the writer returns whether the file was written. Their callers
// apply a successful read and say what happened.

enum class ReadMode : std::uint16_t
{
    CheckOnly = 0, // every line is checked, parameter lines are not matched against the table
    LoadValues = 1 // parameter values are tested against the table and returned
};

// ---------------------------------------------------------------------------
// Reading

enum class ProjectReadOutcome
{
    Read,       // read completely, the three required values were found
    Unreadable, // the file could not be opened or read
    Cancelled,  // the handler asked to stop at a problem
    Incomplete, // read completely, but a required value is missing
};

// One parameter value the file gave and the table accepts: the slot of the
// table (ListNo) and the value as it is stored.
struct ProjectParameterValue
{
    int listNo = 0;
    float value = 0;
};

// What one read of a project file found. The found values are kept also when
// the read did not succeed (they describe the file), but only a successful
// read is applied by its callers.
struct ProjectFileContents
{
    ProjectReadOutcome outcome = ProjectReadOutcome::Unreadable;
    std::optional<int> applicationKind; // 1 fan, 2 vacuum, 3 cooling tower
    std::optional<bool> powerInKW;
    std::optional<int> currencyMode; // 0, 1 or 2 as the file gives it
    // The first five characters of the last non-empty line under
    // [CUSTOM CURRENCY]; none when the file held no such line.
    std::optional<QString> customCurrency;
    // The first 14 lines of [INFO], each cut to 60 characters; the first ten
    // are the customer fields.
    std::array<QString, 14> infoLines;
    // In LoadValues mode: the accepted parameter values in file order (a later
    // line for the same parameter comes later). Empty in CheckOnly mode.
    QList<ProjectParameterValue> values;

    bool succeeded() const { return outcome == ProjectReadOutcome::Read; }
};

enum class ProjectProblemKind
{
    FileError,           // the file could not be opened or read: the system's text
    ErrorLine,           // "Error in line : n !"
    LineOutOfRange,      // "Line/Parameter # out of range !"
    ValueOutOfRange,     // "Parameter A1-05 out of range !"
    NoMatch,             // "Parameter A1-05 does not match !"
    ApplicationMissing,  // "Application Information is Missing! ..."
    PowerModeMissing,    // "Power Mode Information is Missing! ..."
    CurrencyModeMissing, // "Currency Mode Information is Missing! ..."
};

// One problem met while reading, with the message text exactly as the user
// is shown it.
struct ProjectProblem
{
    ProjectProblemKind kind = ProjectProblemKind::FileError;
    QString text;
    int lineNumber = 0; // the physical line (from 1) for the line problems, else 0
    int errorCode = 0;  // the system's error code of FileError, else 0

    // The line problems let the user stop the read; the others end it anyway.
    bool canStop() const
    {
        return kind == ProjectProblemKind::ErrorLine || kind == ProjectProblemKind::LineOutOfRange ||
               kind == ProjectProblemKind::ValueOutOfRange || kind == ProjectProblemKind::NoMatch;
    }
};

enum class ProblemAnswer
{
    GoOn,
    Stop, // only heard for problems that canStop()
};

// Hears every problem of a read, in the order the reader meets them, and
// decides whether the read goes on.
class ProjectProblemHandler
{
public:
    virtual ~ProjectProblemHandler();
    virtual ProblemAnswer problem(const ProjectProblem& problem) = 0;
};

// Shows every problem as the program's message box through the desktop
// services: a bad line after the beep in a confirmation box with OK and
// Cancel, a refused value in an error box with OK and Cancel, a missing value
// in an error box with OK, a file error in a warning box with OK. Cancel stops
// the read.
class MessageBoxProblemHandler : public ProjectProblemHandler
{
public:
    ProblemAnswer problem(const ProjectProblem& problem) override;
};

// Reads a project file. In LoadValues mode every parameter line is tested
// against the definitions of `table` (which is not changed) and the accepted
// values are returned; in CheckOnly mode `table` is not used. Changes no state
// of the program.
ProjectFileContents ReadProjectFile(const QString& fileName, const ParameterList& table, ReadMode mode,
                                    ProjectProblemHandler& problems);

// Reads the bytes of a project file that were read already (from standard
// input or a pipe, which can be read only once), as ReadProjectFile reads a
// file.
ProjectFileContents ReadProjectData(const QByteArray& bytes, const ParameterList& table, ReadMode mode,
                                    ProjectProblemHandler& problems);

// Stores the accepted values of a LoadValues read in `table`.
void ApplyParameterValues(const ProjectFileContents& contents, ParameterList& table);

// Makes a successful LoadValues read the program's project data: its values
// into `table`, and in the global state the application kind
// (LoadedApplicationKind), the power unit, the custom currency (when the file
// held one) and the information lines; the currency becomes the dollar
// whatever the file names. Forms and settings are the caller's.
void ApplyProjectFileContents(const ProjectFileContents& contents, ParameterList& table);

// ---------------------------------------------------------------------------
// Writing

struct ProjectWriteResult
{
    int errorCode = 0; // the system's error code when the file was not written

    bool written() const { return errorCode == 0; }
};

// Writes the first ParameterCount definitions of `table`, the application,
// units and currency of the global state and the ten customer texts (Name,
// Title, Company, Address, City / State / Zip, Country, Telephone, Fax,
// E-Mail, Project Name) to `fileName`, replacing the file atomically; a failed
// write leaves an existing file untouched. Where no new file can be created
// beside it, a writable existing file is written in place (keeping its
// owner and permissions), and its old bytes are put back when that write
// fails. Shows no message. The date line
// holds `date` (today when it is null) in the short date format of `locale`
// (the system locale unless a caller needs a fixed one).
ProjectWriteResult WriteProjectFile(const ParameterList& table, const QString& fileName,
                                    const QStringList& customerTexts, const QDate& date = QDate(),
                                    const QLocale& locale = QLocale::system());

// The message after a successful save in the program's language
// (LanguageIndex 0 to 4); empty for any other language.
QString ProjectSavedMessage(int languageIndex);

// Tells the user how a save went through the desktop services: the saved
// message in an information box, or the system's error text in a warning box.
void ReportProjectWrite(const ProjectWriteResult& result);
