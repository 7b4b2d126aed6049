#pragma once

#include "common/Version.h"

#include <QString>
#include <array>
#include <cstdint>

// The working inputs of the energy calculation, in the order the calculation
// reads them from the analysis form's entry fields.
struct CalculationInputs
{
    float DaysPerYear = 0;        // A102
    float HoursPerDay = 0;        // A101
    float CarsPerDay = 0;         // A103
    float SystemCost = 0;         // A109
    float OtherEquipmentCost = 0; // A120
    float PeakHoursPerDay = 0;    // A110
    float PeakCarsPerHour = 0;    // A111
    float MotorPower = 0;         // A105
    float RebatePerPower = 0;     // A108
    float CostPerKwh = 0;         // A104
    float JobSpacing = 0;         // A112
    float ChainSpeed = 0;         // A114
    float LookBackDistance = 0;   // A113
    float RuntimeHandicap = 0;    // A115 / 100
};

// The results of the energy calculation, shown on step 3 and in the report.
struct CalculationResults
{
    float OffPeakMinutes = 0;
    float OffPeakCarsPerDay = 0;
    float PeakMinutes = 0;
    float PeakCarsPerDay = 0;
    float JobSpacingShown = 0;
    float ChainSpeedShown = 0;
    float ChainFeetPerHour = 0;
    float ChainFeetPerSecond = 0;
    float SingleCarTime = 0;
    float LookBackPeriod = 0;
    float PeakReducedPerCar = 0;
    float PeakReducedHours = 0;
    float OffPeakReducedPerCar = 0;
    float OffPeakReducedHours = 0;
    float ReducedSpeedPercent = 0;
    float ReducedHoursPerYear = 0;
    float MotorPowerShown = 0;
    float FullSpeedKw = 0;
    float ReducedSpeedPower = 0;
    float ReducedSpeedKw = 0;
    float SavedKw = 0;
    float PeakTimePerCar = 0;
    float PeakCarSpread = 0;
    float OffPeakTimePerCar = 0;
    float OffPeakCarSpread = 0;
    float CostSavingsPerYear = 0;
    float CostNoControlPerYear = 0;
    float CostWithControlPerYear = 0;
};

// The process-wide state of the running program. There is exactly one
// instance, reached through globalState(); it is set up by InitGlobalState()
// before the first form is created and lives until the program ends.
struct GlobalState
{
    QString ProgramPath;
    QString TempPath;
    QString FileHeader; // at most 37 characters
    QString PrintTitle;
    QString FanPrintTitle;

    QString ProjectFileName;
    bool ProjectActive = false;
    bool ProjectModified = false;
    std::int32_t AnalysisKind = 0; // 1 fan, 2 vacuum
    QString ApplicationName = QStringLiteral("FAN");
    std::int32_t LoadedApplicationKind = 0; // 1 fan, 2 vacuum, 3 cooling tower
    std::int16_t LanguageIndex = 0;
    std::int32_t ParameterCount = 0;

    std::array<QString, 20> InfoLines; // InfoLines[0] is line 1; at most 80 characters each

    QString CurrencySymbol = QStringLiteral("$"); // at most 10 characters
    std::int32_t CurrencyMode = 1;                // 0 euro, 1 dollar, 2 custom
    QString CustomCurrency;                       // at most 5 characters
    bool PowerInKW = false;

    QChar DecimalSep = QLatin1Char('.');
    QChar ThousandSep = QLatin1Char(',');

    bool FirstRun = false;
    bool ShowWelcomeAtStart = false;
    std::array<QString, 4> RecentFiles; // RecentFiles[0] is the newest
    QString CommandLineFile;
    bool CommandLineFileExists = false;

    // Report options L1 to L8.
    bool ShowCustomerInfo = false;
    bool ShowTitle = false;
    bool UseCustomLogo = false;
    bool RoundPrices = false;
    bool QuoteFollowUpCheck = false;
    bool WelcomeMessage = false;
    bool PreprintedLetterhead = false;
    bool AutoUpdateCheck = false;
    // Report option L9: the savings chart on page 2 of the report.
    bool ShowSavingsChart = true;

    bool AnalysisFormReady = false;
    CalculationInputs Inputs;   // CalculationInputs
    CalculationResults Results; // CalculationResults

    std::int32_t WelcomeChoice = 0; // 0 nothing, 1 new, 2 open, 3 program setup
    bool GuideAccepted = false;
};

GlobalState& globalState();

// Sets every variable to its initial value. The separators are taken from the
// system locale; tests may set DecimalSep and ThousandSep afterwards.
void InitGlobalState();

// Applies the rule for the separators read from the locale: when both are the
// same character the program uses "." and "," instead.
void SetSeparators(QChar decimalSep, QChar thousandSep);

// The euro sign as the program holds it (Windows-1252 code 128 is the euro).
inline constexpr char16_t EuroSign = u'\u20AC';
