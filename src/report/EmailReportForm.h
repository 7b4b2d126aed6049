#pragma once

#include "report/EnergyReport.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The "E-Mail Report" form: recipient, subject and message of an e-mail that
// carries the energy report as a PDF attachment, handed to the user's mail
// program. Made once and kept, so the subject and message stay from one
// e-mail to the next during a run; the recipient is refilled with the
// customer's e-mail address each time the form is shown.
class TEMAILREPORT : public QDialog
{
    Q_OBJECT

public:
    using Prepare = std::function<PreparedReport()>;
    using CustomerAddress = std::function<QString()>;

    TEMAILREPORT(Prepare prepare, CustomerAddress address, QWidget* parent = nullptr);

    // Where the report is put for the e-mail: the temporary folder's
    // "report.pdf", replaced by every e-mail and left in place afterwards.
    static QString AttachmentPath();

    // The status text as the user sees it.
    QString status() const;

public slots:
    // Exports the report to AttachmentPath() without asking, then hands the
    // e-mail to the mail program and closes the form. A failed export says
    // "An error occurred during export of the report !" and sends nothing.
    void CreateMailClick();
    void GoBackButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    Prepare m_prepare;
    CustomerAddress m_address;
    QLineEdit* m_addr = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_createMail = nullptr;
};
