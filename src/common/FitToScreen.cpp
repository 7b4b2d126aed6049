#include "common/FitToScreen.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The room the window manager's frame takes around a window. Before the
// window is shown the frame is unknown; a title bar and thin borders are
// assumed then.
QSize FrameExtra(const QWidget* window)
{
    const QSize measured = window->frameGeometry().size() - window->geometry().size();
    if (window->isVisible() && measured.width() >= 0 && measured.height() > 0)
        return measured;
    return QSize(8, 32);
}

// Puts the content of the window into a scroll area that fills the window.
void MakeScrollable(QWidget* window)
{
    const QString scrollName = QStringLiteral("FitToScreenScroll");
    if (window->findChild<QScrollArea*>(scrollName, Qt::FindDirectChildrenOnly))
        return;
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        QWidget* central = main->takeCentralWidget();
        if (!central)
            return;
        // A client area laid out by position keeps its size and scrolls.
        const bool laidOut = central->layout() != nullptr;
        if (!laidOut)
            central->setMinimumSize(central->size());
        auto* scroll = new QScrollArea;
        scroll->setObjectName(scrollName);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(central);
        main->setCentralWidget(scroll);
        return;
    }
    QLayout* layout = window->layout();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("FitToScreenContent"));
    if (layout) {
        // Setting a widget's layout on another widget moves it there with
        // the widgets it manages.
        content->setLayout(layout);
    } else {
        content->setMinimumSize(window->size());
    }
    // Children placed by position go along, where they were.
    const auto children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow() || child == content)
            continue;
        const QRect geometry = child->geometry();
        const bool shown = !child->isHidden();
        child->setParent(content);
        child->setGeometry(geometry);
        child->setVisible(shown);
    }
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

} // namespace

void FitToScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize room = available.size() - FrameExtra(window);
    const QSize size = window->size();
    if (size.width() <= room.width() && size.height() <= room.height())
        return;

    const QSize wanted = size.boundedTo(room);
    const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
    const bool fixed = window->minimumSize() == window->maximumSize();
    const bool shrinks = window->layout() && !fixed && smallest.width() <= wanted.width() &&
                         smallest.height() <= wanted.height();
    if (!shrinks) {
        MakeScrollable(window);
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    window->resize(wanted);

    // Place the whole frame inside the available area.
    const QSize frame = wanted + FrameExtra(window);
    QPoint topLeft = window->frameGeometry().topLeft();
    topLeft.setX(qBound(available.left(), topLeft.x(), available.right() + 1 - frame.width()));
    topLeft.setY(qBound(available.top(), topLeft.y(), available.bottom() + 1 - frame.height()));
    window->move(topLeft);
}

namespace {

class WindowFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
                FitToScreen(widget);
        }
        return false;
    }
};

} // namespace

void KeepWindowsOnScreen()
{
    static const QString name = QStringLiteral("KsvWindowFitter");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* fitter = new WindowFitter(qApp);
    fitter->setObjectName(name);
    qApp->installEventFilter(fitter);
}
