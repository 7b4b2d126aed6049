/*
 * Builds the widgets of the wizard's four step pages and the lists and tables through which the
 * rest of the form reaches them. Each page comes from stepPage, which makes the yellow step marker
 * and heading and hands back the page's vertical layout. The build functions append their grids
 * and notes to that layout, then the bottom button row. stepButtons (steps 1 to 3) and
 * buildReportStep (step 4) each append one entry to m_continueButtons and m_goBackButtons, so both
 * lists follow the order in which the steps are built. buildSystemStep fills m_entryFields with
 * A101 .. A120, and the labels coloured here are recorded in m_colors under their object names.
 */
#include "analysis/TFANFORM.h"

#include "analysis/EnergyCalculation.h"
#include "analysis/FormStyle.h"
#include "analysis/SavingsChartView.h"
#include "common/GlobalState.h"
#include "common/SvgPicture.h"
#include "common/TLink.h"
#include "report/ReportCommands.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The building of the four steps: what each page shows, in which order and
// with which tab order. The behaviour behind the controls is in TFANFORM.cpp.

using namespace FormStyle;

namespace {

// Tooltip of the duty-cycle entries: the visible fields whose dutyHint is true and the hidden A116
// .. A119.
const QString DutyCycleHint = QStringLiteral("Enter duty cycle percentage, total 100%");

// Zero-pads the number to two digits after "A1": 7 gives "A107" and 20 gives "A120". Numbers above
// 99 would give longer names.
QString entryName(int number)
{
    return QStringLiteral("A1%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

// Makes an unparented page whose layout starts with the header row (marker panel and heading) and
// a sunken line. The build functions cast page->layout() back to QVBoxLayout, and buildResultStep
// takes item 0 as the header row, so they need a page made here. The caller adds the page to
// m_pages.
QWidget* TFANFORM::stepPage(const QString& marker, const QString& heading, QVBoxLayout** body)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* panel = new QFrame(page);
    // The suffix is m_pages->count() + 1: with two pages already in m_pages, the names end in 3.
    // The number is this page's step only if the page is made before it is added and the steps are
    // added in order.
    panel->setObjectName(QStringLiteral("StepPanel%1").arg(m_pages->count() + 1));
    // The step marker: a yellow square holding the step number, as the guide
    // shown before a new project describes it.
    panel->setFrameShape(QFrame::Box);
    // Without autoFillBackground, the palette's Window colour would not be painted behind the
    // marker.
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

// The button has no parent; it becomes a child of the page once the layout holding it is installed
// on that page.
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
    // Help, Go Back and Continue are created here, so every step's row has the same captions and
    // hints. Only the object names differ, which the caller passes in.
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
    // Works only on a page from stepPage. The row goes below everything already in the layout, so
    // the caller must add its content first.
    static_cast<QVBoxLayout*>(page->layout())->addLayout(bottom);

    // Links the caller's last leading button to Help. Together with the two calls below, tab order
    // runs on through Go Back to Continue.
    if (!leading.isEmpty())
        setTabOrder(leading.back(), help);
    setTabOrder(help, row.back);
    setTabOrder(row.back, row.next);

    connect(help, &QPushButton::clicked, this, [this, helpTopic] { showHelp(helpTopic); });
    connect(row.next, &QPushButton::clicked, this, &TFANFORM::CONTINUECLICK);
    // One entry per call. Index i of these lists belongs to the i-th step built, which step 4
    // relies on when it appends its own entries.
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

// Makes an entry field of the system step, unparented, right-aligned and 90 pixels wide. The
// caller sets the parent and registers the field.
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

// Step 1: ten customer fields in a grid on the left, the explanation on the right, the red "NOTE:"
// notice whose "here." label opens the properties, and the button row with Report Layout and Reset
// at its left.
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
    // Object name, caption and maximum length of each customer field, in tab order. Telephone and
    // fax allow 35 characters, the others 60.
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
        // Keeps the typing limit as a property of its own, readable apart from the field's current
        // maxLength.
        edit->setProperty("typingLimit", row.maxLength);
        edit->setFixedWidth(360);
        auto* caption = new QLabel(QString::fromLatin1(row.caption), page);
        caption->setBuddy(edit);
        grid->addWidget(caption, r, 0, Qt::AlignRight);
        grid->addWidget(edit, r, 1);
        ++r;
        // Any change the user makes to the customer data is a change of the project.
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            globalState().ProjectModified = true;
            keepLoadedText(edit, text);
        });
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
        // r has already been incremented, so r == 1 only for the first row, PROJECTNAME.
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
    // The colour goes into m_colors as well as into the palette, so color("NOTE1") reports what is
    // painted.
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
    // Clicks on "here." are caught in eventFilter, since a QLabel has no clicked signal.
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
    // Report Layout and Reset stand before Help in this step's row.
    const StepButtons row =
        stepButtons(page, {reportLayout, reset}, QStringLiteral("HelpButton"), QStringLiteral("STEP1"),
                    QStringLiteral("GoBackButton"), QStringLiteral("GO back to the main menu"),
                    QStringLiteral("ContinueButton"));
    // Continues the tab chain from the last customer field (EmailFor) into the leading buttons;
    // stepButtons already links Reset to Help.
    setTabOrder(previous, reportLayout);
    setTabOrder(reportLayout, reset);
    connect(reportLayout, &QPushButton::clicked, this, &TFANFORM::ReportLayoutClick);
    connect(reset, &QPushButton::clicked, this, &TFANFORM::ResetButton2Click);
    connect(row.back, &QPushButton::clicked, this, &TFANFORM::GoBackButtonClick);
}

