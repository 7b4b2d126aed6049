#pragma once

#include "common/GlobalState.h"
#include "common/TReg.h"
#include "properties/StoredUpdateSettings.h"

#include <QString>
#include <QStringList>

#include <array>

// The file name of the company logo printed on the report. It is kept here,
// process-wide, with the other program properties; it starts empty and
// changes only when the properties are loaded or saved.
QString& LogoFileName();

// The states of the program properties' controls as plain data: what the
// properties dialog shows and what the user left in it. The report reads the
// two memo texts from here (through the dialog in the GUI), and the project
// file reader sets the unit and currency choices.
struct ProgramOptionControls
{
    std::array<bool, 9> L{}; // check boxes L1 ... L9; L[0] is L1
    bool KW = false;         // power unit kW
    bool HP = false;         // power unit HP
    int CurrencyButton = -1; // 0 CUR001 (euro), 1 CUR002 (dollar), 2 CUR003 (custom), -1 none
    QString CURRCUSTOM;      // custom currency text
    QString LOGOFILEN;       // logo file name
    QString LOGOFILENHint;
    QString PRBY;        // "Prepared by:" memo, lines separated by '\n'
    QString CompanyInfo; // "Company Address Information:" memo
};

// One of the switches L1 to L7: its name (control and stored value under
// PROGRAM), its value when nothing is stored and the process-wide field that
// holds it while the program runs. L8 is only ever written; its value comes
// from the update settings.
struct SwitchOption
{
    const char* name;
    bool defaultValue;
    bool GlobalState::*field;
};

// The program properties without any window: loading them from the settings
// store into the process-wide state and the controls, preparing the controls
// for showing, and saving them back. The properties dialog works through this
// class; the command-line mode loads with it without writing anything.
//
// Stored values, all text under SOFTWARE\NORVANE\KESTROVA\SETUP:
//   PROGRAM\L1 ... L7  switches (defaults: L1, L2, L6 on; the rest off)
//   PROGRAM\L8         the update switch, written only
//   PROGRAM\L9         the savings chart on the report (default on)
//   PROGRAM\PS         power unit, "1" kW, "0" HP (default HP)
//   PROGRAM\CS         currency mode 0, 1 or 2 (default 0)
//   PROGRAM\CC         custom currency text (default "-")
//   CUSTOMREP\LOGOFN   logo file name (default empty)
//   USER\PREP          "Prepared by" text, each line followed by CR LF
//   USER\CPINFO        company address text, each line followed by CR LF
class ProgramOptions
{
public:
    enum class SettingsWrites
    {
        Allowed, // an invalid currency mode is repaired in the store
        None,    // nothing at all is written (command-line mode)
    };

    static constexpr int MemoMaxLength = 240;
    static constexpr int CustomCurrencyMaxLength = 5;

    // `updateLink` is not owned. Without one, the stored update switch is
    // read and written directly.
    explicit ProgramOptions(UpdateSettingsLink* updateLink = nullptr);

    void setUpdateLink(UpdateSettingsLink* link) { m_updateLink = link; }
    UpdateSettingsLink& updateLink() { return m_updateLink ? *m_updateLink : m_storedUpdate; }

    // Settings store -> controls and process-wide state, with the unit pinned
    // to HP and the currency to the dollar afterwards.
    void Load(SettingsWrites writes = SettingsWrites::Allowed);

    // Process-wide state -> controls, as the dialog is shown; the two memos
    // are read again from the store, and the update switch is taken afresh
    // from the update settings.
    void PrepareShow();

    // Controls -> settings store and process-wide state.
    void Save();

    ProgramOptionControls& controls() { return m_controls; }
    const ProgramOptionControls& controls() const { return m_controls; }

    // The memo lines as the report prints them.
    QStringList CompanyInfoLines() const { return MemoLines(m_controls.CompanyInfo); }
    QStringList PreparedByLines() const { return MemoLines(m_controls.PRBY); }

    // The settings component of the properties (also used by the project
    // file reader to store the unit and currency of a loaded project).
    TReg& REGIST() { return m_regist; }

    static const std::array<SwitchOption, 7>& Switches();

    // A memo's lines: a single empty line at the very end (the text ends in a
    // line break) is not a line of its own.
    static QStringList MemoLines(const QString& memoText);
    // How a memo text is stored: each line followed by CR LF.
    static QString MemoToStored(const QString& memoText);
    // The memo text for a stored text (CR LF, LF or CR end a line).
    static QString MemoFromStored(const QString& stored);

private:
    UpdateSettingsLink* m_updateLink = nullptr;
    StoredUpdateSettings m_storedUpdate{StoredUpdateSettings::Access::ReadWrite};
    TReg m_regist;
    ProgramOptionControls m_controls;
};
