/*
 * Turns the entry-field values of the analysis form into its energy and cost figures and its two
 * payback labels. Recalculate reads the fields into the global inputs, and CalculateEnergy fills
 * the global results. A table of member pointers then writes each figure to its label, and
 * ShowPayback derives both paybacks from the same global state. Every figure is evaluated in
 * double and kept in single precision through Store.
 */
#include "analysis/EnergyCalculation.h"

#include "analysis/AnalysisTexts.h"
#include "common/Formatting.h"

#include <cmath>
#include <limits>

namespace {

// Rounds a figure evaluated in double to the single precision it is kept in.
// Every input the form can hold is finite, so a figure can only leave the
// single-precision range by overflowing it (absurdly large typed values);
// such a figure is kept as the largest single value of its sign, so that no
// later figure and no label ever becomes infinite or "not a number". A figure
// that is not a number at all (only possible when a caller hands in
// non-finite inputs) is kept as 0.
float Store(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    // NaN has to be tested first, because it fails both comparisons below and would otherwise pass
    // through to the final conversion.
    if (std::isnan(value))
        return 0.0f;
    if (value > largest)
        return std::numeric_limits<float>::max();
    if (value < -largest)
        return -std::numeric_limits<float>::max();
    return float(value);
}

double D(float value)
{
    return double(value);
}

// The result labels of step 3 with the figure each one shows and its decimals.
struct ResultLabel
{
    const char* name;
    float CalculationResults::*member;
    int decimals;
};

// Holds 27 rows, one for each label that Recalculate fills; M004 and M005 are left to ShowPayback.
// Each row is written on its own, so their order matters only for the order of the writes.
constexpr ResultLabel ResultLabels[] = {
    {"L001", &CalculationResults::OffPeakMinutes, 0},
    {"L002", &CalculationResults::OffPeakCarsPerDay, 0},
    {"L003", &CalculationResults::PeakMinutes, 0},
    {"L004", &CalculationResults::PeakCarsPerDay, 0},
    {"L005", &CalculationResults::JobSpacingShown, 0},
    {"L006", &CalculationResults::ChainSpeedShown, 0},
    {"L007", &CalculationResults::ChainFeetPerHour, 0},
    {"L008", &CalculationResults::ChainFeetPerSecond, 2},
    {"L009", &CalculationResults::SingleCarTime, 2},
    {"P001", &CalculationResults::LookBackPeriod, 2},
    {"P002", &CalculationResults::PeakReducedPerCar, 2},
    {"P003", &CalculationResults::PeakReducedHours, 2},
    {"P004", &CalculationResults::OffPeakReducedPerCar, 2},
    {"P005", &CalculationResults::OffPeakReducedHours, 2},
    {"P006", &CalculationResults::ReducedSpeedPercent, 2},
    {"P007", &CalculationResults::ReducedHoursPerYear, 2},
    {"P008", &CalculationResults::MotorPowerShown, 2},
    {"P009", &CalculationResults::FullSpeedKw, 2},
    {"P010", &CalculationResults::ReducedSpeedKw, 2},
    {"P011", &CalculationResults::SavedKw, 2},
    {"K003", &CalculationResults::PeakTimePerCar, 2},
    {"K004", &CalculationResults::PeakCarSpread, 2},
    {"K001", &CalculationResults::OffPeakTimePerCar, 2},
    {"K002", &CalculationResults::OffPeakCarSpread, 2},
    {"M003", &CalculationResults::CostSavingsPerYear, 2},
    {"M001", &CalculationResults::CostNoControlPerYear, 0},
    {"M002", &CalculationResults::CostWithControlPerYear, 0},
};

// One payback label: red "Never", blue "Immediately", black years.
void ShowPaybackLabel(AnalysisTexts& texts, const QString& label, const Payback& payback)
{
    texts.setText(label, payback.text);
    texts.setColor(label, payback.kind == Payback::Kind::Never         ? TextColor::Red
                          : payback.kind == Payback::Kind::Immediately ? TextColor::Blue
                                                                       : TextColor::Black);
}

} // namespace

