#pragma once

#include "common/TReg.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QPushButton;

// The welcome screen. The very first time it is shown it introduces the
// program; afterwards it offers a new project, an existing project or the
// program setup and reports the choice in WelcomeChoice (0 when closed).
class TWelc : public QDialog
{
    Q_OBJECT

public:
    explicit TWelc(QWidget* parent = nullptr);

    QFrame* introductionPanel() const { return m_intro; }
    QFrame* navigationPanel() const { return m_navigation; }
    QCheckBox* welcomeBox() const { return WelcBox; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void choose(int choice);

    TReg m_reg;
    QFrame* m_intro = nullptr;
    QFrame* m_navigation = nullptr;
    QCheckBox* WelcBox = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_close = nullptr;
};
