/*
 * Turns a calculation's inputs and results into chart figures, summary sentences and a painted
 * chart. SavingsChartFor fills a SavingsChartData once, and SavingsSummary and PaintSavingsChart
 * only read it, both writing amounts through MoneyText. Each series starts at minus the net
 * investment and adds the same yearly saving for every year up to SavingsChartYears. The painter
 * lays out a title, a legend, a value grid, a year axis and then the lines, moving a running top
 * edge down the area, and restores its state on every return.
 */
#include "analysis/SavingsChart.h"

#include "common/Formatting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QString MoneyText(const QString& currency, double amount, int decimals)
{
    const QString number = FormatNumber(decimals, std::fabs(amount));
    // The sign comes from the formatted text, so an amount that rounds to zero shows no minus:
    // -0.3 with 0 decimals is "$0", not "-$0".
    const bool negative = amount < 0 && number != FormatNumber(decimals, 0.0);
    return (negative ? QStringLiteral("-") : QString()) + currency + number;
}

SavingsChartData SavingsChartFor(const CalculationInputs& in, const CalculationResults& r, bool calculated,
                                 const QString& currency)
{
    SavingsChartData data;
    data.currency = currency;
    data.calculated = calculated;
    // Without a calculation only the note is set: series stays empty and every figure stays 0, so
    // the summary is empty and the painter shows the note.
    if (!calculated) {
        data.note = QStringLiteral("No savings can be calculated for these entries.");
        return data;
    }
    data.yearlySaving = double(r.CostSavingsPerYear);
    data.energyPerYear = double(r.SavedKw) * double(r.ReducedHoursPerYear);
    const double carsPerYear = double(in.CarsPerDay) * double(in.DaysPerYear);
    // For example, a saving of 2532 over 100 cars a day for 300 days is 2532 / 30000 ≈ 0.084 per
    // car; no cars gives 0, which the summary skips.
    data.savingPerCar = carsPerYear > 0 ? data.yearlySaving / carsPerYear : 0;

    const Paybacks paybacks = PaybacksFor(in, r);
    const struct
    {
        const char* name;
        double cost;
        const Payback& payback;
    } lines[] = {
        {"Kestrova only", double(in.SystemCost), paybacks.systemOnly},
        {"Kestrova + Equipment", double(in.SystemCost) + double(in.OtherEquipmentCost),
         paybacks.withEquipment},
    };
    for (const auto& line : lines) {
        SavingsSeries series;
        series.name = QString::fromLatin1(line.name);
        series.payback = line.payback;
        // The net investment is the cost less the rebate. Cost 4000, rebate 0 and saving 2532 give
        // -4000, -1468, 1064, and so on: SavingsChartYears + 1 points, which the painter reads by
        // year index.
        const double start = -(line.cost - paybacks.rebate);
        for (int year = 0; year <= SavingsChartYears; ++year)
            series.cumulative << start + year * data.yearlySaving;
        data.series << series;
    }
    return data;
}

QStringList SavingsSummary(const SavingsChartData& data)
{
    QStringList sentences;
    if (!data.calculated)
        return sentences;
    if (data.yearlySaving > 0)
        sentences << QStringLiteral("Saves %1 a year.").arg(MoneyText(data.currency, data.yearlySaving));
    else
        sentences << QStringLiteral("Saves nothing a year.");
    sentences << QStringLiteral("Saves %1 kWh of energy a year.")
                     .arg(FormatNumber(0, std::max(0.0, data.energyPerYear)));
    if (data.savingPerCar > 0)
        sentences
            << QStringLiteral("Saves %1 per car washed.").arg(MoneyText(data.currency, data.savingPerCar, 2));
    // Only an immediate payback or one under two years adds a sentence.
    for (const SavingsSeries& series : data.series) {
        if (series.payback.kind == Payback::Kind::Immediately)
            sentences << QStringLiteral("%1 pays for itself immediately.").arg(series.name);
        else if (series.payback.kind == Payback::Kind::Years && series.payback.years < 2)
            sentences << QStringLiteral("%1 pays for itself in %2 months.")
                             .arg(series.name)
                             .arg(std::max(1, int(std::lround(series.payback.years * 12))));
    }
    return sentences;
}

