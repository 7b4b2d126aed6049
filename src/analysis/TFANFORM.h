#pragma once

#include "analysis/AnalysisTexts.h"
#include "report/EnergyReport.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class ReportCommands;
class SavingsChartView;

// The direction of a transfer between the entry fields and the parameter
// table: Load fills the fields from the table, Store writes them into it.
enum class FieldTransfer
{
    Load,
    Store,
};

// The analysis wizard: one dryer estimation in four steps (customer
// information, system data, the savings calculation and the report). It is
// created once and shown modally for every project, so its fields keep their
// texts from one showing to the next. Its texts are reachable by control name
// through AnalysisTexts.
class TFANFORM : public QDialog, public AnalysisTexts
{
    Q_OBJECT

public:
    // The design value of every entry field's Tag, replaced by AssignFieldTags.
    static constexpr int DesignTag = 228;

    explicit TFANFORM(QWidget* parent = nullptr);
    ~TFANFORM() override;

    // AnalysisTexts over the form's fields and labels. Unknown names read as
    // an empty text and are ignored when written.
    QString text(const QString& name) const override;
    void setText(const QString& name, const QString& text) override;
    TextColor color(const QString& name) const override;
    void setColor(const QString& name, TextColor color) override;

    // Binds the entry fields A101 .. A120 to their parameter slots (the Tag).
    void AssignFieldTags();
    // Loads every entry field from the current parameter table, or stores
    // every entry field into it.
    void set_fields(FieldTransfer mode);
    // The transfer of one entry field.
    void INITIALIZE_EDIT(QLineEdit* field, FieldTransfer mode);

    // The entry field with that name (A101 .. A120), or nullptr.
    QLineEdit* entryField(const QString& name) const;
    // The Tag of an entry field: the ListNo of its parameter.
    int fieldTag(const QLineEdit* field) const;

    // Shows the customer-information notice exactly when the option to show
    // customer information on the report is off.
    void updateCustomerNotice();

    // Set by the application. showProperties shows the program properties
    // modally (from "Report Layout" and the "here." link); the notice is
    // updated when it returns. saveProject runs the main window's Save
    // Project command; "Save Estimation" stores the fields in the table first.
    std::function<void()> showProperties;
    std::function<void()> saveProject;
    // Set by the application: the report options of the program properties
    // as they are at that moment. Without it the report uses the program's
    // switches and titles and no dealer texts.
    std::function<ReportOptions()> reportOptions;

    // The report of the form's texts as they are now, prepared afresh.
    PreparedReport prepareReport() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void PageControl1Change(int index);
    void CONTINUECLICK();
    void GOBACKCLICK();
    void GoBackButtonClick();
    void CloseStep4Click();
    void ResetbuttonClick();
    void ResetButton2Click();
    void ReportLayoutClick();
    void SaveStep4Click();
    void PreviewReport();
    void PrintReport();
    void ExportReport();
    void mailReport();
    void showHelp(const QString& topic);

    // Key filter and leave-field checks of the entry fields.
    bool KEYLOCK(QLineEdit* field, const class QKeyEvent* key) const;
    void CheckRange(QLineEdit* field);
    void A110Exit(QLineEdit* field);
    // The check of an entry field that the user leaves (CheckRange or A110Exit).
    void leaveField(QLineEdit* field);
    void filterEditedText(QLineEdit* field);

    void setDynamicCaptions();
    void updateDefaultButton();
    // Recalculate over the form's texts, then the savings chart of step 3.
    void recalculate();
    // The correction a leave-field check made, shown under the fields of
    // step 2 until the field is edited again.
    void showCorrection(QLineEdit* field, const QString& note);
    void clearCorrection(QLineEdit* field);
    void clearCorrections();
    // A customer field's limit holds for typing and pasting only: a longer
    // text set by the program (a loaded project) is kept whole.
    void keepLoadedText(QLineEdit* field, const QString& text);
    void buildCustomerStep(QWidget* page);
    void buildSystemStep(QWidget* page);
    void buildResultStep(QWidget* page);
    void buildReportStep(QWidget* page);
    QVBoxLayout* reportCommandRow(QWidget* page, const QString& icon, const QString& linkName,
                                  const QString& caption, const QString& description,
                                  void (TFANFORM::*command)());
    QWidget* stepPage(const QString& marker, const QString& heading, QVBoxLayout** body);
    QPushButton* button(const QString& name, const QString& caption, const QString& hint);
    struct StepButtons
    {
        QPushButton* back = nullptr;
        QPushButton* next = nullptr;
    };
    StepButtons stepButtons(QWidget* page, const QList<QPushButton*>& leading, const QString& helpName,
                            const QString& helpTopic, const QString& backName, const QString& backHint,
                            const QString& nextName);
    QLabel* label(const QString& name, const QString& caption, QWidget* parent = nullptr);
    QLineEdit* entry(const QString& name, int maxLength, const QString& hint);
    const struct ParameterDefinition* slotOf(const QLineEdit* field) const;

    QTabWidget* m_pages = nullptr;
    std::unique_ptr<ReportCommands> m_report;
    QComboBox* m_exportSelection = nullptr;
    QList<QLineEdit*> m_entryFields; // A101 .. A120 in number order
    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QLabel*> m_labels;
    QHash<QString, TextColor> m_colors;
    QList<QPushButton*> m_continueButtons;
    QList<QPushButton*> m_goBackButtons;
    QHash<QLineEdit*, QString> m_corrections; // entry field -> its correction line
    QLabel* m_correctionLines = nullptr;
    SavingsChartView* m_chart = nullptr;
    bool m_transferring = false;
};
