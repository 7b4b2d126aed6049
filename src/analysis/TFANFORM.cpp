#include "analysis/TFANFORM.h"
#include "analysis/UnitCaptions.h"

#include "common/ScaleForm.h"

#include "analysis/EnergyCalculation.h"
#include "analysis/InputValidation.h"
#include "common/DesktopServices.h"
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QColor HeadingBlue(0x00, 0x00, 0xc0);
const QColor Grey(0x80, 0x80, 0x80);
const QString DutyCycleHint = QStringLiteral("Enter duty cycle percentage, total 100%");

// Fields whose leaving is checked by A110Exit; the others use CheckRange.
bool usesA110Exit(const QString& name)
{
    return name == QLatin1String("A115") || name == QLatin1String("A116") || name == QLatin1String("A117") ||
           name == QLatin1String("A118") || name == QLatin1String("A119");
}

QString entryName(int number)
{
    return QStringLiteral("A1%1").arg(number, 2, 10, QLatin1Char('0'));
}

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

void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Font and colour of a label; a point size of 0 keeps the form's size.
void styleLabel(QLabel* label, const QColor& color, bool bold = false, int pointSize = 0)
{
    QFont font = label->font();
    font.setBold(bold);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    label->setFont(font);
    setLabelColor(label, color);
}

void grey(QLabel* label)
{
    styleLabel(label, Grey);
}

void blueHeading(QLabel* label)
{
    styleLabel(label, HeadingBlue, true, 10);
}

void bold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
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

// ---------------------------------------------------------------- building

QWidget* TFANFORM::stepPage(const QString& marker, const QString& heading, QVBoxLayout** body)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("StepPanel%1").arg(m_pages->count() + 1));
    // The step marker: a yellow square holding the step number, as the guide
    // shown before a new project describes it.
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette panelColors = panel->palette();
    panelColors.setColor(QPalette::Window, QColor(0xff, 0xe8, 0x4d));
    panelColors.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(panelColors);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(14, 6, 14, 6);
    auto* markerLabel = new QLabel(marker, panel);
    markerLabel->setObjectName(QStringLiteral("StepMarker%1").arg(m_pages->count() + 1));
    styleLabel(markerLabel, Qt::black, true, 16);
    panelLayout->addWidget(markerLabel);
    header->addWidget(panel);
    auto* headingLabel = new QLabel(heading, page);
    headingLabel->setObjectName(QStringLiteral("StepHeading%1").arg(m_pages->count() + 1));
    styleLabel(headingLabel, QColor(0x1f, 0x3f, 0x7f), true, 15);
    header->addSpacing(12);
    header->addWidget(headingLabel);
    header->addStretch(1);
    layout->addLayout(header);

    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    *body = layout;
    return page;
}

QPushButton* TFANFORM::button(const QString& name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setMinimumWidth(100);
    return b;
}

// The row at the bottom of steps 1 to 3: the grey line that asks for
// "Continue", then Help, Go Back and Continue; `leading` buttons stand at its
// left (their tab order up to the first of them is the caller's). Help shows
// `helpTopic`; Continue goes to the next step. The caller connects Go Back.
TFANFORM::StepButtons TFANFORM::stepButtons(QWidget* page, const QList<QPushButton*>& leading,
                                            const QString& helpName, const QString& helpTopic,
                                            const QString& backName, const QString& backHint,
                                            const QString& nextName)
{
    StepButtons row;
    QPushButton* help = button(helpName, QStringLiteral("&Help"), QStringLiteral("Get Help!"));
    row.back = button(backName, QStringLiteral("&Go Back"), backHint);
    row.next = button(nextName, QStringLiteral("&Continue"), QStringLiteral("Continue to next step!"));
    auto* proceedLine = new QLabel(QStringLiteral("Click on \"Continue\" button to proceed."), page);
    grey(proceedLine);

    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : leading)
        bottom->addWidget(b);
    if (!leading.isEmpty())
        bottom->addSpacing(20);
    bottom->addWidget(proceedLine);
    bottom->addStretch(1);
    bottom->addWidget(help);
    bottom->addWidget(row.back);
    bottom->addWidget(row.next);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(bottom);

    if (!leading.isEmpty())
        setTabOrder(leading.back(), help);
    setTabOrder(help, row.back);
    setTabOrder(row.back, row.next);

    connect(help, &QPushButton::clicked, this, [this, helpTopic] { showHelp(helpTopic); });
    connect(row.next, &QPushButton::clicked, this, &TFANFORM::CONTINUECLICK);
    m_continueButtons << row.next;
    m_goBackButtons << row.back;
    return row;
}

