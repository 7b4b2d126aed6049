#include "common/ScaleForm.h"

#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <cstdint>

namespace {
const char* const AlignProperty = "ksvAlign";
const char* const AnchorsProperty = "ksvAnchors";

// Internal parts of Qt's compound widgets carry names starting with "qt_";
// they belong to their widget, not to the form.
bool ownedByForm(const QWidget* w)
{
    return !w->isWindow() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// The controls that hold other controls of the form. The children of any
// other widget (the editor of a spin box, the viewport of a memo) are parts
// of that widget.
QList<QWidget*> formChildren(QWidget* parent)
{
    QList<QWidget*> result;
    if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
        for (int i = 0; i < tabs->count(); ++i)
            result << tabs->widget(i);
        return result;
    }
    const QByteArray cls = parent->metaObject()->className();
    const bool container = cls == "QWidget" || cls == "QFrame" || cls == "QGroupBox" ||
                           qobject_cast<QStackedWidget*>(parent) || parent->property("ksvContainer").toBool();
    if (!container && parent->parentWidget() != nullptr && !parent->isWindow())
        return result;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && ownedByForm(w))
            result << w;
    }
    return result;
}

bool isSingleLineEdit(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Places the aligned children of `container`: top and bottom ones across the
// full width, then left and right ones in the height that remains, then the
// client ones in what is left.
void arrangeAligned(QWidget* container)
{
    const QList<QWidget*> children = formChildren(container);
    QRect free = container->rect();
    for (ControlAlign pass : {ControlAlign::Top, ControlAlign::Bottom, ControlAlign::Left,
                              ControlAlign::Right, ControlAlign::Client}) {
        for (QWidget* c : children) {
            if (controlAlign(c) != pass)
                continue;
            const QSize s = c->size();
            switch (pass) {
            case ControlAlign::Top:
                c->setGeometry(free.left(), free.top(), free.width(), s.height());
                free.setTop(free.top() + s.height());
                break;
            case ControlAlign::Bottom:
                c->setGeometry(free.left(), free.bottom() + 1 - s.height(), free.width(), s.height());
                free.setBottom(free.bottom() - s.height());
                break;
            case ControlAlign::Left:
                c->setGeometry(free.left(), free.top(), s.width(), free.height());
                free.setLeft(free.left() + s.width());
                break;
            case ControlAlign::Right:
                c->setGeometry(free.right() + 1 - s.width(), free.top(), s.width(), free.height());
                free.setRight(free.right() - s.width());
                break;
            default:
                c->setGeometry(free);
                break;
            }
        }
    }
}

bool hasAligned(QWidget* container)
{
    for (QWidget* c : formChildren(container))
        if (controlAlign(c) != ControlAlign::None && controlAlign(c) != ControlAlign::Custom)
            return true;
    return false;
}

// One axis of an anchored control after its parent grew by `delta`.
void follow(int& pos, int& len, int delta, bool nearAnchor, bool farAnchor)
{
    if (nearAnchor && farAnchor)
        len += delta;
    else if (farAnchor)
        pos += delta;
    else if (!nearAnchor)
        pos += delta / 2; // unanchored controls keep their place relative to the centre
}

void scaleControl(QWidget* c, int m, int d)
{
    QWidget* p = c->parentWidget();
    const ControlAlign align = controlAlign(c);
    const Anchors anchors = controlAnchors(c);
    const auto S = [m, d](int x) { return Scale(x, m, d); };
    const int W = p->width();
    const int H = p->height();
    int l = c->x(), t = c->y(), w = c->width(), h = c->height();

    if (align == ControlAlign::Client || align == ControlAlign::Custom)
        return;

    if ((align == ControlAlign::Left && anchors.testFlag(Anchor::Right)) ||
        (align == ControlAlign::Right && anchors.testFlag(Anchor::Left)))
        w = W - S(W - w);
    else if (align == ControlAlign::Left || align == ControlAlign::Right)
        w = S(w);

    if ((align == ControlAlign::Top && anchors.testFlag(Anchor::Bottom)) ||
        (align == ControlAlign::Bottom && anchors.testFlag(Anchor::Top))) {
        c->setGeometry(l, t, w, H - S(H - h));
        return;
    }
    if (align == ControlAlign::Top || align == ControlAlign::Bottom)
        h = S(h);

    if (align == ControlAlign::None) {
        const int l0 = l, w0 = w;
        if (anchors.testFlag(Anchor::Left)) {
            l = S(l0);
            w = anchors.testFlag(Anchor::Right) ? W - l - S(W - w0 - l0) : S(w0);
        } else if (anchors.testFlag(Anchor::Right)) {
            w = S(w0);
            l = W - w - S(W - w0 - l0);
        } else {
            l = S(l0);
            w = S(w0);
        }
        const int t0 = t, h0 = h;
        const bool keepHeight = isSingleLineEdit(c);
        if (anchors.testFlag(Anchor::Top)) {
            t = S(t0);
            if (!keepHeight)
                h = anchors.testFlag(Anchor::Bottom) ? H - t - S(H - h0 - t0) : S(h0);
        } else if (anchors.testFlag(Anchor::Bottom)) {
            if (!keepHeight)
                h = S(h0);
            t = H - h - S(H - h0 - t0);
        } else {
            t = S(t0);
            if (!keepHeight)
                h = S(h0);
        }
    }
    c->setGeometry(l, t, w, h);
}

void scaleChildren(QWidget* parent, int m, int d)
{
    for (QWidget* c : formChildren(parent)) {
        scaleControl(c, m, d);
        scaleChildren(c, m, d);
    }
    if (hasAligned(parent))
        arrangeAligned(parent);
}

// A visible container with a keeper follows by its own resize event.
bool followsByItself(const QWidget* w)
{
    return w->isVisible() && w->property("ksvKeepsAnchors").toBool();
}

class AnchorKeeper : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->oldSize().isValid())
                FollowAnchors(static_cast<QWidget*>(watched), resize->oldSize());
        }
        return false;
    }
};
} // namespace

