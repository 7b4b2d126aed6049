#include "app/TForm1.h"

#include "analysis/AnalysisTexts.h"
#include "app/Calculator.h"
#include "app/Literature.h"
#include "app/ShellTexts.h"
#include "common/DataFiles.h"
#include "common/DesktopServices.h"
#include "common/GlobalState.h"
#include "common/ScaleForm.h"
#include "common/SvgPicture.h"
#include "common/TLink.h"
#include "common/Version.h"
#include "model/ParameterTable.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
// The client area of the main window. Until the window's layout has placed
// it, it asks for the size it was given, so that the window is built around
// the designed client size.
class ClientArea : public QWidget
{
public:
    explicit ClientArea(QWidget* parent) : QWidget(parent)
    {
        setProperty("ksvContainer", true);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
    QSize sizeHint() const override { return size(); }
};

constexpr int DesignWidth = 1000;
constexpr int DesignHeight = 700;
} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Energy Saving Calculator"));
    // The menu bar and the toolbar cannot be hidden through a context menu.
    setContextMenuPolicy(Qt::PreventContextMenu);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    buildClientArea();
    buildMenus();
    buildStatusBar();
    // The window is built around its client area of 1000 x 700.
    resize(sizeHint());
    FormCreate();
    centreOnScreen();
}

TForm1::~TForm1() = default;