QLabel* TFANFORM::label(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* TFANFORM::entry(const QString& name, int maxLength, const QString& hint)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setToolTip(hint);
    e->setFixedWidth(90);
    e->setAlignment(Qt::AlignRight);
    return e;
}

void TFANFORM::buildCustomerStep(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());

    auto* columns = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    struct Row
    {
        const char* name;
        const char* caption;
        int maxLength;
    };
    static const Row rows[] = {
        {"PROJECTNAME", "Project Name:", 60}, {"PREPFOR", "Name:", 60},
        {"Titlefor", "Title:", 60},           {"Companyfor", "Company:", 60},
        {"AddressFor", "Address:", 60},       {"ZipFor", "City / State / Zip", 60},
        {"CountryFor", "Country:", 60},       {"Telfor", "Telephone number:", 35},
        {"Faxfor", "Fax number:", 35},        {"EmailFor", "E-Mail Address:", 60},
    };
    QWidget* previous = nullptr;
    int r = 0;
    for (const Row& row : rows) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(row.name));
        edit->setMaxLength(row.maxLength);
        edit->setFixedWidth(360);
        auto* caption = new QLabel(QString::fromLatin1(row.caption), page);
        caption->setBuddy(edit);
        grid->addWidget(caption, r, 0, Qt::AlignRight);
        grid->addWidget(edit, r, 1);
        ++r;
        // Any change the user makes to the customer data is a change of the project.
        connect(edit, &QLineEdit::textEdited, this, [] { globalState().ProjectModified = true; });
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
        if (r == 1)
            edit->setToolTip(QStringLiteral("Enter project name here"));
    }
    columns->addLayout(grid);
    columns->addSpacing(30);
    auto* info =
        new QLabel(QStringLiteral("Please enter your customer's information on the left hand side of this "
                                  "screen. This information will be displayed together with the energy "
                                  "savings estimation results on the final report."),
                   page);
    info->setObjectName(QStringLiteral("CustomerInfoText"));
    info->setWordWrap(true);
    styleLabel(info, Grey, false, 11);
    info->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    columns->addWidget(info, 1);
    columns->addSpacing(20);
    layout->addLayout(columns);
    layout->addStretch(1);

    auto* notice = new QHBoxLayout;
    notice->setSpacing(0); // NOTE2 ends with the blank before "here."
    QLabel* note1 = label(QStringLiteral("NOTE1"), QStringLiteral("NOTE:"), page);
    bold(note1);
    m_colors.insert(note1->objectName(), TextColor::Red);
    setLabelColor(note1, Qt::red);
    QLabel* note2 =
        label(QStringLiteral("NOTE2"),
              QStringLiteral("Customer information is currently disabled and will not show on the "
                             "final report, to enable click "),
              page);
    QLabel* note3 = label(QStringLiteral("NOTE3"), QStringLiteral("here."), page);
    m_colors.insert(note3->objectName(), TextColor::Blue);
    setLabelColor(note3, Qt::blue);
    note3->setCursor(Qt::PointingHandCursor);
    note3->setToolTip(QStringLiteral("Click here to change customer information setting."));
    note3->installEventFilter(this);
    notice->addWidget(note1);
    notice->addSpacing(4);
    notice->addWidget(note2);
    notice->addWidget(note3);
    notice->addStretch(1);
    layout->addLayout(notice);

    QPushButton* reportLayout = button(QStringLiteral("ReportLayout"), QStringLiteral("&Report Layout"),
                                       QStringLiteral("View/Edit Report layout"));
    QPushButton* reset = button(QStringLiteral("ResetButton2"), QStringLiteral("&Reset"),
                                QStringLiteral("Clear customer information"));
    const StepButtons row =
        stepButtons(page, {reportLayout, reset}, QStringLiteral("HelpButton"), QStringLiteral("STEP1"),
                    QStringLiteral("GoBackButton"), QStringLiteral("GO back to the main menu"),
                    QStringLiteral("ContinueButton"));
    setTabOrder(previous, reportLayout);
    setTabOrder(reportLayout, reset);
    connect(reportLayout, &QPushButton::clicked, this, &TFANFORM::ReportLayoutClick);
    connect(reset, &QPushButton::clicked, this, &TFANFORM::ResetButton2Click);
    connect(row.back, &QPushButton::clicked, this, &TFANFORM::GoBackButtonClick);
}

