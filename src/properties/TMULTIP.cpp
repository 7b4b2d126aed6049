/*
 * Builds and runs the Program Properties dialog on top of a ProgramOptions object, which holds the
 * control states as plain data. showControls copies that data into the widgets and takeControls
 * copies the widgets back, so loading and showing end in showControls, while saving and every
 * close start with takeControls. Only L1, L9, L6, L8, the proxy link and the two memos are
 * visible. The other check boxes, the unit and currency radios and the logo field sit in a hidden
 * widget, so their loaded values pass through Save unchanged.
 */
#include "properties/TMULTIP.h"

#include "common/ScaleForm.h"
#include "common/TLink.h"

#include "common/DesktopServices.h"
#include "properties/LimitedMemo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The object name is the option's control name, such as L1 or CUR001; an empty hint sets an empty
// tooltip, which shows nothing.
QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint = QString())
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    return box;
}

QRadioButton* makeRadio(QWidget* parent, const char* name, const QString& caption)
{
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(QLatin1String(name));
    return radio;
}

// Checks one radio button of a group and unchecks the others; index -1
// leaves none checked, which an exclusive group would not allow.
template <std::size_t N> void checkOnly(const std::array<QRadioButton*, N>& buttons, int index)
{
    // Auto-exclusivity is lifted first because, while it is on, unchecking the checked button is
    // refused and checking one unchecks its siblings; for example, index 1 of three ends with only
    // the middle button checked, and -1 with none.
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(int(i) == index);
    }
    // Turned back on so the user's clicks act as a radio group again.
    for (QRadioButton* b : buttons)
        b->setAutoExclusive(true);
}

} // namespace

