#include "properties/ProgramOptions.h"

namespace {

const QString Program = QStringLiteral("PROGRAM");
const QString CustomReport = QStringLiteral("CUSTOMREP");
const QString User = QStringLiteral("USER");

QString switchName(int index)
{
    return QStringLiteral("L%1").arg(index + 1);
}

} // namespace

QString& LogoFileName()
{
    static QString name;
    return name;
}

const std::array<SwitchOption, 7>& ProgramOptions::Switches()
{
    static const std::array<SwitchOption, 7> switches{{
        {"L1", true, &GlobalState::ShowCustomerInfo},
        {"L2", true, &GlobalState::ShowTitle},
        {"L3", false, &GlobalState::UseCustomLogo},
        {"L4", false, &GlobalState::RoundPrices},
        {"L5", false, &GlobalState::QuoteFollowUpCheck},
        {"L6", true, &GlobalState::WelcomeMessage},
        {"L7", false, &GlobalState::PreprintedLetterhead},
    }};
    return switches;
}

ProgramOptions::ProgramOptions(UpdateSettingsLink* updateLink)
    : m_updateLink(updateLink), m_regist(TReg::programKey())
{
}

void ProgramOptions::Load(SettingsWrites writes)
{
    GlobalState& g = globalState();
    ProgramOptionControls& c = m_controls;

    // The logo file name.
    LogoFileName() = m_regist.ReadString(CustomReport, QStringLiteral("LOGOFN"));
    c.LOGOFILEN = LogoFileName();

    // The switches L1 to L7.
    const auto& switches = Switches();
    for (std::size_t i = 0; i < switches.size(); ++i) {
        const SwitchOption& s = switches[i];
        g.*s.field = m_regist.ReadBool(Program, QLatin1String(s.name), s.defaultValue);
        c.L[i] = g.*s.field;
    }

    // The update switch belongs to the update settings; PROGRAM\L8 is
    // never read.
    g.AutoUpdateCheck = updateLink().UpdateNotificationEnabled();
    c.L[7] = g.AutoUpdateCheck;

    // The savings chart on the report, a switch of its own beside L1 to L8.
    g.ShowSavingsChart = m_regist.ReadBool(Program, QStringLiteral("L9"), true);
    c.L[8] = g.ShowSavingsChart;

    // 4. The two memos.
    c.PRBY = MemoFromStored(m_regist.ReadString(User, QStringLiteral("PREP")));
    c.CompanyInfo = MemoFromStored(m_regist.ReadString(User, QStringLiteral("CPINFO")));

    // The power unit.
    c.KW = m_regist.ReadBool(Program, QStringLiteral("PS"), false);
    c.HP = !c.KW;
    g.PowerInKW = c.KW;

    // The custom currency; the process-wide text holds five characters.
    const QString custom = m_regist.ReadString(Program, QStringLiteral("CC"), QStringLiteral("-"));
    g.CustomCurrency = custom.left(CustomCurrencyMaxLength);
    c.CURRCUSTOM = custom;

    // The currency mode; a number outside 0 to 2 is repaired to 0. A
    // text that is no number reads as 0 and is left as it is.
    c.CurrencyButton = -1;
    const int mode = m_regist.ReadInteger(Program, QStringLiteral("CS"), 0);
    if (mode < 0 || mode > 2) {
        if (writes == SettingsWrites::Allowed)
            m_regist.WriteString(Program, QStringLiteral("CS"), QStringLiteral("0"));
        g.CurrencyMode = 0;
    } else {
        g.CurrencyMode = mode;
        c.CurrencyButton = mode;
    }

    // Whatever was stored, the program works in HP and shows dollars
    // until a project file says otherwise.
    g.PowerInKW = false;
    c.CurrencyButton = 1;
    g.CurrencySymbol = QStringLiteral("$");
}

void ProgramOptions::PrepareShow()
{
    GlobalState& g = globalState();
    ProgramOptionControls& c = m_controls;

    // The unit the program works in.
    c.KW = g.PowerInKW;
    c.HP = !c.KW;

    // The dollar is always the currency selected.
    c.CurrencyButton = 1;

    // The custom currency, the switches L1 to L8 and the logo file as the
    // program holds them.
    c.CURRCUSTOM = g.CustomCurrency;
    const auto& switches = Switches();
    for (std::size_t i = 0; i < switches.size(); ++i)
        c.L[i] = g.*switches[i].field;
    // The update switch belongs to the update settings, and it may have
    // changed there since the options were loaded: the start-up question of
    // the first start is answered after the options are loaded, and the
    // update dialog's start-up boxes store it at once. The dialog shows, and
    // so saves, the switch as it is now, never a stale copy.
    g.AutoUpdateCheck = updateLink().UpdateNotificationEnabled();
    c.L[7] = g.AutoUpdateCheck;
    c.L[8] = g.ShowSavingsChart;
    c.LOGOFILEN = LogoFileName();
    c.LOGOFILENHint = LogoFileName();

    // The memos always open with the stored texts.
    c.PRBY = MemoFromStored(m_regist.ReadString(User, QStringLiteral("PREP")));
    c.CompanyInfo = MemoFromStored(m_regist.ReadString(User, QStringLiteral("CPINFO")));
}

void ProgramOptions::Save()
{
    GlobalState& g = globalState();
    const ProgramOptionControls& c = m_controls;

    // 1. The eight switches, and the savings chart's.
    for (int i = 0; i < 9; ++i)
        m_regist.WriteBool(Program, switchName(i), c.L[i]);

    // The power unit.
    m_regist.WriteBool(Program, QStringLiteral("PS"), c.KW);
    g.PowerInKW = c.KW;

    // The currency.
    const int button = c.CurrencyButton >= 0 && c.CurrencyButton <= 2 ? c.CurrencyButton : 0;
    m_regist.WriteInteger(Program, QStringLiteral("CS"), button);
    if (c.CurrencyButton == 2)
        g.CustomCurrency = c.CURRCUSTOM.left(CustomCurrencyMaxLength);
    m_regist.WriteString(Program, QStringLiteral("CC"), c.CURRCUSTOM);

    // The program shows dollars.
    g.CurrencySymbol = QStringLiteral("$");
    g.CurrencyMode = 1;

    // The process-wide switches.
    const auto& switches = Switches();
    for (std::size_t i = 0; i < switches.size(); ++i)
        g.*switches[i].field = c.L[i];
    g.AutoUpdateCheck = c.L[7];
    g.ShowSavingsChart = c.L[8];

    // The logo file name.
    m_regist.WriteString(CustomReport, QStringLiteral("LOGOFN"), c.LOGOFILEN);
    LogoFileName() = c.LOGOFILEN;

    // The memos.
    m_regist.WriteString(User, QStringLiteral("PREP"), MemoToStored(c.PRBY));
    m_regist.WriteString(User, QStringLiteral("CPINFO"), MemoToStored(c.CompanyInfo));

    // The update switch is also kept with the update settings.
    updateLink().SetUpdateNotification(c.L[7]);
}

QStringList ProgramOptions::MemoLines(const QString& memoText)
{
    QStringList lines = memoText.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString ProgramOptions::MemoToStored(const QString& memoText)
{
    QString stored;
    for (const QString& line : MemoLines(memoText))
        stored += line + QStringLiteral("\r\n");
    return stored;
}

QString ProgramOptions::MemoFromStored(const QString& stored)
{
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
