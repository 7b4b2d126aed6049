#pragma once

#include "analysis/SavingsChart.h"

#include <QWidget>

class QLabel;

// The savings picture of step 3: the chart "Cumulative savings over 10 years"
// drawn by PaintSavingsChart, the same painter the report uses, with the
// summary sentences under it. It shows the figures it was last given.
class SavingsChartView : public QWidget
{
    Q_OBJECT

public:
    explicit SavingsChartView(QWidget* parent = nullptr);

    void setData(const SavingsChartData& data);
    const SavingsChartData& data() const { return m_data; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    class Canvas;
    SavingsChartData m_data;
    Canvas* m_canvas = nullptr;
    QLabel* m_summary = nullptr;
};
