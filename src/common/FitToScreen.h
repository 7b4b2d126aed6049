#pragma once

class QWidget;

// Keeps a window within the available area of its screen (the screen less
// task bars and docks), so that no part of it, no button and no status line
// is ever out of reach on a small or strongly scaled screen.
//
// A window that fits is left exactly as it is. A larger one is brought down
// to the available size and placed inside the area: a window whose layout can
// shrink that far simply becomes smaller; otherwise its content is put into
// a scroll area, so that every control stays reachable by scrolling. A
// fixed-size window loses its fixed size only in that case.
//
// Call it when the window is about to be shown (its screen is known then);
// calling it again changes nothing.
void FitToScreen(QWidget* window);

// Fits every window of the program to its screen as it is about to be shown,
// dialogs and message boxes included (pop-up menus, tool tips and the like
// are not windows in this sense). Installed once at program start.
void KeepWindowsOnScreen();
