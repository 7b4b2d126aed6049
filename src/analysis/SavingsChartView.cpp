#include "analysis/SavingsChartView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

// The drawing surface: paints the chart over its whole area.
class SavingsChartView::Canvas : public QWidget
{
public:
    explicit Canvas(SavingsChartView* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PaintSavingsChart(painter, QRectF(rect()), m_owner->data(), font());
    }

private:
    SavingsChartView* m_owner;
};

SavingsChartView::SavingsChartView(QWidget* parent) : QWidget(parent)
{
    // The summary stands beside the chart, so the chart keeps the height its
    // axes need in the space the step has below the payback block.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_canvas = new Canvas(this);
    m_canvas->setObjectName(QStringLiteral("SavingsChartCanvas"));
    m_canvas->setMinimumHeight(130);
    m_canvas->setMinimumWidth(320);
    layout->addWidget(m_canvas, 3);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("SavingsSummary"));
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_summary, 2);
    setData(SavingsChartData{});
}

void SavingsChartView::setData(const SavingsChartData& data)
{
    m_data = data;
    // One sentence a line.
    m_summary->setText(SavingsSummary(data).join(QLatin1Char('\n')));
    m_summary->setVisible(!m_summary->text().isEmpty());
    m_canvas->update();
}

QSize SavingsChartView::sizeHint() const
{
    return QSize(560, 170);
}

QSize SavingsChartView::minimumSizeHint() const
{
    return QSize(480, 130);
}