void setControlAlign(QWidget* control, ControlAlign align)
{
    control->setProperty(AlignProperty, int(align));
}

ControlAlign controlAlign(const QWidget* control)
{
    const QVariant v = control->property(AlignProperty);
    return v.isValid() ? ControlAlign(v.toInt()) : ControlAlign::None;
}

void setControlAnchors(QWidget* control, Anchors anchors)
{
    control->setProperty(AnchorsProperty, int(anchors.toInt()));
}

Anchors controlAnchors(const QWidget* control)
{
    const QVariant v = control->property(AnchorsProperty);
    return v.isValid() ? Anchors::fromInt(v.toInt()) : (Anchor::Left | Anchor::Top);
}

int Scale(int x, int screen, int design)
{
    // int32 arithmetic; C++ division truncates towards zero.
    const std::int32_t product = std::int32_t(x) * std::int32_t(screen);
    return std::int32_t(product + design / 2) / std::int32_t(design);
}

// Qt 6 always scales windows for high-DPI screens itself: every size a widget
// is given is in device-independent pixels, which Qt multiplies by the
// screen's device pixel ratio. QScreen::logicalDotsPerInch() is the
// resolution of those device-independent pixels, that is what is left of the
// screen's resolution after Qt's own factor. With Qt's usual settings it is
// 96 on a 96 dpi screen and also on a 120 or 144 dpi screen (where Qt applies
// 1.25 or 1.5 itself), so the forms are not scaled a second time. Only where
// Qt is told to leave part of the factor to the program (for example
// QT_SCALE_FACTOR_ROUNDING_POLICY=Round, or QT_ENABLE_HIGHDPI_SCALING=0) does
// the logical resolution exceed 96, and then exactly that remaining part is
// applied here. macOS counts logical pixels at 72 per inch for the same
// physical size, which corresponds to 96 here.
int ScreenPixelsPerInch(const QWidget* form)
{
    QScreen* screen = form ? form->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    qreal dpi = screen->logicalDotsPerInch();
#ifdef Q_OS_MACOS
    dpi = dpi * 96.0 / 72.0;
#endif
    const int m = qRound(dpi);
    return m > 0 ? m : 96;
}

void ScaleForm(QWidget* form, int design)
{
    ScaleFormTo(form, design, ScreenPixelsPerInch(form));
}

QWidget* FormClient(QWidget* form)
{
    if (auto* main = qobject_cast<QMainWindow*>(form); main && main->centralWidget())
        return main->centralWidget();
    return form;
}

void ResizeClient(QWidget* form, const QSize& size)
{
    QWidget* client = FormClient(form);
    const QSize old = client->size();
    // A form of fixed size keeps a fixed size, the new one.
    const auto resize = [](QWidget* w, const QSize& s) {
        if (w->minimumSize() == w->maximumSize())
            w->setFixedSize(s);
        else
            w->resize(s);
    };
    if (client != form)
        resize(form, form->size() + (size - old));
    resize(client, size);
    if (!followsByItself(client))
        FollowAnchors(client, old);
}

void FollowAnchors(QWidget* container, const QSize& oldSize)
{
    const int dw = container->width() - oldSize.width();
    const int dh = container->height() - oldSize.height();
    if (dw == 0 && dh == 0)
        return;
    for (QWidget* c : formChildren(container)) {
        if (controlAlign(c) != ControlAlign::None)
            continue;
        const Anchors a = controlAnchors(c);
        const QSize before = c->size();
        int x = c->x(), w = c->width(), y = c->y(), h = c->height();
        follow(x, w, dw, a.testFlag(Anchor::Left), a.testFlag(Anchor::Right));
        follow(y, h, dh, a.testFlag(Anchor::Top), a.testFlag(Anchor::Bottom));
        c->setGeometry(x, y, w, h);
        if (c->size() != before && !followsByItself(c))
            FollowAnchors(c, before);
    }
    if (hasAligned(container))
        arrangeAligned(container);
}

void KeepAnchors(QWidget* container)
{
    container->setProperty("ksvKeepsAnchors", true);
    container->installEventFilter(new AnchorKeeper(container));
}

void ScaleFormTo(QWidget* form, int design, int screen)
{
    if (screen == design || design <= 0 || !form)
        return;
    try {
        QWidget* client = FormClient(form);
        ResizeClient(form,
                     QSize(Scale(client->width(), screen, design), Scale(client->height(), screen, design)));
        scaleChildren(client, screen, design);
    } catch (...) {
        // The form keeps whatever sizes it had reached.
    }
}