namespace {

// A step of 1, 2 or 5 times a power of ten that cuts `range` into about
// `parts` intervals.
double NiceStep(double range, int parts)
{
    // The negated test also turns NaN into a step of 1.
    if (!(range > 0))
        return 1;
    const double raw = range / parts;
    // For a range of 9000 in 5 parts, raw is 1800 and power is 1000, so the loop returns 2 × 1000
    // = 2000.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

QString LegendText(const SavingsSeries& series)
{
    QString text = series.name + QStringLiteral(": ") + series.payback.text;
    if (series.payback.kind == Payback::Kind::Years && series.payback.years > SavingsChartYears)
        text += QStringLiteral(" (beyond %1 years)").arg(SavingsChartYears);
    return text;
}

} // namespace

void PaintSavingsChart(QPainter& painter, const QRectF& area, const SavingsChartData& data, const QFont& font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The clip keeps long texts and labels inside `area`.
    painter.setClipRect(area);

    QFont titleFont = font;
    titleFont.setBold(true);
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.85);
    const QFontMetricsF titleMetrics(titleFont, painter.device());
    const QFontMetricsF smallMetrics(small, painter.device());
    // Strokes scale with the height: 500 units tall gives 2, and anything under 250 gives 1.
    const double unit = std::max(1.0, area.height() / 250.0); // a thin line on any device

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    QRectF titleBox(area.left(), area.top(), area.width(), titleMetrics.height());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Cumulative savings over %1 years").arg(SavingsChartYears));
    // `top` is the running upper edge that the title, the legend and the plot each move down.
    double top = titleBox.bottom() + titleMetrics.height() * 0.3;

    painter.setFont(small);
    if (!data.calculated || data.series.isEmpty()) {
        painter.drawText(QRectF(area.left(), top, area.width(), area.bottom() - top),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, data.note);
        painter.restore();
        return;
    }

