/*
 * Builds the welcome dialog: a picture across the top, and below it two panels that share one
 * rectangle and are swapped by hiding one and showing the other. On the first start recorded in
 * the registry it shows the introduction; otherwise it shows the navigation panel, whose three
 * buttons store choice 1, 2 or 3 in WelcomeChoice and accept. On every close, by any route, done
 * writes the "Show welcome screen" check box to the registry.
 */
#include "app/TWelc.h"

#include "common/GlobalState.h"
#include "common/ScaleForm.h"
#include "common/SvgPicture.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {
// The dialog is 570 x 430: the 180-pixel picture above one 250-pixel panel.
constexpr int FormWidth = 570;
constexpr int PictureHeight = 180;
constexpr int PanelHeight = 250;

// Called once for each panel, so each panel owns its own copy of the same heading.
QLabel* heading(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("Welcome to the Kestrova Energy Savings Estimator"), parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0x1F, 0x4E, 0x8C));
    label->setPalette(p);
    label->setGeometry(20, 10, 530, 26);
    return label;
}

QLabel* text(const QString& s, QWidget* parent, const QRect& geometry)
{
    auto* label = new QLabel(s, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

// Auto-default is off, so focusing a button does not make it take Enter; only "&Continue" is made
// the default explicitly.
QPushButton* button(const QString& caption, const QString& hint, QWidget* parent, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setGeometry(geometry);
    return b;
}
} // namespace

TWelc::TWelc(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Welc"));
    setWindowTitle(QStringLiteral("Welcome Screen"));
    setModal(true);
    resize(FormWidth, PictureHeight + PanelHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* picture = new SvgPicture(QStringLiteral(":/artwork/welcome.svg"), this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(0, 0, FormWidth, PictureHeight);

    // Introduction panel.
    m_intro = new QFrame(this);
    m_intro->setObjectName(QStringLiteral("IntroPanel"));
    m_intro->setGeometry(0, PictureHeight, FormWidth, PanelHeight);
    heading(m_intro);
    text(QStringLiteral(
             "Welcome to the Energy Saving Calculator Program. This program estimates electrical energy "
             "consumption for Dryer applications when using an AC motor in combination with a Kestrova "
             "system. The software compares the use of a Kestrova system against conventional dryer "
             "system."),
         m_intro, QRect(20, 44, 530, 70));
    text(QStringLiteral(
             "The Energy Saving Calculator software consists of a user friendly interface that allows "
             "the user to estimate energy consumption of a new or existing system in a quick and easy "
             "way."),
         m_intro, QRect(20, 118, 530, 52));
    text(QStringLiteral("Click on the \"Continue\" button to get started."), m_intro,
         QRect(20, 174, 530, 22));
    m_continue =
        button(QStringLiteral("&Continue"), QStringLiteral("Continue..."), m_intro, QRect(450, 208, 100, 28));
    m_continue->setDefault(true);
    // The two panels occupy the same rectangle, so "&Continue" replaces the introduction with the
    // navigation panel inside the same dialog.
    connect(m_continue, &QPushButton::clicked, this, [this] {
        m_intro->hide();
        m_navigation->show();
    });

    // Navigation panel, in the same place.
    m_navigation = new QFrame(this);
    m_navigation->setObjectName(QStringLiteral("NavigationPanel"));
    m_navigation->setGeometry(0, PictureHeight, FormWidth, PanelHeight);
    heading(m_navigation);
    struct Row
    {
        QString caption, description, hint;
        int choice;
    };
    const Row rows[] = {
        {QStringLiteral("&New Project"), QStringLiteral("Start a new Dryer Energy Estimation Project."),
         QStringLiteral("Start a New Project"), 1},
        {QStringLiteral("&Open Project"),
         QStringLiteral("Open a previously saved Energy Saving Estimation Project."),
         QStringLiteral("Open an Existing Energy Saving Estimation Project"), 2},
        {QStringLiteral("&Program Setup"),
         QStringLiteral("Setup program preferences, company and user information."),
         QStringLiteral("Program properties"), 3},
    };
    // Rows are 44 pixels apart, at y = 48, 92 and 136. Each description starts 6 pixels lower than
    // its button.
    int y = 48;
    for (const Row& r : rows) {
        QPushButton* b = button(r.caption, r.hint, m_navigation, QRect(20, y, 130, 30));
        text(r.description, m_navigation, QRect(165, y + 6, 385, 40));
        const int choice = r.choice;
        // The choice is captured by value, so each button keeps its own number after the loop
        // variable is gone.
        connect(b, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        y += 44;
    }
    WelcBox = new QCheckBox(QStringLiteral("Show welcome screen"), m_navigation);
    WelcBox->setObjectName(QStringLiteral("WelcBox"));
    WelcBox->setToolTip(QStringLiteral("Uncheck to bypass welcome screen during startup of this program"));
    WelcBox->setGeometry(20, 212, 260, 22);
    // The cancel button: Esc closes the screen as it does.
    m_close = button(QStringLiteral("&Close"), QStringLiteral("Close Welcome Window"), m_navigation,
                     QRect(450, 208, 100, 28));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_navigation->hide();

    // The path must be set before FormShow reads or writes "RS".
    m_reg.setPath(TReg::programKey());
    ScaleForm(this, 96);
    setFixedSize(size());
}

void TWelc::showEvent(QShowEvent* event)
{
    // Only shows from show() or exec() reset the choice and pick the panel; a spontaneous re-show
    // keeps the current state.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TWelc::FormShow()
{
    GlobalState& g = globalState();
    g.WelcomeChoice = 0;
    // A missing key counts as the first run. This also overwrites the shared FirstRun flag for
    // everyone who reads it.
    g.FirstRun = m_reg.ReadBool(QStringLiteral("PRG"), QStringLiteral("RS"), true);
    if (g.FirstRun) {
        m_navigation->hide();
        m_intro->show();
        // The flag is written false at once, so the introduction appears only once, however the
        // dialog is then closed.
        m_reg.WriteBool(QStringLiteral("PRG"), QStringLiteral("RS"), false);
        m_continue->setFocus();
    } else {
        m_intro->hide();
        m_navigation->show();
    }
    // The box is checked again on every showing whatever was stored, so switching the screen off
    // takes effect only if it is unchecked before closing.
    WelcBox->setChecked(true);
}

void TWelc::keyPressEvent(QKeyEvent* event)
{
    // Esc acts as "&Close", which the introduction does not offer.
    if (event->key() == Qt::Key_Escape && m_intro->isVisible()) {
        // On the introduction, Esc is swallowed. The title-only window hints give no close button,
        // so "&Continue" is the only way forward. On the navigation panel, Esc reaches QDialog,
        // which rejects.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TWelc::choose(int choice)
{
    // The choice is stored before accept() so the caller can read it after exec() returns.
    // "&Close" and Esc leave the 0 set by FormShow.
    globalState().WelcomeChoice = choice;
    accept();
}

void TWelc::done(int result)
{
    // done() runs for accept, reject and Esc alike, so the box is saved however the dialog ends.
    m_reg.WriteBool(QStringLiteral("PRG"), QStringLiteral("L4"), WelcBox->isChecked());
    QDialog::done(result);
}