bool CalculateEnergy(const CalculationInputs& in, CalculationResults& r, PowerUnit unit)
{
    // Site performance.
    r.OffPeakMinutes = Store((D(in.HoursPerDay) - D(in.PeakHoursPerDay)) * 60.0);
    r.PeakMinutes = Store(D(in.PeakHoursPerDay) * 60.0);
    r.PeakCarsPerDay = Store(D(in.PeakHoursPerDay) * D(in.PeakCarsPerHour));
    // Peak cars per day later divides the peak minutes, so zero peak hours or zero cars per peak
    // hour stop the calculation here, keeping the figures computed so far.
    if (r.PeakCarsPerDay == 0)
        return false;

    r.OffPeakCarsPerDay = Store(D(in.CarsPerDay) - D(r.PeakCarsPerDay));
    r.JobSpacingShown = Store(in.JobSpacing);
    r.ChainSpeedShown = Store(in.ChainSpeed);
    if (r.ChainSpeedShown == 0)
        return false;

    // For example, chain speed 100 and job spacing 20 give 2000 per hour, 2000 / 3600 ≈ 0.556 per
    // second, and below a single-car time of 3600 / 100 = 36.
    r.ChainFeetPerHour = Store(D(in.ChainSpeed) * D(in.JobSpacing));
    r.ChainFeetPerSecond = Store(D(r.ChainFeetPerHour) / 60.0 / 60.0);
    // Feet per second divides the look-back distance below; CalculationStopText relies on the
    // three guards coming in this order.
    if (r.ChainFeetPerSecond == 0)
        return false;

    // System.
    r.SingleCarTime = Store(3600.0 / D(in.ChainSpeed));
    r.LookBackPeriod = Store(D(in.LookBackDistance) / D(r.ChainFeetPerSecond));
    r.ReducedSpeedPercent = 10.0f;
    r.MotorPowerShown = Store(in.MotorPower);
    const double kwPerUnit = unit == PowerUnit::kW ? 1.0 : 746.0 / 1000.0;
    r.FullSpeedKw = Store(D(in.MotorPower) * kwPerUnit);
    const double reducedFraction = D(r.ReducedSpeedPercent) / 100.0;
    // Power follows the cube of the speed fraction, 0.1 × 0.1 × 0.1 = 0.001. For example, a 20 HP
    // motor gives 14.92 kW at full speed, 0.01492 kW at reduced speed, and 14.90 kW saved.
    r.ReducedSpeedPower = Store(reducedFraction * reducedFraction * reducedFraction * D(in.MotorPower));
    r.ReducedSpeedKw = Store(D(r.ReducedSpeedPower) * kwPerUnit);
    r.SavedKw = Store(D(r.FullSpeedKw) - D(r.ReducedSpeedKw));

    // Peak demand: the fans slow down between cars, at most for the look-back period.
    r.PeakTimePerCar = Store(D(r.PeakMinutes) / D(r.PeakCarsPerDay) * 60.0);
    // With the figures above, the gap is 90 − 36 = 54 per peak car.
    r.PeakCarSpread = Store(D(r.PeakTimePerCar) - D(r.SingleCarTime));
    r.PeakReducedPerCar = r.PeakCarSpread < r.LookBackPeriod ? r.PeakCarSpread : r.LookBackPeriod;
    // Peak cars per day is recomputed here from the inputs instead of being taken from the stored
    // figure; dividing twice by 60 turns seconds into hours.
    r.PeakReducedHours =
        Store(D(in.PeakHoursPerDay) * D(in.PeakCarsPerHour) * D(r.PeakReducedPerCar) / 60.0 / 60.0);

    // Off-peak demand. When every car of the day comes in the peak hours there
    // is no off-peak car to time, and the off-peak figures are 0.
    if (r.OffPeakCarsPerDay == 0) {
        r.OffPeakTimePerCar = 0.0f;
        r.OffPeakCarSpread = 0.0f;
        r.OffPeakReducedPerCar = 0.0f;
        r.OffPeakReducedHours = 0.0f;
    } else {
        r.OffPeakTimePerCar = Store(D(r.OffPeakMinutes) / D(r.OffPeakCarsPerDay) * 60.0);
        r.OffPeakCarSpread = Store(D(r.OffPeakTimePerCar) - D(r.SingleCarTime));
        r.OffPeakReducedPerCar =
            r.OffPeakCarSpread < r.LookBackPeriod ? r.OffPeakCarSpread : r.LookBackPeriod;
        r.OffPeakReducedHours = Store(D(r.OffPeakCarsPerDay) * D(r.OffPeakReducedPerCar) / 60.0 / 60.0);
    }

    // Yearly runtime at reduced speed and the energy costs.
    r.ReducedHoursPerYear =
        Store((D(r.PeakReducedHours) + D(r.OffPeakReducedHours)) * D(in.DaysPerYear) * D(in.RuntimeHandicap));
    // All three costs use the same yearly reduced-speed hours. Since SavedKw is full minus reduced
    // kW, the savings equal the cost without control minus the cost with control, up to rounding.
    r.CostNoControlPerYear = Store(D(r.FullSpeedKw) * D(r.ReducedHoursPerYear) * D(in.CostPerKwh));
    r.CostSavingsPerYear = Store(D(r.SavedKw) * D(r.ReducedHoursPerYear) * D(in.CostPerKwh));
    r.CostWithControlPerYear = Store(D(r.ReducedSpeedKw) * D(r.ReducedHoursPerYear) * D(in.CostPerKwh));
    return true;
}