void TFANFORM::buildSystemStep(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());

    struct Field
    {
        int number;
        const char* group;
        const char* caption;
        const char* unit;
        int maxLength;
        bool dutyHint;
    };
    // The visible fields in tab order, grouped; the first five groups stand
    // in the left column, the others in the right one.
    static const Field fields[] = {
        {2, "Normal Operation", "Days per Year of Operation:", "Days", 6, false},
        {1, "Normal Operation", "Hours per Day of Operation:", "Hours", 6, false},
        {3, "Normal Operation", "Average Cars per Day:", "Cars", 6, false},
        {10, "Peak Demand Operation", "Peak Demand Hours per Day:", "Hours", 6, true},
        {11, "Peak Demand Operation", "Average Cars per Peak Demand Hour:", "Cars", 6, true},
        {12, "Job Information", "Job Spacing:", "Feet", 6, true},
        {14, "Job Information", "Chain Speed:", "Cars / Hour", 6, true},
        {13, "Job Information", "Programmed Look Back Distance:", "Feet", 6, true},
        {5, "Dryer Fan Motor Data", "Total Motor Power:", "HP", 6, false},
        {6, "Dryer Fan Motor Data", "Motor Efficiency:", "%", 6, false},
        {4, "Utility Data / Rebate", "Cost per kWh:", "$", 6, false},
        {8, "Utility Data / Rebate", "Rebate:", "$/HP", 6, false},
        {9, "Equipment Cost", "Kestrova:", "$", 10, false},
        {20, "Equipment Cost", "Other Dryer Equipment:", "$", 10, false},
        {15, "Other", "Reduced Speed Runtime Handicap", "%", 6, true},
    };

    QHash<int, QLineEdit*> byNumber;
    auto* columns = new QHBoxLayout;
    columns->setSpacing(40);
    auto* left = new QGridLayout;
    auto* right = new QGridLayout;
    for (QGridLayout* g : {left, right}) {
        g->setHorizontalSpacing(8);
        g->setVerticalSpacing(5);
        g->setColumnMinimumWidth(2, 90);
    }
    int leftRow = 0;
    int rightRow = 0;
    QString group;
    QWidget* previous = nullptr;
    QPushButton* reset = nullptr;
    for (const Field& f : fields) {
        const QString name = entryName(f.number);
        const bool inRight =
            f.number == 4 || f.number == 8 || f.number == 9 || f.number == 20 || f.number == 15;
        QGridLayout* grid = inRight ? right : left;
        int& row = inRight ? rightRow : leftRow;
        if (group != QLatin1String(f.group)) {
            // Below the motor group stands the Reset button; the rebate note
            // stands below the utility group.
            if (group == QLatin1String("Dryer Fan Motor Data")) {
                reset = button(QStringLiteral("Resetbutton"), QStringLiteral("&Reset"),
                               QStringLiteral("Reset Data to  Default Values"));
                left->addWidget(reset, leftRow++, 1, 1, 2, Qt::AlignLeft);
            }
            if (group == QLatin1String("Utility Data / Rebate")) {
                auto* note =
                    new QLabel(QStringLiteral("Please consult your power company for rebate details."), page);
                note->setObjectName(QStringLiteral("RebateNote"));
                grey(note);
                right->addWidget(note, rightRow++, 0, 1, 3);
            }
            group = QString::fromLatin1(f.group);
            auto* heading = new QLabel(group, page);
            blueHeading(heading);
            if (row > 0)
                grid->setRowMinimumHeight(row++, 10);
            grid->addWidget(heading, row++, 0, 1, 3);
        }
        QLineEdit* edit = entry(name, f.maxLength, f.dutyHint ? DutyCycleHint : QString());
        edit->setParent(page);
        auto* caption = new QLabel(QString::fromLatin1(f.caption), page);
        caption->setBuddy(edit);
        QLabel* unit = label(name + QStringLiteral("Ext"), QString::fromLatin1(f.unit), page);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
        ++row;
        byNumber.insert(f.number, edit);
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
    }
    left->setRowStretch(leftRow, 1);
    right->setRowStretch(rightRow, 1);
    left->setColumnStretch(3, 1);
    right->setColumnStretch(3, 1);
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addStretch(1);
    layout->addLayout(columns, 1);

    // The fields that exist for loading and storing only.
    auto* a107 = entry(entryName(7), 6, QString());
    a107->setParent(page);
    a107->hide();
    byNumber.insert(7, a107);
    QLabel* a107Caption = label(QStringLiteral("A107Caption"), QStringLiteral("Drive Efficiency :"), page);
    a107Caption->hide();
    label(QStringLiteral("A107Ext"), QStringLiteral("%"), page)->hide();
    for (int n = 16; n <= 19; ++n) {
        auto* hidden = entry(entryName(n), 6, DutyCycleHint);
        hidden->setParent(page);
        hidden->hide();
        byNumber.insert(n, hidden);
        label(entryName(n) + QStringLiteral("Ext"), QStringLiteral("%"), page)->hide();
    }

    for (int n = 1; n <= 20; ++n) {
        QLineEdit* edit = byNumber.value(n);
        edit->setProperty("Tag", DesignTag);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { filterEditedText(edit); });
        m_entryFields << edit;
    }

    const StepButtons row =
        stepButtons(page, {reset}, QStringLiteral("Help"), QStringLiteral("STEP2"), QStringLiteral("BitBtn1"),
                    QStringLiteral("Go back one step"), QStringLiteral("BitBtn2"));
    setTabOrder(previous, reset);
    connect(reset, &QPushButton::clicked, this, &TFANFORM::ResetbuttonClick);
    connect(row.back, &QPushButton::clicked, this, &TFANFORM::GOBACKCLICK);
}

