#pragma once

#include "properties/ProgramOptions.h"

#include <QDialog>

#include <array>

class LimitedMemo;
class QCheckBox;
class QLabel;
class TLink;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The "Program Properties" dialog. The user sees the switches L1, L6 and L8,
// the link to the proxy settings and the two address texts; the other
// options are held by controls kept out of sight, so they keep what the
// settings give them. The dialog is created once and shown modally any
// number of times.
class TMULTIP : public QDialog
{
    Q_OBJECT

public:
    // `updateLink` (not owned) may also be given later with setUpdateLink.
    explicit TMULTIP(QWidget* parent = nullptr, UpdateSettingsLink* updateLink = nullptr);
    ~TMULTIP() override;

    void setUpdateLink(UpdateSettingsLink* link) { m_options.setUpdateLink(link); }

    // Settings -> controls and process-wide state (main window, before the
    // dialog is shown from its Properties command, and at start-up).
    void Load_OPT();
    // Controls -> settings and process-wide state; "&Save and Exit".
    void Save_Opt();

    // The texts the report prints, as the memos hold them now (also after
    // "&Cancel": what the user typed stays until the dialog is shown again).
    QStringList CompanyInfoLines() const;
    QStringList PreparedByLines() const;

    // What a loaded project sets: the power unit and the currency choice
    // (0 euro, 1 dollar, 2 custom).
    void setPowerUnit(bool kw);
    void setCurrencyButton(int button);

    TReg& REGIST() { return m_options.REGIST(); }
    ProgramOptions& options() { return m_options; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void SaveClick();
    void HelpClick();
    void ProxyClick();

    void showControls();
    void takeControls();

    ProgramOptions m_options;
    QTabWidget* m_pages = nullptr;
    std::array<QCheckBox*, 9> m_L{};
    QRadioButton* m_KW = nullptr;
    QRadioButton* m_HP = nullptr;
    std::array<QRadioButton*, 3> m_CUR{};
    QLineEdit* m_CURRCUSTOM = nullptr;
    QLineEdit* m_LOGOFILEN = nullptr;
    LimitedMemo* m_PRBY = nullptr;
    LimitedMemo* m_CompanyInfo = nullptr;
    TLink* m_proxyLink = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};
