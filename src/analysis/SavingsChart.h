#pragma once

#include "analysis/EnergyCalculation.h"
#include "common/GlobalState.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The savings picture of an estimation: how the yearly energy cost saving
// adds up over ten years against the investment, for the Kestrova system
// alone and with the other dryer equipment, as the two payback texts count
// them. Nothing new is estimated: every figure comes from the calculation.

struct SavingsSeries
{
    QString name;             // "Kestrova only" or "Kestrova + Equipment"
    QList<double> cumulative; // years 0 to 10: minus the net investment, then each year's saving added
    Payback payback;          // the payback as the step shows it

    bool operator==(const SavingsSeries&) const = default;
};

struct SavingsChartData
{
    // False when the calculation stopped at an input of 0: there is no
    // figure to draw, and `note` says so.
    bool calculated = false;
    QString note;
    QList<SavingsSeries> series;
    QString currency;         // the project's currency symbol
    double yearlySaving = 0;  // CostSavingsPerYear
    double energyPerYear = 0; // kWh saved a year: SavedKw x ReducedHoursPerYear
    double savingPerCar = 0;  // the yearly saving per car washed; 0 without cars

    bool operator==(const SavingsChartData&) const = default;
};

inline constexpr int SavingsChartYears = 10;

// The chart's figures for the given inputs and results. `calculated` tells
// whether the results belong to these inputs (the calculation did not stop).
SavingsChartData SavingsChartFor(const CalculationInputs& inputs, const CalculationResults& results,
                                 bool calculated, const QString& currency);

// The plain-language summary, one sentence each: the saving per year, the
// energy saved per year, the saving per car washed, and each payback that
// takes less than two years, in months. Empty when nothing was calculated.
QStringList SavingsSummary(const SavingsChartData& data);

// An amount of money as the chart and the summary write it: the currency
// symbol before the number, the user's separators ("$2,532", "-$4,000").
QString MoneyText(const QString& currency, double amount, int decimals = 0);

// Draws the chart "Cumulative savings over 10 years" into `area` (device
// coordinates of the painter) with texts in `font`, readable in black and
// white: the two lines differ in dash and marker, not only in colour.
void PaintSavingsChart(QPainter& painter, const QRectF& area, const SavingsChartData& data,
                       const QFont& font);
