#include "analysis/TFANFORM.h"
#include "analysis/UnitCaptions.h"

#include "common/ScaleForm.h"

#include "analysis/EnergyCalculation.h"
#include "analysis/FormStyle.h"
#include "analysis/InputValidation.h"
#include "analysis/SavingsChartView.h"
#include "common/DesktopServices.h"
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "properties/ProgramOptions.h"
#include "report/ReportCommands.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor qtColor(TextColor color)
{
    switch (color) {
    case TextColor::Red:
        return QColor(Qt::red);
    case TextColor::Blue:
        return QColor(Qt::blue);
    case TextColor::Black:
        break;
    }
    return QColor(Qt::black);
}

} // namespace

TFANFORM::TFANFORM(QWidget* parent) : QDialog(parent)
{
    // FormCreate.
    setObjectName(QStringLiteral("FANFORM"));
    setWindowTitle(QStringLiteral("Kestrova Energy Savings Estimator"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(1000, 700);
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSize(9);
    setFont(formFont);

    m_report = std::make_unique<ReportCommands>([this] { return prepareReport(); }, this);
    m_report->setCustomerAddress([this] { return text(QStringLiteral("EmailFor")); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(m_pages);

    QVBoxLayout* body = nullptr;
    QWidget* page = stepPage(QStringLiteral("Step 1."), QStringLiteral("Customer Information"), &body);
    buildCustomerStep(page);
    m_pages->addTab(page, QStringLiteral("Customer Information"));
    page = stepPage(QStringLiteral("Step 2."), QStringLiteral("System Data"), &body);
    buildSystemStep(page);
    m_pages->addTab(page, QStringLiteral("System Data"));
    page = stepPage(QStringLiteral("Step 3."), QStringLiteral("Energy Savings Calculation Overview"), &body);
    buildResultStep(page);
    m_pages->addTab(page, QStringLiteral("Energy Savings Calculation "));
    page = stepPage(QStringLiteral("Step 4."), QStringLiteral("Energy Estimation Report"), &body);
    buildReportStep(page);
    m_pages->addTab(page, QStringLiteral("Energy Estimation Report "));

    // Every named field and label is reachable by its name.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (!edit->objectName().isEmpty())
            m_edits.insert(edit->objectName(), edit);
    for (QLabel* l : findChildren<QLabel*>())
        if (!l->objectName().isEmpty())
            m_labels.insert(l->objectName(), l);

    connect(m_pages, &QTabWidget::currentChanged, this, &TFANFORM::PageControl1Change);

    ScaleForm(this, 96);
    m_pages->setCurrentIndex(0);
    updateDefaultButton();
    AssignFieldTags();
    globalState().AnalysisFormReady = true;
}

TFANFORM::~TFANFORM() = default;

// ------------------------------------------------------------ named texts

QString TFANFORM::text(const QString& name) const
{
    if (QLineEdit* edit = m_edits.value(name))
        return edit->text();
    if (QLabel* l = m_labels.value(name))
        return l->text();
    return QString();
}

void TFANFORM::setText(const QString& name, const QString& text)
{
    if (QLineEdit* edit = m_edits.value(name)) {
        if (CustomerFieldNames().contains(name))
            keepLoadedText(edit, text);
        edit->setText(text);
    } else if (QLabel* l = m_labels.value(name)) {
        l->setText(text);
        // The calculation note is a line of its own only when it says something.
        if (name == CalculationNoteName)
            l->setVisible(!text.isEmpty());
    }
}

TextColor TFANFORM::color(const QString& name) const
{
    return m_colors.value(name, TextColor::Black);
}

void TFANFORM::setColor(const QString& name, TextColor color)
{
    QLabel* l = m_labels.value(name);
    if (!l)
        return;
    m_colors.insert(name, color);
    FormStyle::setLabelColor(l, qtColor(color));
}

// ------------------------------------------------- binding to the table

QLineEdit* TFANFORM::entryField(const QString& name) const
{
    QLineEdit* edit = m_edits.value(name);
    return m_entryFields.contains(edit) ? edit : nullptr;
}

int TFANFORM::fieldTag(const QLineEdit* field) const
{
    return field ? field->property("Tag").toInt() : 0;
}

void TFANFORM::AssignFieldTags()
{
    const ParameterTable& table = parameterTable();
    const int count = qMin(globalState().ParameterCount, ParameterList::Capacity);
    for (int i = 1; i <= count; ++i) {
        const ParameterDefinition& d = table.Current[i];
        if (d.CodeLetter != 'A' || d.CodeDigit != '1')
            continue;
        if (d.CodeNumber < 1 || d.CodeNumber > 20) {
            services().message(MessageKind::Error, QStringLiteral("TAG NUMBER A1 NOT FOUND!"),
                               MessageButton::Ok);
            services().terminate(1);
        }
        m_entryFields.at(d.CodeNumber - 1)->setProperty("Tag", i);
    }
}

const ParameterDefinition* TFANFORM::slotOf(const QLineEdit* field) const
{
    const int tag = fieldTag(field);
    if (tag < 1 || tag > ParameterList::Capacity || !parameterTable().Current[tag].Defined)
        return nullptr;
    return &parameterTable().Current[tag];
}

void TFANFORM::set_fields(FieldTransfer mode)
{
    // A fatal message shown during a transfer takes the activation away from
    // the form; that must not start the transfer again.
    if (m_transferring)
        return;
    const QScopedValueRollback<bool> transferring(m_transferring, true);
    // A101 .. A120 in this order.
    for (QLineEdit* field : std::as_const(m_entryFields))
        INITIALIZE_EDIT(field, mode);
}

void TFANFORM::INITIALIZE_EDIT(QLineEdit* field, FieldTransfer mode)
{
    // A field that names no defined slot of the table cannot be transferred:
    // the binding between form and table is broken.
    if (!slotOf(field)) {
        services().message(MessageKind::Warning, QStringLiteral("LIST TAG NUMBER = 0"), MessageButton::Yes);
        services().terminate(1);
    }
    ParameterDefinition& slot = parameterTable().Current[fieldTag(field)];
    if (mode == FieldTransfer::Load) {
        field->setEnabled(true);
        field->setText(FormatNumber(DecimalsForStep(slot.RangeStep), slot.Value));
        field->update();
    } else {
        // No range test here: an empty field stores 0.
        slot.Value = ReadNumber(field->text());
    }
}

// ------------------------------------------------------- form events

void TFANFORM::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        if (QWidget* p = parentWidget()) {
            const QRect owner = p->window()->geometry();
            move(owner.center() - QPoint(width() / 2, height() / 2));
        }
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFANFORM::hideEvent(QHideEvent* event)
{
    // Closing the form loses its activation: the typed values go to the table.
    // The entry field being typed in is left as well, so it is checked first,
    // as when the focus moves on; otherwise an entry out of range would be
    // stored and saved as typed.
    if (!event->spontaneous() && globalState().AnalysisFormReady) {
        auto* field = qobject_cast<QLineEdit*>(focusWidget());
        if (field && m_entryFields.contains(field) && field->isVisibleTo(this))
            leaveField(field);
        FormDeactivate();
    }
    QDialog::hideEvent(event);
}

bool TFANFORM::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        FormActivate();
        break;
    case QEvent::WindowDeactivate:
        if (isVisible())
            FormDeactivate();
        break;
    case QEvent::KeyPress: {
        // Esc presses the Go Back button of the step shown (the cancel button).
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (QPushButton* back = m_goBackButtons.value(m_pages->currentIndex()))
                back->click();
            return true;
        }
        // Enter that no button took presses the Continue button of the step
        // shown. The dialog's own default-button tracking cannot be trusted
        // here: a button that had the focus when its step was left can stay
        // the default while hidden, and Enter would then do nothing.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)) {
            if (QPushButton* next = m_continueButtons.value(m_pages->currentIndex()))
                next->click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::event(event);
}

void TFANFORM::FormShow()
{
    setDynamicCaptions();
    updateCustomerNotice();
    m_pages->setCurrentIndex(0);
    raise();
    if (globalState().AnalysisFormReady)
        set_fields(FieldTransfer::Load);
    clearCorrections(); // they belong to the texts just replaced
    setWindowTitle(QStringLiteral("Kestrova Energy Saving Estimator, Active Project: Dryer Application"));
    recalculate();
    // Typing starts in the first field of step 1.
    if (QWidget* first = m_edits.value(QStringLiteral("PROJECTNAME")))
        first->setFocus(Qt::OtherFocusReason);
}

void TFANFORM::FormActivate()
{
    AssignFieldTags();
}

void TFANFORM::FormDeactivate()
{
    set_fields(FieldTransfer::Store);
}

void TFANFORM::setDynamicCaptions()
{
    ShowDynamicUnitCaptions(*this);
}

void TFANFORM::updateCustomerNotice()
{
    const bool show = !globalState().ShowCustomerInfo;
    for (const char* name : {"NOTE1", "NOTE2", "NOTE3"})
        m_labels.value(QString::fromLatin1(name))->setVisible(show);
}

// --------------------------------------------------------- navigation

void TFANFORM::updateDefaultButton()
{
    // Each step shown presses its own Continue button on Enter.
    const int index = m_pages->currentIndex();
    for (int i = 0; i < m_continueButtons.size(); ++i)
        if (QPushButton* next = m_continueButtons.at(i))
            next->setDefault(i == index);
}

void TFANFORM::PageControl1Change(int index)
{
    Q_UNUSED(index);
    updateDefaultButton();
    if (globalState().AnalysisFormReady)
        recalculate();
}

void TFANFORM::recalculate()
{
    Recalculate(*this);
    const GlobalState& g = globalState();
    m_chart->setData(
        SavingsChartFor(g.Inputs, g.Results, text(CalculationNoteName).isEmpty(), g.CurrencySymbol));
}

void TFANFORM::CONTINUECLICK()
{
    recalculate();
    m_pages->setCurrentIndex(qMin(m_pages->currentIndex() + 1, m_pages->count() - 1));
}

void TFANFORM::GOBACKCLICK()
{
    recalculate();
    m_pages->setCurrentIndex(qMax(m_pages->currentIndex() - 1, 0));
}

void TFANFORM::GoBackButtonClick()
{
    close();
}

void TFANFORM::CloseStep4Click()
{
    close();
}

void TFANFORM::showHelp(const QString& topic)
{
    services().showHelp(topic);
}

void TFANFORM::ResetbuttonClick()
{
    static const char* const texts[20] = {"11", "260",   "350", nullptr, "120", "95",   "97",
                                          "0",  nullptr, "4",   "60",    "30",  "20",   "120",
                                          "70", "13",    "11",  "6",     "0",   nullptr};
    for (int n = 1; n <= 20; ++n) {
        QString value;
        if (n == 4)
            value = FormatNumber(2, 0.08);
        else if (n == 9)
            value = FormatNumber(0, 4000);
        else if (n == 20)
            value = FormatNumber(0, 10000);
        else
            value = QString::fromLatin1(texts[n - 1]);
        m_entryFields.at(n - 1)->setText(value);
    }
    clearCorrections();
    globalState().ProjectModified = true;
}

void TFANFORM::ResetButton2Click()
{
    for (const QString& name : CustomerFieldNames()) {
        m_edits.value(name)->clear();
        keepLoadedText(m_edits.value(name), QString());
    }
    globalState().ProjectModified = true;
}

void TFANFORM::ReportLayoutClick()
{
    if (showProperties)
        showProperties();
    updateCustomerNotice();
}

void TFANFORM::SaveStep4Click()
{
    set_fields(FieldTransfer::Store);
    if (saveProject)
        saveProject();
}

// ------------------------------------------------------ report commands

PreparedReport TFANFORM::prepareReport() const
{
    const ReportOptions options =
        reportOptions ? reportOptions() : ReportOptionsFromProgram(ProgramOptions());
    return PrepareEnergyReport(*this, options);
}

void TFANFORM::PreviewReport()
{
    m_report->PreviewReport();
}

void TFANFORM::PrintReport()
{
    m_report->PrintReport();
}

void TFANFORM::ExportReport()
{
    m_report->ExportReport(m_exportSelection->currentIndex());
}

void TFANFORM::mailReport()
{
    m_report->mailReport();
}

// ------------------------------------------- key filter and field checks

bool TFANFORM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_labels.value(QStringLiteral("NOTE3"))) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ReportLayoutClick();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && m_entryFields.contains(field)) {
        if (event->type() == QEvent::KeyPress) {
            if (!KEYLOCK(field, static_cast<QKeyEvent*>(event)))
                return true; // swallowed, silently
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field for another control of the form checks it;
            // the window losing activation or a context menu opening does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                leaveField(field);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFANFORM::KEYLOCK(QLineEdit* field, const QKeyEvent* key) const
{
    Q_UNUSED(field);
    const GlobalState& g = globalState();
    // The clipboard keys do nothing in these fields, whichever key sequence
    // the platform binds to them.
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
        key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
        key->matches(QKeySequence::Redo))
        return false;
    switch (key->key()) {
    // Keys that move between controls, press the default or cancel button or
    // edit without typing a character.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        // Ctrl with a letter (or @ [ \ ] ^ _) types a control character.
        if (key->key() >= Qt::Key_At && key->key() <= Qt::Key_Underscore)
            return false;
    }
    const QString typed = key->text();
    if (typed.isEmpty())
        return true; // cursor keys, Home, End and the like type nothing
    for (QChar c : typed) {
        if (c == QChar(8))
            continue;
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || !KeylockAllows(c, g.DecimalSep, g.ThousandSep))
            return false;
    }
    return true;
}

void TFANFORM::filterEditedText(QLineEdit* field)
{
    clearCorrection(field);
    // Text that arrives other than by typing (the context menu's Paste,
    // dragging) keeps only the characters the key filter lets through.
    const GlobalState& g = globalState();
    const QString edited = field->text();
    const QString kept = KeylockFilter(edited, g.DecimalSep, g.ThousandSep);
    if (kept != edited) {
        const int cursor = field->cursorPosition();
        const int keptBeforeCursor =
            int(KeylockFilter(edited.left(cursor), g.DecimalSep, g.ThousandSep).size());
        field->setText(kept);
        field->setCursorPosition(keptBeforeCursor);
    }
    globalState().ProjectModified = true;
}

void TFANFORM::leaveField(QLineEdit* field)
{
    if (LeaveCheckFor(field->objectName()) == LeaveCheck::A110Exit)
        A110Exit(field);
    else
        CheckRange(field);
}

void TFANFORM::CheckRange(QLineEdit* field)
{
    const ParameterDefinition* slot = slotOf(field);
    if (!slot)
        return;
    if (field->text().isEmpty()) {
        // The field stays empty, but it is stored as 0.
        showCorrection(field, QStringLiteral("an empty entry counts as %1.")
                                  .arg(FormatNumber(DecimalsForStep(slot->RangeStep), 0)));
        return;
    }
    const FieldCorrection c = ::CheckRange(field->text(), *slot);
    if (c.beep)
        services().beep();
    if (c.text != field->text())
        field->setText(c.text);
    field->update();
    showCorrection(field, c.note);
}

void TFANFORM::A110Exit(QLineEdit* field)
{
    const ParameterDefinition* slot = slotOf(field);
    if (!slot)
        return;
    const FieldCorrection c = ::A110Exit(field->text(), *slot);
    if (c.beep)
        services().beep();
    if (c.text != field->text())
        field->setText(c.text);
    field->update();
    showCorrection(field, c.note);
    if (c.modified)
        globalState().ProjectModified = true;
}

void TFANFORM::showCorrection(QLineEdit* field, const QString& note)
{
    if (note.isEmpty())
        return;
    // The line names the field by its caption; the handicap's has no colon of its own.
    QString caption = field->property("caption").toString();
    if (!caption.endsWith(QLatin1Char(':')))
        caption += QLatin1Char(':');
    m_corrections.insert(field, caption + QLatin1Char(' ') + note);
    clearCorrection(nullptr);
}

void TFANFORM::clearCorrection(QLineEdit* field)
{
    m_corrections.remove(field);
    // One line per corrected field, in the order the fields stand on the step.
    QList<QLineEdit*> fields = m_corrections.keys();
    std::sort(fields.begin(), fields.end(), [](const QLineEdit* a, const QLineEdit* b) {
        return a->property("stepOrder").toInt() < b->property("stepOrder").toInt();
    });
    QStringList lines;
    for (QLineEdit* f : std::as_const(fields))
        lines << m_corrections.value(f);
    m_correctionLines->setText(lines.join(QLatin1Char('\n')));
    m_correctionLines->setVisible(!lines.isEmpty());
}

void TFANFORM::clearCorrections()
{
    m_corrections.clear();
    clearCorrection(nullptr);
}

void TFANFORM::keepLoadedText(QLineEdit* field, const QString& text)
{
    const int limit = field->property("typingLimit").toInt();
    field->setMaxLength(qMax(limit, int(text.size())));
}