// Step 2: the visible entry fields in two grouped columns, a hidden line for the leave-field
// corrections, the hidden fields that are only loaded and stored, and the button row with Reset at
// its left.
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
        // These five numbers form the last three groups (Utility Data / Rebate, Equipment Cost and
        // Other), which go in the right column.
        const bool inRight =
            f.number == 4 || f.number == 8 || f.number == 9 || f.number == 20 || f.number == 15;
        QGridLayout* grid = inRight ? right : left;
        int& row = inRight ? rightRow : leftRow;
        // A change of group first closes the previous group, then adds the new heading. For
        // example, when A104 arrives the group is still "Dryer Fan Motor Data", so Reset goes
        // under A106 in the left column before "Utility Data / Rebate" heads the right one.
        if (group != QLatin1String(f.group)) {
            // Below the motor group stands the Reset button; the rebate note
            // stands below the utility group.
            if (group == QLatin1String("Dryer Fan Motor Data")) {
                reset = button(QStringLiteral("Resetbutton"), QStringLiteral("&Reset"),
                               QStringLiteral("Reset Data to  Default Values"));
                left->addWidget(reset, leftRow++, 1, 1, 2, Qt::AlignLeft);
            }
            // Reached at A109, the first field of "Equipment Cost", so the rebate note stands
            // under A108.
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
            // Adds a 10-pixel gap row before every heading except the first in its column.
            if (row > 0)
                grid->setRowMinimumHeight(row++, 10);
            grid->addWidget(heading, row++, 0, 1, 3);
        }
        QLineEdit* edit = entry(name, f.maxLength, f.dutyHint ? DutyCycleHint : QString());
        edit->setParent(page);
        auto* caption = new QLabel(QString::fromLatin1(f.caption), page);
        caption->setBuddy(edit);
        edit->setProperty("caption", caption->text());
        // stepOrder is the field's position in the tab order of the visible fields, from 0 (A102)
        // to 14 (A115). The hidden fields are added to byNumber only after this loop, so they do
        // not count.
        edit->setProperty("stepOrder", int(byNumber.size()));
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
    // The stretch rows under the last rows keep the groups packed at the top of each column.
    left->setRowStretch(leftRow, 1);
    right->setRowStretch(rightRow, 1);
    left->setColumnStretch(3, 1);
    right->setColumnStretch(3, 1);
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addStretch(1);
    layout->addLayout(columns, 1);

    // What the leave-field checks changed, one line per field, until the
    // field is edited again.
    m_correctionLines = label(QStringLiteral("FIELDNOTES"), QString(), page);
    m_correctionLines->setWordWrap(true);
    m_colors.insert(m_correctionLines->objectName(), TextColor::Red);
    setLabelColor(m_correctionLines, Qt::red);
    m_correctionLines->hide();
    layout->addWidget(m_correctionLines);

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

    // The 15 visible and 5 hidden fields cover the numbers 1 to 20 exactly once. A missing number
    // would make byNumber.value return nullptr and crash here.
    for (int n = 1; n <= 20; ++n) {
        QLineEdit* edit = byNumber.value(n);
        // Every field starts with DesignTag; AssignFieldTags later replaces it with the field's
        // parameter slot.
        edit->setProperty("Tag", DesignTag);
        edit->installEventFilter(this);
        // Runs only on user edits, not when set_fields loads the fields with setText.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { filterEditedText(edit); });
        // Appended in number order, so m_entryFields[0] is A101 and m_entryFields[19] is A120.
        m_entryFields << edit;
    }

    const StepButtons row =
        stepButtons(page, {reset}, QStringLiteral("Help"), QStringLiteral("STEP2"), QStringLiteral("BitBtn1"),
                    QStringLiteral("Go back one step"), QStringLiteral("BitBtn2"));
    // previous is A115, the last visible field. reset is never null here, because the motor group
    // is followed by another group in the array.
    setTabOrder(previous, reset);
    connect(reset, &QPushButton::clicked, this, &TFANFORM::ResetbuttonClick);
    connect(row.back, &QPushButton::clicked, this, &TFANFORM::GOBACKCLICK);
}