    // The legend: each line with its payback as the step shows it.
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine};
    const QColor colors[] = {QColor(0x1f, 0x4e, 0x9a), QColor(0x2e, 0x7d, 0x32)};
    auto markerAt = [&](int index, const QPointF& p, double size) {
        painter.setPen(QPen(colors[index], unit * 1.2));
        painter.setBrush(index == 0 ? QBrush(colors[index]) : QBrush(Qt::white));
        if (index == 0)
            painter.drawEllipse(p, size, size);
        else
            painter.drawRect(QRectF(p.x() - size, p.y() - size, 2 * size, 2 * size));
    };
    // colors and styles hold two entries indexed by i, so at most two series can be drawn.
    for (int i = 0; i < data.series.size(); ++i) {
        const double y = top + smallMetrics.height() * 0.5;
        painter.setPen(QPen(colors[i], unit * 1.6, styles[i]));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.left() + smallMetrics.height() * 2, y));
        markerAt(i, QPointF(area.left() + smallMetrics.height(), y), smallMetrics.height() * 0.18);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(area.left() + smallMetrics.height() * 2.4, top + smallMetrics.ascent()),
                         LegendText(data.series.at(i)));
        top += smallMetrics.height() * 1.15;
    }
    top += smallMetrics.height() * 0.4;

    // The value range, always with the zero line inside.
    double lowest = 0, highest = 0;
    for (const SavingsSeries& s : data.series)
        for (double v : s.cumulative) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    const double step = NiceStep(highest - lowest, 5);
    // The bounds snap outward to whole steps. Values -4000 to 21320 give a range of 25320, raw
    // 5064 and step 10000, so the axis runs from -10000 to 30000.
    lowest = std::floor(lowest / step) * step;
    highest = std::ceil(highest / step) * step;
    // All values 0 give a step of 1 and equal bounds, so this widens the range to 0..1, and yOf
    // never divides by zero.
    if (highest <= lowest)
        highest = lowest + step;

    double labelWidth = 0;
    // The half-step slack absorbs rounding from the repeated additions, so the top line at
    // `highest` is not lost.
    for (double v = lowest; v <= highest + step / 2; v += step)
        labelWidth = std::max(labelWidth, smallMetrics.horizontalAdvance(MoneyText(data.currency, v)));
    const QRectF plot(area.left() + labelWidth + smallMetrics.height() * 0.5, top,
                      area.width() - labelWidth - smallMetrics.height() * 1.0,
                      area.bottom() - top - smallMetrics.height() * 2.4);
    // When the legend and labels leave no room, only the title and legend are drawn.
    if (plot.width() <= 0 || plot.height() <= 0) {
        painter.restore();
        return;
    }
    auto xOf = [&](double year) { return plot.left() + plot.width() * year / SavingsChartYears; };
    auto yOf = [&](double value) {
        return plot.bottom() - plot.height() * (value - lowest) / (highest - lowest);
    };

    // Grid and value labels.
    for (double v = lowest; v <= highest + step / 2; v += step) {
        const double y = yOf(v);
        // v is built by repeated addition, so zero is found within a tolerance, and its label is
        // forced to exactly 0 so no "-$0" appears.
        const bool zero = std::fabs(v) < step / 1000;
        painter.setPen(QPen(zero ? QColor(Qt::black) : QColor(0xc8, 0xc8, 0xc8), unit * (zero ? 1.4 : 0.6)));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(area.left(), y - smallMetrics.height() / 2, labelWidth, smallMetrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, MoneyText(data.currency, zero ? 0.0 : v));
    }
    // Years along the bottom.
    for (int year = 0; year <= SavingsChartYears; ++year) {
        const double x = xOf(year);
        painter.setPen(QPen(QColor(0x90, 0x90, 0x90), unit * 0.6));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + unit * 3));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x - smallMetrics.height() * 1.5, plot.bottom() + unit * 3,
                                smallMetrics.height() * 3, smallMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(year));
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + unit * 3 + smallMetrics.height(), plot.width(),
                            smallMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Years"));
    painter.setPen(QPen(Qt::black, unit * 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // The two lines, and where each crosses zero: at its payback time.
    for (int i = 0; i < data.series.size(); ++i) {
        const SavingsSeries& s = data.series.at(i);
        QPainterPath path;
        for (int year = 0; year <= SavingsChartYears; ++year) {
            const QPointF p(xOf(year), yOf(s.cumulative.at(year)));
            if (year == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        painter.setPen(QPen(colors[i], unit * 1.8, styles[i]));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        for (int year = 0; year <= SavingsChartYears; ++year)
            markerAt(i, QPointF(xOf(year), yOf(s.cumulative.at(year))), unit * 2.2);
        // The payback mark sits on the zero line at the payback's fractional year.
        if (s.payback.kind == Payback::Kind::Years && s.payback.years <= SavingsChartYears) {
            const QPointF crossing(xOf(s.payback.years), yOf(0));
            painter.setPen(QPen(Qt::black, unit * 1.2));
            painter.setBrush(Qt::white);
            painter.drawEllipse(crossing, unit * 4, unit * 4);
            // The first series labels above its mark and the second below, so two close paybacks
            // do not overprint.
            const double labelY =
                i == 0 ? crossing.y() - unit * 6 - smallMetrics.height() : crossing.y() + unit * 6;
            const double textWidth = smallMetrics.horizontalAdvance(s.payback.text);
            // The label is centred on the mark but pushed back inside the plot at either edge.
            const double labelX =
                std::clamp(crossing.x() - textWidth / 2, plot.left(), plot.right() - textWidth);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(labelX, labelY, textWidth + unit, smallMetrics.height()),
                             Qt::AlignLeft | Qt::AlignTop, s.payback.text);
        }
    }
    painter.restore();
}