void TFANFORM::buildResultStep(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());

    // FLOWM stands at the top right of the tab, in the header row.
    auto* header = static_cast<QHBoxLayout*>(layout->itemAt(0)->layout());
    QLabel* flowm = label(QStringLiteral("FLOWM"), QString(), page);
    flowm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    styleLabel(flowm, Qt::red, true, 11);
    m_colors.insert(flowm->objectName(), TextColor::Red);
    setLabelColor(flowm, Qt::red);
    header->addWidget(flowm);

    struct Row
    {
        const char* name; // empty for a heading
        const char* caption;
        const char* unit;
    };
    static const Row leftRows[] = {
        {"", "Site Performance", ""},
        {"L001", "Off-Peak Demand Time:", "Min."},
        {"L002", "Off-Peak Demand (CPD):", "Cars/Day"},
        {"L003", "Peak Demand Time:", "Min."},
        {"L004", "Peak Demand (CPD):", "Cars/Day"},
        {"L005", "Job Spacing:", "Feet"},
        {"L006", "Chain Speed (CPH):", "Cars/Hour"},
        {"L007", "Chain Speed (Ft/Hr):", "Feet/Hour"},
        {"L008", "Chain Speed (Ft/s):", "Feet/Sec."},
        {"L009", "Single Car Production Time:", "sec."},
        {"", "Off-Peak Demand", ""},
        {"K001", "Single Car Production Time:", "Sec."},
        {"K002", "Car Spread Average Time:", "Sec."},
        {"", "Peak Demand", ""},
        {"K003", "Single Car Production Time:", "Sec."},
        {"K004", "Car Spread Average Time:", "Sec."},
    };
    static const Row rightRows[] = {
        {"", "System", ""},
        {"P001", "\"Look Back\" Period:", "Sec."},
        {"P002", "Runtime between Cars at Peak Demand:", "Sec."},
        {"P003", "Reduced Speed Runtime at Peak Demand:", "Hours"},
        {"P004", "Runtime between Cars at Off-Peak Demand:", "Sec."},
        {"P005", "Reduced Speed Runtime at Off-Peak Demand:", "Hours"},
        {"P006", "Full Speed Operation during Reduced Speed Runtime:", "%"},
        {"P007", "Reduced Speed:", "Hours/Year"},
        {"P008", "Total Fan Motor HP:", "HP"},
        {"P009", "Power Consumption at Full Speed:", "kW"},
        {"P010", "Power Consuption at Reduced Speed:", "kW"},
        {"P011", "Energy Consumption Savings:", "kW"},
        {"", "Energy Cost Savings per Year", ""},
        {"M003", "No Control Versus Kestrova", "$"},
        {"M001", "", "$"},
        {"M002", "", "$"},
        {"", "Payback Time", ""},
        {"M004", "Payback Time Kestrova Only:", ""},
        {"M005", "Payback Time Kestrova + Equipment:", ""},
    };

    auto fill = [this, page](QGridLayout* grid, const Row* rows, int count) {
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        int r = 0;
        for (int i = 0; i < count; ++i) {
            const Row& row = rows[i];
            const QString name = QString::fromLatin1(row.name);
            if (name.isEmpty()) {
                auto* heading = new QLabel(QString::fromLatin1(row.caption), page);
                blueHeading(heading);
                if (r > 0)
                    grid->setRowMinimumHeight(r++, 10);
                grid->addWidget(heading, r++, 0, 1, 3);
                continue;
            }
            const bool payback = name == QLatin1String("M004") || name == QLatin1String("M005");
            QLabel* value = label(name, QStringLiteral("sec."), page);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setMinimumWidth(payback ? 110 : 80);
            if (payback) {
                bold(value);
                m_colors.insert(name, TextColor::Red);
                setLabelColor(value, Qt::red);
            }
            if (name == QLatin1String("M001") || name == QLatin1String("M002")) {
                // Computed like the others but never shown.
                value->hide();
                label(name + QStringLiteral("E"), QString::fromLatin1(row.unit), page)->hide();
                continue;
            }
            auto* caption = new QLabel(QString::fromLatin1(row.caption), page);
            if (name == QLatin1String("M003")) {
                bold(caption);
                bold(value);
            }
            grid->addWidget(caption, r, 0);
            grid->addWidget(value, r, 1);
            if (!payback)
                grid->addWidget(label(name + QStringLiteral("E"), QString::fromLatin1(row.unit), page), r, 2);
            ++r;
        }
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(r, 1);
    };

    auto* columns = new QHBoxLayout;
    columns->setSpacing(30);
    auto* left = new QGridLayout;
    fill(left, leftRows, int(std::size(leftRows)));
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addLayout(left);
    auto* evenly = new QLabel(QStringLiteral("Note: Calculation is based on cars spread evenly."), page);
    evenly->setObjectName(QStringLiteral("SpreadNote"));
    grey(evenly);
    leftColumn->addWidget(evenly);
    leftColumn->addStretch(1);
    auto* right = new QGridLayout;
    fill(right, rightRows, int(std::size(rightRows)));
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addLayout(right);
    rightColumn->addStretch(1);
    auto* proceed = new QLabel(QStringLiteral("Click \"Continue\" button to proceed."), page);
    proceed->setAlignment(Qt::AlignRight);
    grey(proceed);
    rightColumn->addWidget(proceed);
    columns->addLayout(leftColumn);
    columns->addLayout(rightColumn);
    columns->addStretch(1);
    layout->addLayout(columns, 1);

    const StepButtons row =
        stepButtons(page, {}, QStringLiteral("BitBtn7"), QStringLiteral("STEP3"), QStringLiteral("BitBtn6"),
                    QStringLiteral("Go back one step"), QStringLiteral("BitBtn8"));
    connect(row.back, &QPushButton::clicked, this, &TFANFORM::GOBACKCLICK);
}