// Step 3: FLOWM in the header row, the hidden calculation note, two grids of result labels with
// their captions and units, and the savings chart under the right grid.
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

    // Why no figures are shown, when the calculation stopped at an input.
    QLabel* note = label(CalculationNoteName, QString(), page);
    note->setWordWrap(true);
    bold(note);
    m_colors.insert(note->objectName(), TextColor::Red);
    setLabelColor(note, Qt::red);
    note->hide();
    layout->addWidget(note);

    struct Row
    {
        const char* name; // empty for a heading
        const char* caption;
        const char* unit;
    };
    // A row with an empty name is a group heading. The others make a value label with that name,
    // plus "Caption" and "E" labels derived from it.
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
        {"P008", "Total Fan Motor HP:", "HP"}, // the power unit's, set with the unit captions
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

    // Lays out one column of rows. Value labels start with the text "sec." and are right-aligned;
    // headings get the same 10-pixel gap as in step 2.
    auto fill = [this, page](QGridLayout* grid, const Row* rows, int count) {
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4); // leaves the savings chart its height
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
            // M004 and M005 are the payback rows: wider bold red values and no unit label.
            const bool payback = name == QLatin1String("M004") || name == QLatin1String("M005");
            QLabel* value = label(name, QStringLiteral("sec."), page);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setMinimumWidth(payback ? 110 : 80);
            if (payback) {
                bold(value);
                m_colors.insert(name, TextColor::Red);
                setLabelColor(value, Qt::red);
            }
            // M001 and M002 get a value and an "E" label but no caption. Both stay out of the
            // grid, which is why they must be hidden rather than left to appear at the page's
            // corner.
            if (name == QLatin1String("M001") || name == QLatin1String("M002")) {
                // Computed like the others but never shown.
                value->hide();
                label(name + QStringLiteral("E"), QString::fromLatin1(row.unit), page)->hide();
                continue;
            }
            QLabel* caption = label(name + QStringLiteral("Caption"), QString::fromLatin1(row.caption), page);
            if (name == QLatin1String("M003")) {
                bold(caption);
                bold(value);
            }
            grid->addWidget(caption, r, 0);
            grid->addWidget(value, r, 1);
            // The payback rows' units are empty anyway, so no "E" label is made for M004 or M005.
            if (!payback)
                grid->addWidget(label(name + QStringLiteral("E"), QString::fromLatin1(row.unit), page), r, 2);
            ++r;
        }
        grid->setColumnStretch(3, 1);
        // The stretch after the last row keeps the rows at the top of the grid.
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
    m_chart = new SavingsChartView(page);
    m_chart->setObjectName(QStringLiteral("SavingsChart"));
    rightColumn->addWidget(m_chart, 1);
    auto* proceed = new QLabel(QStringLiteral("Click \"Continue\" button to proceed."), page);
    proceed->setAlignment(Qt::AlignRight);
    grey(proceed);
    rightColumn->addWidget(proceed);
    columns->addLayout(leftColumn);
    // The stretch factor 1 gives the spare width to the right column, so the chart widens while
    // the left grid keeps its natural width.
    columns->addLayout(rightColumn, 1); // the chart may use the width up to the right edge
    layout->addLayout(columns, 1);

    // Step 3 has no leading buttons, so its tab chain starts at Help.
    const StepButtons row =
        stepButtons(page, {}, QStringLiteral("BitBtn7"), QStringLiteral("STEP3"), QStringLiteral("BitBtn6"),
                    QStringLiteral("Go back one step"), QStringLiteral("BitBtn8"));
    connect(row.back, &QPushButton::clicked, this, &TFANFORM::GOBACKCLICK);
}

