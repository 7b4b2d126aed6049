/*
 * Shows the E-Mail Report form, with fields for the recipient, subject and message. Create E-Mail
 * writes the report to a PDF file and hands it, with the fields, to the mail program through
 * SendMapiMail. The report data comes from the m_prepare callback at click time, and the recipient
 * from m_address on each programmatic show. The status label reports progress and the outcome, and
 * status() can still read it after the form closes.
 */
#include "report/EmailReportForm.h"

#include "common/DesktopServices.h"
#include "common/GlobalState.h"
#include "common/ScaleForm.h"
#include "report/ReportMail.h"
#include "report/ReportPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include <exception>

namespace {

// The unscaled form size in pixels; the control geometries below are laid out against it before
// ScaleForm runs.
constexpr int FormWidth = 498;
constexpr int FormHeight = 271;

// A right-aligned label beside its field. The buddy lets the label's ampersand shortcut move focus
// to the field, and nullptr gives a plain label.
QLabel* caption(const QString& text, QWidget* buddy, const QRect& geometry, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TEMAILREPORT::TEMAILREPORT(Prepare prepare, CustomerAddress address, QWidget* parent)
    : QDialog(parent), m_prepare(std::move(prepare)), m_address(std::move(address))
{
    setObjectName(QStringLiteral("EMAILREPORT"));
    setWindowTitle(QStringLiteral("E-Mail Report"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(FormWidth, FormHeight);

    m_addr = new QLineEdit(this);
    m_addr->setObjectName(QStringLiteral("Addr"));
    m_addr->setGeometry(80, 12, 406, 24);
    caption(QStringLiteral("To:"), m_addr, QRect(8, 12, 66, 24), this);

    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("SUBJECT"));
    m_subject->setGeometry(80, 42, 406, 24);
    caption(QStringLiteral("Subject:"), m_subject, QRect(8, 42, 66, 24), this);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setGeometry(80, 72, 406, 120);
    m_memo->setTabChangesFocus(true);
    auto* messageCaption = caption(QStringLiteral("Message:"), m_memo, QRect(8, 72, 66, 24), this);
    messageCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);

    caption(QStringLiteral("Status:"), nullptr, QRect(8, 200, 66, 20), this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("MAILSTAT"));
    m_status->setGeometry(80, 200, 406, 20);
    m_status->setStyleSheet(QStringLiteral("color: red;"));

    m_createMail = new QPushButton(QStringLiteral("Create &E-Mail"), this);
    m_createMail->setObjectName(QStringLiteral("CreateMail"));
    // 498 - 12 - 220 - 8 = 258, so Create E-Mail ends 8 pixels left of Go back, which starts at
    // 376; both buttons sit at 271 - 40 = 231.
    m_createMail->setGeometry(FormWidth - 12 - 2 * 110 - 8, FormHeight - 12 - 28, 110, 28);
    m_createMail->setDefault(true);
    connect(m_createMail, &QPushButton::clicked, this, &TEMAILREPORT::CreateMailClick);

    auto* goBack = new QPushButton(QStringLiteral("&Go back"), this);
    goBack->setObjectName(QStringLiteral("GoBack2"));
    goBack->setGeometry(FormWidth - 12 - 110, FormHeight - 12 - 28, 110, 28);
    connect(goBack, &QPushButton::clicked, this, &TEMAILREPORT::GoBackButtonClick);
    // Esc closes the form through QDialog::reject, as "Go back" does.

    ScaleForm(this, 96);
    setFixedSize(size());
}

QString TEMAILREPORT::AttachmentPath()
{
    // Falls back to the system temp folder when none is set; each export writes the same
    // report.pdf name.
    QString folder = globalState().TempPath;
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/report.pdf");
}

QString TEMAILREPORT::status() const
{
    return m_status->text();
}

void TEMAILREPORT::showEvent(QShowEvent* event)
{
    // A spontaneous show, such as a window restored by the window system, keeps the status and
    // recipient as they are.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TEMAILREPORT::FormShow()
{
    m_status->clear();
    // Without an address callback, the recipient field is emptied.
    m_addr->setText(m_address ? m_address() : QString());
}

void TEMAILREPORT::CreateMailClick()
{
    // The button is disabled during the export so that a second click cannot start another one.
    // processEvents repaints the status text without taking user input.
    m_createMail->setEnabled(false);
    m_status->setText(QStringLiteral("Preparing Attachement..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const QString attachment = AttachmentPath();
    bool exported = false;
    try {
        // An exception from preparing or writing the report is treated like a false return.
        exported = WriteReportPdf(m_prepare(), attachment);
    } catch (const std::exception&) {
        // reported below like any other failed export
    }
    if (!exported) {
        services().message(MessageKind::Error,
                           QStringLiteral("An error occurred during export of the report !"),
                           MessageButton::Ok);
        m_createMail->setEnabled(true);
        // A failed export closes the form as rejected, after re-enabling the button for the next
        // show.
        reject();
        return;
    }

    m_status->setText(QStringLiteral("Opening email program..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const int result = SendMapiMail(m_subject->text(), m_memo->toPlainText(), attachment, QString(),
                                    QString(), QString(), m_addr->text());
    // Every failure was reported by the hand-over itself; only a computer
    // without any mail program keeps a status that says so.
    m_status->setText(result == MailProgramMissing ? QStringLiteral("No e-mail program found.")
                                                   : QStringLiteral("Ok"));
    m_createMail->setEnabled(true);
    // The form is accepted whatever SendMapiMail returned; the result shows only in the status
    // text.
    accept();
}

void TEMAILREPORT::GoBackButtonClick()
{
    reject();
}