QString CalculationStopText(const CalculationInputs& in)
{
    CalculationResults scratch;
    // Recomputes into scratch results so that the global results stay untouched; a success means
    // there is nothing to report.
    if (CalculateEnergy(in, scratch))
        return QString();
    QString entry;
    // The failed guard is worked out from the scratch figures in the order CalculateEnergy checks
    // them. Zero peak hours are named before zero cars per hour.
    if (scratch.PeakCarsPerDay == 0)
        entry = in.PeakHoursPerDay == 0 ? QStringLiteral("Peak Demand Hours per Day")
                                        : QStringLiteral("Average Cars per Peak Demand Hour");
    else if (scratch.ChainSpeedShown == 0 || in.JobSpacing != 0)
        entry = QStringLiteral("Chain Speed");
    else
        entry = QStringLiteral("Job Spacing");
    return QStringLiteral("No savings can be calculated: %1 must not be 0.").arg(entry);
}

void Recalculate(AnalysisTexts& texts)
{
    GlobalState& g = globalState();
    CalculationInputs& in = g.Inputs;
    // Each field is read with ReadNumber, so its text must use the separators held in the global
    // state.
    auto read = [&texts](const char* field) { return ReadNumber(texts.text(QLatin1String(field))); };
    in.DaysPerYear = read("A102");
    in.HoursPerDay = read("A101");
    in.CarsPerDay = read("A103");
    in.SystemCost = read("A109");
    in.OtherEquipmentCost = read("A120");
    in.PeakHoursPerDay = read("A110");
    in.PeakCarsPerHour = read("A111");
    in.MotorPower = read("A105");
    in.RebatePerPower = read("A108");
    in.CostPerKwh = read("A104");
    in.JobSpacing = read("A112");
    in.ChainSpeed = read("A114");
    in.LookBackDistance = read("A113");
    // For example, 80 typed in A115 gives a factor of 0.8 on the yearly reduced hours.
    in.RuntimeHandicap = Store(D(read("A115")) / 100.0); // typed in percent

    if (CalculateEnergy(in, g.Results, g.PowerInKW ? PowerUnit::kW : PowerUnit::HP)) {
        for (const ResultLabel& label : ResultLabels)
            texts.setText(QLatin1String(label.name), FormatNumber(label.decimals, g.Results.*label.member));
        texts.setText(CalculationNoteName, QString());
    } else {
        // The figures of an earlier site must never stand as this one's.
        g.Results = CalculationResults{};
        for (const ResultLabel& label : ResultLabels)
            texts.setText(QLatin1String(label.name), QString());
        texts.setText(CalculationNoteName, CalculationStopText(in));
        texts.setColor(CalculationNoteName, TextColor::Red);
    }
    // Runs after both branches, so the payback labels always match the results now held globally.
    // After a stop the benefit is 0, and the labels show Never, or Immediately when the rebate
    // covers the cost.
    ShowPayback(texts);
}

Payback PaybackFor(double netCost, double benefit)
{
    Payback p;
    // The negated tests make a NaN net cost count as paid back immediately and a NaN benefit as
    // never.
    if (!(netCost > 0)) {
        p.kind = Payback::Kind::Immediately;
    } else if (!(benefit > 0)) {
        p.kind = Payback::Kind::Never;
    } else {
        const double years = netCost / benefit;
        // For example, net cost 1580 and benefit 1000 give 1.58, shown as "1.580 Years"; a ratio
        // of 0.05 or less counts as Immediately.
        if (years <= 0.05) {
            p.kind = Payback::Kind::Immediately;
        } else {
            p.kind = Payback::Kind::Years;
            p.years = years;
        }
    }
    p.text = p.kind == Payback::Kind::Immediately ? QStringLiteral("Immediately")
             : p.kind == Payback::Kind::Never     ? QStringLiteral("Never")
                                                  : FixedPoint(3, p.years) + QStringLiteral(" Years");
    return p;
}

Paybacks PaybacksFor(const CalculationInputs& in, const CalculationResults& r)
{
    Paybacks p;
    // The benefit is the difference of the two stored costs, not CostSavingsPerYear read directly.
    p.benefit = D(r.CostNoControlPerYear) - D(r.CostWithControlPerYear);
    p.rebate = D(in.MotorPower) * D(in.RebatePerPower);
    p.systemOnly = PaybackFor(D(in.SystemCost) - p.rebate, p.benefit);
    p.withEquipment = PaybackFor(D(in.SystemCost) + D(in.OtherEquipmentCost) - p.rebate, p.benefit);
    return p;
}

void ShowPayback(AnalysisTexts& texts)
{
    const GlobalState& g = globalState();
    texts.setText(QStringLiteral("FLOWM"), QStringLiteral("Payback Estimation: Dryer Application "));
    const Paybacks paybacks = PaybacksFor(g.Inputs, g.Results);
    ShowPaybackLabel(texts, QStringLiteral("M004"), paybacks.systemOnly);
    ShowPaybackLabel(texts, QStringLiteral("M005"), paybacks.withEquipment);
}