void TForm1::buildClientArea()
{
    auto* client = new ClientArea(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->resize(DesignWidth, DesignHeight);
    setCentralWidget(client);

    Image1 = new SvgPicture(QStringLiteral(":/artwork/background.svg"), client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, DesignWidth, DesignHeight);
    setControlAlign(Image1, ControlAlign::Client);

    OvcURL1 = new TLink(QStringLiteral("Product Literature"), client);
    OvcURL1->setObjectName(QStringLiteral("OvcURL1"));
    OvcURL1->setToolTip(QStringLiteral("Click here to view available literature"));
    OvcURL1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    OvcURL1->setHoverColor(Qt::red);
    OvcURL1->setGeometry(DesignWidth - 12 - 160, 8, 160, 20);
    setControlAnchors(OvcURL1, Anchor::Top | Anchor::Right);

    URL = new TLink(QStringLiteral("www.kestrova.com"), client);
    URL->setObjectName(QStringLiteral("URL"));
    URL->setToolTip(QStringLiteral("Click here to visit our website"));
    URL->setHoverColor(Qt::red);
    URL->setGeometry(12, DesignHeight - 8 - 20, 240, 20);
    setControlAnchors(URL, Anchor::Left | Anchor::Bottom);

    DocumentLink = new TLink(client);
    DocumentLink->setObjectName(QStringLiteral("DocumentLink"));
    DocumentLink->hide();

    // The desktop's calculator is a program, not a document: the link starts
    // the first calculator found instead of handing a target to the desktop.
    Calculator = new TLink(client);
    Calculator->setObjectName(QStringLiteral("Calculator"));
    Calculator->hide();
    connect(Calculator, &TLink::clicked, this, [] { StartCalculator(); });

    // Literature pop-up of "Product Literature", at the mouse position.
    m_literaturePopup = new QMenu(this);
    m_literaturePopup->setObjectName(QStringLiteral("LiteraturePopup"));
    for (const LiteratureEntry& entry : Literature) {
        const QString file = entry.fileName;
        m_literaturePopup->addAction(entry.caption, this, [this, file] { OpenDocument(file); });
    }
    connect(OvcURL1, &TLink::clicked, this, [this] { m_literaturePopup->popup(QCursor::pos()); });

    // The background follows the window; the links keep their corners.
    KeepAnchors(client);
}

void TForm1::buildMenus()
{
    QMenuBar* bar = menuBar();

    m_fileMenu = bar->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("FileMenu"));
    // Sections: project entries, "Properties", the recent projects, "E&xit".
    // Empty sections leave no separator behind (collapsible separators).
    m_fileMenu->setSeparatorsCollapsible(true);
    m_propertiesSection = m_fileMenu->addSeparator();
    m_recentSection = m_fileMenu->addSeparator();
    m_exitSection = m_fileMenu->addSeparator();
    m_fileMenu->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    m_toolsMenu = bar->addMenu(QStringLiteral("&Tools"));
    m_toolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
    m_toolsMenu->addAction(QStringLiteral("Calculator"), this, [this] { Calculator->click(); });

    m_literatureMenu = bar->addMenu(QStringLiteral("&Literature"));
    m_literatureMenu->setObjectName(QStringLiteral("LiteratureMenu"));
    for (const LiteratureEntry& entry : Literature) {
        const QString file = entry.fileName;
        m_literatureMenu->addAction(entry.caption, this, [this, file] { OpenDocument(file); });
    }

    m_helpMenu = bar->addMenu(QStringLiteral("&Help"));
    m_helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    m_helpMenu->setSeparatorsCollapsible(true);
    QAction* contents = m_helpMenu->addAction(QStringLiteral("Help Contents"), this,
                                              [this] { GetHelp(QStringLiteral("HLP_CONTENTS")); });
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(QStringLiteral("Visit us on the web"), this, [this] { URL->click(); });
    m_aboutSection = m_helpMenu->addSeparator();
    m_helpMenu->addAction(QStringLiteral("About"), this, [this] {
        if (m_commands.ShowAbout)
            m_commands.ShowAbout();
    });

    // The "Energy Estimator" toolbar with large buttons for the project
    // commands; hidden while it holds none.
    m_toolbar = addToolBar(QStringLiteral("Energy Estimator"));
    m_toolbar->setObjectName(QStringLiteral("EnergyEstimator"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->toggleViewAction()->setEnabled(false);
    m_toolbar->setVisible(false);
}

void TForm1::buildStatusBar()
{
    QStatusBar* status = statusBar();
    status->setSizeGripEnabled(true);

    StatusPanel3 = new QLabel(QStringLiteral("Not Active"), status);
    StatusPanel3->setObjectName(QStringLiteral("StatusPanel3"));
    StatusPanel3->setMinimumWidth(90);
    StatusPanel3->setContentsMargins(6, 0, 6, 0);
    status->addWidget(StatusPanel3);

    StatusPanel1 = new QLabel(QStringLiteral(" Project: Drive System 0001"), status);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setContentsMargins(6, 0, 6, 0);
    status->addWidget(StatusPanel1, 1);

    STATUSPANEL4 = new TLink(QStringLiteral("Update Available"), status);
    STATUSPANEL4->setObjectName(QStringLiteral("STATUSPANEL4"));
    QFont bold = STATUSPANEL4->font();
    bold.setBold(true);
    bold.setUnderline(false);
    STATUSPANEL4->setFont(bold);
    STATUSPANEL4->setTextColor(Qt::red);
    STATUSPANEL4->setHoverColor(Qt::red);
    STATUSPANEL4->setCursor(Qt::PointingHandCursor);
    STATUSPANEL4->setToolTip(QStringLiteral("Click here to update software"));
    STATUSPANEL4->setContentsMargins(6, 0, 6, 0);
    status->addPermanentWidget(STATUSPANEL4);
    STATUSPANEL4->hide();
    connect(STATUSPANEL4, &TLink::clicked, this, &TForm1::updateIndicatorClicked);
}

void TForm1::centreOnScreen()
{
    if (QScreen* s = screen()) {
        QRect r(QPoint(), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void TForm1::FormCreate()
{
    REGIST.setPath(TReg::programKey());
    ScaleForm(this, 96);
    globalState().LanguageIndex = 0;
    BuildParameterTable();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_showHandled)
        return;
    m_showHandled = true;
    FormShow();
    Q_EMIT shown();
}

void TForm1::FormShow()
{
    GlobalState& g = globalState();

    // The program's title and the target of the home page link.
    ShowTitle();
    URL->setURL(HomePage);

    // The shell's own settings: whether this is the very first start, where
    // the program lives and which version it is, the recent projects and
    // whether the welcome screen is wanted.
    REGIST.Open();
    g.FirstRun = REGIST.ReadBool(QStringLiteral("PRG"), QStringLiteral("PLVSAVE01"), true);
    REGIST.WriteString(QStringLiteral("PRG"), QStringLiteral("PROGRAMPATH"), g.ProgramPath);
    REGIST.WriteString(QStringLiteral("PRG"), QStringLiteral("PROGRAMVERSION"),
                       QString::fromLatin1(ProgramVersion));
    for (int i = 0; i < 4; ++i)
        g.RecentFiles[std::size_t(i)] =
            REGIST.ReadString(QStringLiteral("FHIS"), QStringLiteral("H%1").arg(i + 1), QString());
    g.ShowWelcomeAtStart = REGIST.ReadBool(QStringLiteral("PROGRAM"), QStringLiteral("L6"), true);
    REGIST.Close();

    // The program properties.
    if (m_commands.LoadProperties)
        m_commands.LoadProperties();

    // The update dialog reads its settings and starts its silent check (on
    // the very first start it asks first whether to check at all). The
    // update indicator shows once the check has found a newer version.
    if (m_commands.InitAutoUpdate)
        m_commands.InitAutoUpdate();
    STATUSPANEL4->setText(QStringLiteral("Update Available"));
    STATUSPANEL4->setVisible(m_commands.CheckForUpdateAuto && m_commands.CheckForUpdateAuto());

    // The project file named on the command line is looked for again.
    g.CommandLineFileExists = !g.CommandLineFile.isEmpty() && QFileInfo(g.CommandLineFile).isFile();

    // The very first start is remembered and never opens the command-line
    // file; a later start opens it at once.
    if (g.FirstRun) {
        REGIST.Open();
        REGIST.WriteBool(QStringLiteral("PRG"), QStringLiteral("PLVSAVE01"), false);
        REGIST.Close();
    } else if (g.CommandLineFileExists && m_commands.ReopenProject) {
        m_commands.ReopenProject(g.CommandLineFile);
    }

    // The welcome screen follows once the window is on screen: always after
    // the very first start, otherwise when it is switched on.
    if (g.ShowWelcomeAtStart || g.FirstRun)
        Timer1->start();

    // The recent projects in the File menu, then the status line.
    if (m_commands.RebuildRecentEntries)
        m_commands.RebuildRecentEntries();
    UpdateStatusLine();
}

void TForm1::Timer1Timer()
{
    Timer1->stop();
    if (m_commands.ShowWelcome)
        m_commands.ShowWelcome();
    const GlobalState& g = globalState();
    if (g.WelcomeChoice == 1 && m_commands.NewProject)
        m_commands.NewProject();
    if (g.WelcomeChoice == 2 && m_commands.OpenProject)
        m_commands.OpenProject();
    if (g.WelcomeChoice == 3 && m_commands.Properties)
        m_commands.Properties();
}

void TForm1::UpdateStatusLine()
{
    QPalette p = StatusPanel3->palette();
    if (globalState().ProjectActive) {
        StatusPanel3->setText(QStringLiteral("Active"));
        p.setColor(QPalette::WindowText, Qt::red);
    } else {
        StatusPanel3->setText(QStringLiteral("Not Active"));
        p.setColor(QPalette::WindowText, Qt::black);
    }
    StatusPanel3->setPalette(p);
    const QString name = m_analysisTexts ? m_analysisTexts->text(QStringLiteral("PROJECTNAME")) : QString();
    StatusPanel1->setText(QStringLiteral("Project Name: ") +
                          (name.isEmpty() ? QStringLiteral("<No Name>") : name));
}

void TForm1::GetHelp(const QString& topic)
{
    services().showHelp(topic);
}

void TForm1::ShowTitle(const QString& projectFile)
{
    if (projectFile.isEmpty())
        setWindowTitle(MainTitle);
    else
        setWindowTitle(MainTitle + QStringLiteral(": ") + QFileInfo(projectFile).fileName());
}

void TForm1::OpenDocument(const QString& fileName)
{
    DocumentLink->setURL(ProgramDataFolder() + QLatin1Char('/') + fileName);
    if (!QFileInfo(DocumentLink->URL()).isFile()) {
        services().message(MessageKind::Plain, QStringLiteral("Unable to locate document!"),
                           MessageButton::Ok);
        return;
    }
    DocumentLink->click();
}

void TForm1::insertProjectActions(const QList<QAction*>& actions)
{
    m_fileMenu->insertActions(m_propertiesSection, actions);
}

void TForm1::insertPropertiesAction(QAction* action)
{
    m_fileMenu->insertAction(m_recentSection, action);
}

void TForm1::insertRecentActions(const QList<QAction*>& actions)
{
    m_fileMenu->insertActions(m_exitSection, actions);
}

void TForm1::insertUpdateAction(QAction* action)
{
    m_helpMenu->insertAction(m_aboutSection, action);
}

void TForm1::addToolbarAction(QAction* action)
{
    m_toolbar->addAction(action);
    if (!m_toolbar->isVisibleTo(this)) {
        // The toolbar takes its room from the window, not from the client area.
        const QSize client = centralWidget()->size();
        m_toolbar->setVisible(true);
        resize(size() + QSize(0, m_toolbar->sizeHint().height()));
        centralWidget()->resize(client);
        centreOnScreen();
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_commands.CanClose && !m_commands.CanClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