// m_options is built from updateLink before any widget exists. The constructor ends by showing
// whatever m_options holds, which are the default control states until Load_OPT runs.
TMULTIP::TMULTIP(QWidget* parent, UpdateSettingsLink* updateLink) : QDialog(parent), m_options(updateLink)
{
    setObjectName(QStringLiteral("MULTIP"));
    setWindowTitle(QStringLiteral("Program Properties"));

    m_pages = new QTabWidget(this);
    auto* preferences = new QWidget;
    preferences->setObjectName(QStringLiteral("Preferences"));
    m_pages->addTab(preferences, QStringLiteral("Preferences"));

    // Group "General": the switches the user edits and the proxy settings.
    auto* general = new QGroupBox(QStringLiteral("General"), preferences);
    general->setObjectName(QStringLiteral("General"));
    // m_L is indexed by switch number minus one, so the visible boxes sit at 0, 8, 5 and 7 and the
    // hidden part below fills 1, 2, 3, 4 and 6. Every slot must be filled before showControls
    // runs, because it dereferences all nine.
    m_L[0] = makeCheckBox(general, "L1", QStringLiteral("Show Customer Information on final report"),
                          QStringLiteral("Check to show customer information on the energy savings "
                                         "estimator report."));
    m_L[8] = makeCheckBox(general, "L9", QStringLiteral("Show savings chart on the report"),
                          QStringLiteral("Check to show the cumulative savings chart and its summary on "
                                         "page 2 of the energy savings estimator report."));
    m_L[5] =
        makeCheckBox(general, "L6", QStringLiteral("Welcome message"),
                     QStringLiteral("When checked welcome message will appear when program is started."));
    m_L[7] = makeCheckBox(general, "L8", QStringLiteral("Automatically check for updates "),
                          QStringLiteral("Check for software updates on startup of this program"));
    // A link-looking label; it opens the update dialog's proxy page.
    // A link without a target: its click opens the proxy page.
    m_proxyLink = new TLink(QStringLiteral("Proxy Server Settings"), general);
    m_proxyLink->setObjectName(QStringLiteral("ProxyLink"));
    // The click is handled by ProxyClick, which also refreshes L8 afterwards.
    connect(m_proxyLink, &TLink::clicked, this, &TMULTIP::ProxyClick);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(m_L[0]);
    generalLayout->addWidget(m_L[8]);
    generalLayout->addWidget(m_L[5]);
    generalLayout->addWidget(m_L[7]);
    generalLayout->addWidget(m_proxyLink);

    // The two texts printed in the report's blocks 1 and 2.
    const QFontMetrics metrics(font());
    // Sixty widths of 'x' by five lines plus 12 pixels; with a 7-pixel 'x' and 16-pixel line
    // spacing this gives 420 by 92.
    const QSize memoSize(metrics.horizontalAdvance(QLatin1Char('x')) * 60, metrics.lineSpacing() * 5 + 12);
    auto makeMemo = [&](const char* name) {
        // Each memo accepts at most MemoMaxLength stored characters typed or pasted by the user.
        auto* memo = new LimitedMemo(ProgramOptions::MemoMaxLength, preferences);
        memo->setObjectName(QLatin1String(name));
        memo->setFixedSize(memoSize);
        return memo;
    };
    m_CompanyInfo = makeMemo("CompanyInfo");
    m_PRBY = makeMemo("PRBY");
    auto* companyLabel = new QLabel(QStringLiteral("Company Address Information:"), preferences);
    companyLabel->setBuddy(m_CompanyInfo);
    auto* companyNote = new QLabel(
        QStringLiteral("Company address information will be displayed/printed in block #1."), preferences);
    auto* preparedLabel = new QLabel(QStringLiteral("Prepared by:"), preferences);
    preparedLabel->setBuddy(m_PRBY);
    auto* preparedNote = new QLabel(
        QStringLiteral("Prepared by information will be displayed/printed in block #2"), preferences);

    auto* pageLayout = new QVBoxLayout(preferences);
    pageLayout->addWidget(general);
    pageLayout->addSpacing(6);
    pageLayout->addWidget(companyLabel);
    pageLayout->addWidget(m_CompanyInfo);
    pageLayout->addWidget(companyNote);
    pageLayout->addSpacing(6);
    pageLayout->addWidget(preparedLabel);
    pageLayout->addWidget(m_PRBY);
    pageLayout->addWidget(preparedNote);
    pageLayout->addStretch();

    // The options the user does not see: they keep the values the settings
    // give them and are saved back unchanged.
    auto* hidden = new QWidget(preferences);
    hidden->setObjectName(QStringLiteral("HiddenOptions"));
    m_L[1] = makeCheckBox(hidden, "L2", QStringLiteral("Show Title"));
    m_L[2] = makeCheckBox(hidden, "L3", QStringLiteral("Use custom logo"));
    m_L[3] = makeCheckBox(
        hidden, "L4", QStringLiteral("Round of prices on final quote (price = $100, instead of $100.41)"));
    m_L[4] = makeCheckBox(hidden, "L5", QStringLiteral("Automatic Quote Follow Up Check during start-up"));
    m_L[6] = makeCheckBox(hidden, "L7", QStringLiteral("Use  paper with pre-printed letterhead"));
    auto* units = new QGroupBox(QStringLiteral(" Units "), hidden);
    units->setObjectName(QStringLiteral("Units"));
    m_KW = makeRadio(units, "KW", QStringLiteral("kW"));
    m_HP = makeRadio(units, "HP", QStringLiteral("HP"));
    auto* currency = new QGroupBox(QStringLiteral(" Currency "), hidden);
    currency->setObjectName(QStringLiteral("Currency"));
    m_CUR[0] = makeRadio(currency, "CUR001", QStringLiteral("€, Euro"));
    m_CUR[1] = makeRadio(currency, "CUR002", QStringLiteral("$, Dollar"));
    m_CUR[2] = makeRadio(currency, "CUR003", QStringLiteral("User defined currency"));
    m_CURRCUSTOM = new QLineEdit(currency);
    m_CURRCUSTOM->setObjectName(QStringLiteral("CURRCUSTOM"));
    // Typing is limited to the same five characters that the process-wide custom currency keeps.
    m_CURRCUSTOM->setMaxLength(ProgramOptions::CustomCurrencyMaxLength);
    m_LOGOFILEN = new QLineEdit(hidden);
    m_LOGOFILEN->setObjectName(QStringLiteral("LOGOFILEN"));
    auto* unitsLayout = new QVBoxLayout(units);
    unitsLayout->addWidget(m_KW);
    unitsLayout->addWidget(m_HP);
    auto* currencyLayout = new QVBoxLayout(currency);
    for (QRadioButton* b : m_CUR)
        currencyLayout->addWidget(b);
    currencyLayout->addWidget(m_CURRCUSTOM);
    auto* hiddenLayout = new QVBoxLayout(hidden);
    for (int i : {1, 2, 3, 4, 6})
        hiddenLayout->addWidget(m_L[i]);
    hiddenLayout->addWidget(units);
    hiddenLayout->addWidget(currency);
    hiddenLayout->addWidget(m_LOGOFILEN);
    // Hiding the container keeps these controls out of sight, yet they still receive values from
    // showControls and are read by takeControls.
    hidden->hide();

    // The buttons.
    m_save = new QPushButton(QStringLiteral("&Save and Exit"), this);
    m_save->setObjectName(QStringLiteral("SaveButton"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_help = new QPushButton(QStringLiteral("&Help"), this);
    m_help->setObjectName(QStringLiteral("HelpButton"));
    // With no auto-default button, pressing Enter in a line edit does not click Save, Cancel or
    // Help.
    for (QPushButton* b : {m_save, m_cancel, m_help})
        b->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &TMULTIP::SaveClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well
    connect(m_help, &QPushButton::clicked, this, &TMULTIP::HelpClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    // A dialog of fixed size.
    setFixedSize(sizeHint());

    ScaleForm(this, 96);

    m_pages->setCurrentIndex(0);
    // This shows the default control states; Load_OPT or the next programmatic show replaces them.
    showControls();
}

TMULTIP::~TMULTIP() = default;

void TMULTIP::Load_OPT()
{
    // Allowed lets Load write a repaired currency mode back to the store.
    m_options.Load(ProgramOptions::SettingsWrites::Allowed);
    showControls();
}

void TMULTIP::Save_Opt()
{
    // The widgets are copied into m_options first, because Save reads only the plain control data.
    takeControls();
    m_options.Save();
}

void TMULTIP::SaveClick()
{
    Save_Opt();
    // accept() goes through done(), which takes the controls again; they are unchanged since the
    // save.
    accept();
}

void TMULTIP::HelpClick()
{
    services().showHelp(QStringLiteral("Program_Setup"));
}

void TMULTIP::ProxyClick()
{
    UpdateSettingsLink& link = m_options.updateLink();
    // The proxy page is modal, so the check box is updated from the link only after it has closed.
    link.ShowProxySettingDialog();
    // The proxy page can change the update switch as well.
    m_L[7]->setChecked(link.UpdateNotificationEnabled());
}

void TMULTIP::FormShow()
{
    m_options.PrepareShow();
    showControls();
}

void TMULTIP::showEvent(QShowEvent* event)
{
    // A window restored by the window system is not shown anew: the
    // controls keep what the user typed.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // Each programmatic show reloads the controls from the process-wide state and the store. It
    // then centres the dialog on the owner's top-level window. For example, an owner centred at
    // (800,450) and a 500 by 400 frame put the top-left corner at (550,250).
    FormShow();
    if (QWidget* owner = parentWidget()) {
        const QPoint centre = owner->window()->frameGeometry().center();
        move(centre - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    QDialog::showEvent(event);
}

void TMULTIP::done(int result)
{
    // Closing keeps what the controls hold, saved or not: the report prints
    // the memos as they are.
    takeControls();
    QDialog::done(result);
}

QStringList TMULTIP::CompanyInfoLines() const
{
    // Reads the widget directly, so text typed but not yet taken into m_options is included.
    return ProgramOptions::MemoLines(m_CompanyInfo->memoText());
}

QStringList TMULTIP::PreparedByLines() const
{
    return ProgramOptions::MemoLines(m_PRBY->memoText());
}

void TMULTIP::setPowerUnit(bool kw)
{
    // The control data is set together with the radios, so a later takeControls reads the same
    // choice back.
    m_options.controls().KW = kw;
    m_options.controls().HP = !kw;
    checkOnly(std::array<QRadioButton*, 2>{m_KW, m_HP}, kw ? 0 : 1);
}

void TMULTIP::setCurrencyButton(int button)
{
    m_options.controls().CurrencyButton = button;
    // An index of -1 clears all three buttons, which checkOnly allows.
    checkOnly(m_CUR, button);
}

void TMULTIP::showControls()
{
    const ProgramOptionControls& c = m_options.controls();
    for (std::size_t i = 0; i < m_L.size(); ++i)
        m_L[i]->setChecked(c.L[i]);
    // Auto-exclusivity is lifted around the two calls so the pair shows the KW and HP flags
    // exactly as they are, including neither being checked.
    m_KW->setAutoExclusive(false);
    m_HP->setAutoExclusive(false);
    m_KW->setChecked(c.KW);
    m_HP->setChecked(c.HP);
    m_KW->setAutoExclusive(true);
    m_HP->setAutoExclusive(true);
    checkOnly(m_CUR, c.CurrencyButton);
    m_CURRCUSTOM->setText(c.CURRCUSTOM);
    m_LOGOFILEN->setText(c.LOGOFILEN);
    m_LOGOFILEN->setToolTip(c.LOGOFILENHint);
    // setMemoText keeps a stored text whole, even when it is longer than the memo's limit.
    m_PRBY->setMemoText(c.PRBY);
    m_CompanyInfo->setMemoText(c.CompanyInfo);
}

void TMULTIP::takeControls()
{
    ProgramOptionControls& c = m_options.controls();
    for (std::size_t i = 0; i < m_L.size(); ++i)
        c.L[i] = m_L[i]->isChecked();
    c.KW = m_KW->isChecked();
    c.HP = m_HP->isChecked();
    // -1 remains when no currency radio is checked; if more than one is checked, the last index
    // wins.
    c.CurrencyButton = -1;
    for (std::size_t i = 0; i < m_CUR.size(); ++i)
        if (m_CUR[i]->isChecked())
            c.CurrencyButton = int(i);
    c.CURRCUSTOM = m_CURRCUSTOM->text();
    c.LOGOFILEN = m_LOGOFILEN->text();
    // memoText gives '\n' line breaks; MemoToStored turns them into CR LF only when Save runs.
    c.PRBY = m_PRBY->memoText();
    c.CompanyInfo = m_CompanyInfo->memoText();
}
