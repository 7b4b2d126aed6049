#pragma once

#include "common/GlobalState.h"

class AnalysisTexts;

#include <QString>

// Computes every result of the energy calculation from the inputs. False when
// a guard stopped it (no peak cars, chain speed 0, job spacing 0); the results
// computed before the guard stay in `results`. Shows no message.
// A motor power in HP is converted to kW with 746 W per HP; one entered in kW
// is taken as it stands.
enum class PowerUnit
{
    HP,
    kW,
};
bool CalculateEnergy(const CalculationInputs& inputs, CalculationResults& results,
                     PowerUnit unit = PowerUnit::HP);

// Why CalculateEnergy stops for these inputs, naming the entry that must not
// be 0 as the form captions it; empty when it does not stop.
QString CalculationStopText(const CalculationInputs& inputs);

// The name of the step-3 line (shown in red) that says why no figures are
// shown; its text is empty after a calculation that succeeded.
inline const QString CalculationNoteName = QStringLiteral("CALCNOTE");

// Reads the 14 inputs from the entry fields of `texts` into
// globalState().Inputs (with the power unit of the program properties), runs
// CalculateEnergy into globalState().Results and writes the result labels.
// When a guard stops the calculation no figure is left standing: the results
// are cleared, every result label is emptied and CALCNOTE names the entry
// that must not be 0. ShowPayback follows in both cases.
void Recalculate(AnalysisTexts& texts);

// The payback of one investment: paid back at once, never, or after `years`.
struct Payback
{
    enum class Kind
    {
        Immediately,
        Never,
        Years,
    };
    Kind kind = Kind::Never;
    double years = 0; // the years to pay back; 0 unless kind is Years
    QString text;     // as the step shows it: "Immediately", "Never" or "1.580 Years"

    bool operator==(const Payback&) const = default;
};

// The rule of the payback labels: "Immediately" when the rebate alone covers
// the cost (net cost 0 or less), "Never" when nothing is saved each year,
// "Immediately" when the net cost is paid back within 0.05 years, otherwise
// the years with three decimals.
Payback PaybackFor(double netCost, double yearlyBenefit);

// The two paybacks of the current inputs and results: the Kestrova system
// alone (M004) and with the other equipment (M005).
struct Paybacks
{
    Payback systemOnly;
    Payback withEquipment;
    double rebate = 0;  // motor power x rebate per unit, paid once
    double benefit = 0; // the energy cost saved each year
};
Paybacks PaybacksFor(const CalculationInputs& inputs, const CalculationResults& results);

// Sets the texts and colours of M004 and M005 and the caption of FLOWM from
// the current inputs and results. The rebate (motor power x rebate per unit)
// is paid once, so it lowers the cost to be paid back; the yearly benefit is
// the energy cost saved each year.
void ShowPayback(AnalysisTexts& texts);
