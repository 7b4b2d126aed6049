#include "report/ReportPreview.h"

#include "report/ReportCommands.h"
#include "report/ReportPainter.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <exception>

namespace {

QPrintPreviewWidget* previewWidget(const QPrintPreviewDialog* dialog)
{
    return dialog->findChild<QPrintPreviewWidget*>();
}

// Qt's own texts of its preview actions, as the user's language shows them.
QString previewText(const char* text)
{
    return QCoreApplication::translate("QPrintPreviewDialog", text);
}

} // namespace

ReportPreview::ReportPreview(PreparedReport report, QPrinter* printer, QWidget* parent)
    : QPrintPreviewDialog(printer, parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Energy Estimation Report"));
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paintPages);

    // The report is a fixed portrait Letter document: the orientation
    // switches would only show pages the painter turns back. Printing from
    // the preview takes the same road as the print command (print dialog,
    // page range, failure message) instead of Qt's own.
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            const QString text = action->text();
            if (text == previewText("Portrait") || text == previewText("Landscape")) {
                action->setVisible(false);
            } else if (text == previewText("Print")) {
                disconnect(action, nullptr, this, nullptr);
                connect(action, &QAction::triggered, this, [this] {
                    if (PrintReportShowingFailure(m_report, *this->printer(), this))
                        accept();
                });
            }
        }
    }

    // 100 %: the page at its real size on the screen; neither of the fitting
    // buttons is pressed then.
    for (QActionGroup* group : findChildren<QActionGroup*>()) {
        const QList<QAction*> actions = group->actions();
        const bool fitting = std::any_of(actions.begin(), actions.end(), [](const QAction* a) {
            return a->text() == previewText("Fit width") || a->text() == previewText("Fit page");
        });
        if (!fitting)
            continue;
        group->setExclusive(false);
        for (QAction* action : actions)
            action->setChecked(false);
        group->setExclusive(true);
    }
    if (QPrintPreviewWidget* preview = previewWidget(this)) {
        // The view mode first: choosing it fits the page to the window again.
        preview->setViewMode(QPrintPreviewWidget::SinglePageView);
        preview->setZoomFactor(1.0);
    }

    // Wide enough for a whole Letter page at 100 % beside the scroll bar, and
    // never larger than the screen's free area (title bar and frame included).
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    resize(qMin(1000, free.width() - 20), qMin(980, free.height() - 60));
}

int ReportPreview::pageCount() const
{
    const QPrintPreviewWidget* preview = previewWidget(this);
    return preview ? preview->pageCount() : 0;
}

void ReportPreview::paintPages(QPrinter* printer)
{
    // Whatever goes wrong while drawing stays inside the preview: it shows
    // what could be drawn and no message.
    try {
        RenderReport(m_report, *printer);
    } catch (const std::exception&) {
    } catch (...) {
    }
}