void TFANFORM::buildReportStep(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    m_reportCommands = new QVBoxLayout;
    m_reportCommands->setSpacing(14);
    layout->addLayout(m_reportCommands);
    layout->addStretch(1);

    auto* bottom = new QHBoxLayout;
    QPushButton* save = button(QStringLiteral("SaveStep4"), QStringLiteral("Save Estimation"),
                               QStringLiteral("Save Energy Estimation"));
    QPushButton* help =
        button(QStringLiteral("HelpStep4"), QStringLiteral("&Help"), QStringLiteral("Get Help!"));
    QPushButton* back =
        button(QStringLiteral("GoBackStep4"), QStringLiteral("&Go Back"), QStringLiteral("Go back one step"));
    QPushButton* close = button(QStringLiteral("CloseStep4"), QStringLiteral("&Close"),
                                QStringLiteral("Close Energy Estimation"));
    bottom->addWidget(save);
    bottom->addStretch(1);
    bottom->addWidget(help);
    bottom->addWidget(back);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    setTabOrder(save, help);
    setTabOrder(help, back);
    setTabOrder(back, close);

    connect(save, &QPushButton::clicked, this, &TFANFORM::SaveStep4Click);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("STEP4")); });
    connect(back, &QPushButton::clicked, this, &TFANFORM::GOBACKCLICK);
    connect(close, &QPushButton::clicked, this, &TFANFORM::CloseStep4Click);
    m_continueButtons << nullptr; // step 4 has no Continue button
    m_goBackButtons << back;
}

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
    if (QLineEdit* edit = m_edits.value(name))
        edit->setText(text);
    else if (QLabel* l = m_labels.value(name))
        l->setText(text);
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
    setLabelColor(l, qtColor(color));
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

