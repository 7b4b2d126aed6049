#pragma once

#include <QDialog>

class QPushButton;
class TLink;

// The guide shown before every new project: the four steps of an estimation.
// "&Continue" or a click on a step sets GuideAccepted; "&Go Back" or Esc
// leaves it false.
class TGuideIt : public QDialog
{
    Q_OBJECT

public:
    explicit TGuideIt(QWidget* parent = nullptr);

    // The four step texts, in order.
    const QList<TLink*>& stepTexts() const { return m_steps; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void goOn();

    QList<TLink*> m_steps;
};