// Step 4: four report commands, each with a picture and link, the export format choice under the
// export command, and a row of its own with Save Estimation, Help, Go Back and Close.
void TFANFORM::buildReportStep(QWidget* page)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addSpacing(6);
    reportCommandRow(page, QStringLiteral("report-preview"), QStringLiteral("Label233"),
                     QStringLiteral("View Energy Estimation Report"),
                     QStringLiteral("This option will show a preview of the final Energy Estimation Report."),
                     &TFANFORM::PreviewReport);
    reportCommandRow(
        page, QStringLiteral("report-print"), QStringLiteral("Label235"),
        QStringLiteral("Print Energy Estimation Report"),
        QStringLiteral("This option will directly print the final Energy Estimation Report to one "
                       "of the installed printers."),
        &TFANFORM::PrintReport);
    QVBoxLayout* exportText = reportCommandRow(
        page, QStringLiteral("report-export"), QStringLiteral("Label237"),
        QStringLiteral("Export Energy Estimation Report"),
        QStringLiteral("This option will export the final Energy Estimation Report to the selected format."),
        &TFANFORM::ExportReport);
    auto* format = new QHBoxLayout;
    m_exportSelection = new QComboBox(page);
    m_exportSelection->setObjectName(QStringLiteral("ExportSelection"));
    m_exportSelection->setToolTip(QStringLiteral("Select export format"));
    m_exportSelection->setEditable(false);
    // The first export format is selected at the start.
    m_exportSelection->addItems(ExportFormatNames());
    m_exportSelection->setCurrentIndex(0);
    QLabel* formatCaption =
        label(QStringLiteral("ExportFormatCaption"), QStringLiteral("Export Format:"), page);
    formatCaption->setBuddy(m_exportSelection);
    format->addWidget(formatCaption);
    format->addWidget(m_exportSelection);
    format->addStretch(1);
    // The format choice goes into the export command's text column, below its description.
    exportText->addSpacing(4);
    exportText->addLayout(format);
    reportCommandRow(
        page, QStringLiteral("report-email"), QStringLiteral("Label242"),
        QStringLiteral("E-mail Energy Estimation Report"),
        QStringLiteral("This option will e-mail the Energy Estimation Report as an attachment (PDF)."),
        &TFANFORM::mailReport);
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
    // The tab chain starts at the format choice and ends at Close.
    setTabOrder(m_exportSelection, save);
    setTabOrder(save, help);
    setTabOrder(help, back);
    setTabOrder(back, close);

    connect(save, &QPushButton::clicked, this, &TFANFORM::SaveStep4Click);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("STEP4")); });
    connect(back, &QPushButton::clicked, this, &TFANFORM::GOBACKCLICK);
    connect(close, &QPushButton::clicked, this, &TFANFORM::CloseStep4Click);
    // The null entry keeps m_continueButtons one entry per step, aligned with m_goBackButtons. Any
    // code that goes through m_continueButtons must allow for it.
    m_continueButtons << nullptr; // step 4 has no Continue button
    m_goBackButtons << back;
}

// One command of step 4: its picture, the link that runs `command` and the
// text that says what it does. Returns the column of link and text, to which
// the caller may add controls of the command.
QVBoxLayout* TFANFORM::reportCommandRow(QWidget* page, const QString& icon, const QString& linkName,
                                        const QString& caption, const QString& description,
                                        void (TFANFORM::*command)())
{
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // The picture comes from the resources: "report-print" loads ":/artwork/report-print.svg".
    auto* picture = new SvgPicture(QStringLiteral(":/artwork/%1.svg").arg(icon), page);
    picture->setObjectName(linkName + QStringLiteral("Icon"));
    picture->setFixedSize(72, 72);
    row->addWidget(picture, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* link = new TLink(caption, page);
    link->setObjectName(linkName);
    QFont linkFont(QStringLiteral("Arial"));
    linkFont.setPointSize(12);
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    link->setFont(linkFont);
    link->setHoverColor(Qt::red);
    // A fixed size limits the clickable link to its text rather than the whole column width.
    link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(link, &TLink::clicked, this, command);
    text->addWidget(link);
    QLabel* what = label(linkName + QStringLiteral("Text"), description, page);
    what->setWordWrap(true);
    text->addWidget(what);
    text->addStretch(1);
    row->addLayout(text, 1);
    // Keeps 120 pixels free at the right of every command row.
    row->addSpacing(120);

    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addLayout(row);
    layout->addSpacing(12);
    // The stretch is already in the returned column, so anything the caller adds goes below it.
    return text;
}
