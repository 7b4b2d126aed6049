#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

// Helpers of the tests that drive the program's real windows.

// Runs `step` as soon as `window` is the modal window on top, from inside its
// own event loop.
inline void whenModal(QWidget* window, std::function<void()> step)
{
    auto* poll = new QTimer(window);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, window, [poll, window, step] {
        if (!window->isVisible() || QApplication::activeModalWidget() != window)
            return;
        poll->stop();
        poll->deleteLater();
        step();
    });
    poll->start();
}

// The control of `parent` with this object name (A101, L001, PROJECTNAME,
// "R2" ...). A missing control ends the test program with its name: the
// test cannot go on without it.
template <typename T = QPushButton> T* child(QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no control %s in %s", qPrintable(name), qPrintable(parent->objectName()));
    return found;
}

// The button of `form` with this caption that the user can see.
inline QPushButton* visibleButton(QWidget* form, const QString& text)
{
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(form))
            return b;
    return nullptr;
}

// Marks the automatic update question of the first start as answered in the
// settings, for tests of a first start that are not about that question.
void AnswerUpdateQuestion();

// Pictures of the windows, for a look by eye. They are taken only when the
// environment variable KSV_SCREENSHOT_DIR names a folder; otherwise nothing
// is saved and no test depends on them.
bool ScreenshotsWanted();

// Saves `picture` as <KSV_SCREENSHOT_DIR>/<name>.png when pictures are
// wanted. False only when a wanted picture could not be saved.
bool SaveScreenshot(const QPixmap& picture, const QString& name);
