#include "common/GlobalState.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

GlobalState& globalState()
{
    static GlobalState state;
    return state;
}

void SetSeparators(QChar decimalSep, QChar thousandSep)
{
    GlobalState& g = globalState();
    g.DecimalSep = decimalSep;
    g.ThousandSep = thousandSep;
    if (g.DecimalSep == g.ThousandSep) {
        g.DecimalSep = QLatin1Char('.');
        g.ThousandSep = QLatin1Char(',');
    }
}

static QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

void InitGlobalState()
{
    GlobalState& g = globalState();
    g = GlobalState{};

    // Where the program lives and where temporary files go.
    if (QCoreApplication::instance())
        g.ProgramPath = withoutTrailingSeparator(QCoreApplication::applicationDirPath());
    g.TempPath = withoutTrailingSeparator(QDir::tempPath());

    // Separators of the system locale. The program's other number
    // conversions (project files, settings) always use the C conventions,
    // so only the two separators of GlobalState follow the locale.
    const QLocale system = QLocale::system();
    const QString decimal = system.decimalPoint();
    const QString group = system.groupSeparator();
    SetSeparators(decimal.isEmpty() ? g.DecimalSep : decimal.front(),
                  group.isEmpty() ? g.ThousandSep : group.front());

    // The texts of the project file and the report, no open project, no
    // recent files and no command-line file yet, English parameter texts,
    // HP and dollars.
    g.AnalysisFormReady = false;
    g.FileHeader = QStringLiteral("KESTROVA Energy Saving Estimator FILE");
    g.ParameterCount = 0;
    g.PrintTitle = QStringLiteral("Kestrova Energy Saving Estimator");
    g.FanPrintTitle = g.PrintTitle;
    g.RecentFiles = {};
    g.LanguageIndex = 0;
    g.CurrencySymbol = QStringLiteral("$");
    g.InfoLines = {};
    g.ApplicationName = QStringLiteral("FAN");
    g.CommandLineFileExists = false;
    g.CommandLineFile.clear();
    g.ProjectFileName.clear();
    g.ProjectActive = false;
    g.ProjectModified = false;
    g.PowerInKW = false;
    g.CurrencyMode = 1;
}
