#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TLink;

// The about box: the version and the maker's web address over the program's
// picture.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return m_version; }
    TLink* link() const { return m_link; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_version = nullptr;
    TLink* m_link = nullptr;
};
