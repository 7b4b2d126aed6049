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