void TFANFORM::set_fields(int mode)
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

void TFANFORM::INITIALIZE_EDIT(QLineEdit* field, int mode)
{
    // A field that names no defined slot of the table cannot be transferred:
    // the binding between form and table is broken.
    if (!slotOf(field)) {
        services().message(MessageKind::Warning, QStringLiteral("LIST TAG NUMBER = 0"), MessageButton::Yes);
        services().terminate(1);
    }
    ParameterDefinition& slot = parameterTable().Current[fieldTag(field)];
    if (mode == 0) {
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
        set_fields(0);
    setWindowTitle(QStringLiteral("Kestrova Energy Saving Estimator, Active Project: Dryer Application"));
    Recalculate(*this);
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
    set_fields(1);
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
        Recalculate(*this);
}

void TFANFORM::CONTINUECLICK()
{
    Recalculate(*this);
    m_pages->setCurrentIndex(qMin(m_pages->currentIndex() + 1, m_pages->count() - 1));
}

void TFANFORM::GOBACKCLICK()
{
    Recalculate(*this);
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
    globalState().ProjectModified = true;
}

void TFANFORM::ResetButton2Click()
{
    for (const QString& name : CustomerFieldNames())
        m_edits.value(name)->clear();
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
    set_fields(1);
    if (saveProject)
        saveProject();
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
    if (usesA110Exit(field->objectName()))
        A110Exit(field);
    else
        CheckRange(field);
}

void TFANFORM::CheckRange(QLineEdit* field)
{
    const ParameterDefinition* slot = slotOf(field);
    if (!slot || field->text().isEmpty())
        return;
    const FieldCorrection c = ::CheckRange(field->text(), *slot);
    if (c.beep)
        services().beep();
    if (c.text != field->text())
        field->setText(c.text);
    field->update();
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
    if (c.modified)
        globalState().ProjectModified = true;
}
