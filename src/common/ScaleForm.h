#pragma once

#include <QFlags>
#include <QSize>

class QWidget;

// The program's forms are laid out in pixels of a 96-pixels-per-inch screen,
// each control with an alignment and anchors (kept as properties of the
// widget), and are converted to the screen's resolution when created.

enum class ControlAlign
{
    None,   // placed by its geometry and anchors
    Top,    // takes the full width at the top of its parent
    Bottom, // takes the full width at the bottom
    Left,   // takes the full height at the left
    Right,  // takes the full height at the right
    Client, // fills what the other aligned controls leave
    Custom, // placed by its own code
};

enum class Anchor
{
    Left = 0x1,
    Top = 0x2,
    Right = 0x4,
    Bottom = 0x8,
};
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

void setControlAlign(QWidget* control, ControlAlign align);
ControlAlign controlAlign(const QWidget* control); // None unless set
void setControlAnchors(QWidget* control, Anchors anchors);
Anchors controlAnchors(const QWidget* control); // Left | Top unless set

// A size of the design converted to the screen: (x * screen + design / 2) / design
// in 32-bit integer arithmetic, the division truncating towards zero.
int Scale(int x, int screen, int design);

// The screen resolution a form is scaled to. See ScaleForm.cpp for why this
// is the logical resolution that remains after Qt's own high-DPI scaling.
int ScreenPixelsPerInch(const QWidget* form);

// Converts a form designed at `design` pixels per inch to the screen.
void ScaleForm(QWidget* form, int design);

// The same with an explicit screen resolution. Nothing happens when both are
// equal; any failure is swallowed and the form keeps the sizes it reached.
void ScaleFormTo(QWidget* form, int design, int screen);

// The client area of a form: the central widget of a main window, otherwise
// the form itself.
QWidget* FormClient(QWidget* form);

// Resizes the client area of a form (a main window grows by the same amount)
// and lets the anchored and aligned controls follow, as a resize by the user does.
void ResizeClient(QWidget* form, const QSize& size);

// Moves and stretches the children of `container` after it changed from
// `oldSize` to its current size: anchored controls keep their margins,
// aligned controls are arranged again. Containers among the children that
// changed size are handled the same way.
void FollowAnchors(QWidget* container, const QSize& oldSize);

// Makes the children of `container` follow its size whenever it is resized.
void KeepAnchors(QWidget* container);
