/*
 * Drives the TMULTIP program-properties dialog through its widgets. init clears the settings file,
 * resets the globals, the logo path and the recording update link, and gives each test fresh
 * scripted desktop services. Tests build a dialog on that link and usually call Load_OPT before
 * show(). They then click, type or set the window state and read back widgets, raw stored text,
 * globals, the link's records and the help topics. Widgets are found by object name through the
 * child helper, and captions by their text. The tests cover captions and layout, what a show
 * displays, Save versus Cancel or Esc, the memo length limit, help and the proxy link.
 */
#include "properties/LimitedMemo.h"
#include "properties/TMULTIP.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedDesktopServices.h"
#include "support/SettingsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShowEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the update dialog: it records what the properties ask of it,
// and its proxy page may switch the start-up check.
class RecordingUpdateLink : public UpdateSettingsLink
{
public:
    // The dialog reads the start-up update check from here rather than from the PROGRAM group.
    bool UpdateNotificationEnabled() const override { return enabled; }
    void SetUpdateNotification(bool e) override
    {
        // Records each call, so tests can check both the value and the number of times the dialog
        // wrote the switch.
        enabled = e;
        stored << e;
    }
    void ShowProxySettingDialog() override
    {
        ++proxyPagesShown;
        // Acts as if the user changed the switch on the proxy page, so a test can see whether the
        // dialog rereads it afterwards.
        enabled = proxyPageTurnsCheckOn;
    }

    bool enabled = false;
    // Set by a test before it opens the proxy page, to choose the value that page leaves in
    // enabled.
    bool proxyPageTurnsCheckOn = false;
    // Empty until a write, so an empty list shows that nothing was written through the link.
    QList<bool> stored;
    int proxyPagesShown = 0;
};

// Forwards a reference and a C string to the child<T> overload that takes a pointer and a
// QLatin1String, so lookups read as child<QCheckBox>(dialog, "L1").
template <typename T> T* child(QWidget& parent, const char* name)
{
    return child<T>(&parent, QLatin1String(name));
}

QLabel* labelWithText(QWidget& parent, const QString& text)
{
    // findChildren searches all descendants. The first label with exactly this text is returned,
    // or nullptr if there is none.
    for (QLabel* label : parent.findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

} // namespace

class TestTMULTIP : public QObject
{
    Q_OBJECT

    TemporarySettings m_config;
    // Recreated in init and dropped in cleanup, so the help topics each test records start empty.
    std::unique_ptr<ScriptedDesktopServices> m_services;
    RecordingUpdateLink m_link;

    // Clicks a check box on its box, whatever the width of its caption.
    static void toggle(QCheckBox* box)
    {
        // x = 6 lands on the check indicator at the left, where a click toggles the box whatever
        // the caption's width.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    void clickSave(TMULTIP& dialog)
    {
        // A real mouse click, so Save runs through the button's clicked signal just as it does for
        // a user.
        QTest::mouseClick(child<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_config.isValid()); }

    void init()
    {
        QFile::remove(TReg::storageFile(TReg::programKey()));
        globalState() = GlobalState{};
        LogoFileName().clear();
        // Clears the recorded writes, the proxy count and the switch values left by the previous
        // test.
        m_link = RecordingUpdateLink{};
        m_services = std::make_unique<ScriptedDesktopServices>();
    }

    void cleanup() { m_services.reset(); }

    // Each row gives a button's object name, its exact caption and tooltip, and whether it is
    // visible once the dialog shows.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("shown");
        // Only L1, L6, L8 and L9 are visible; the other buttons exist but stay hidden.
        QTest::newRow("L1") << "L1"
                            << "Show Customer Information on final report"
                            << "Check to show customer information on the energy savings estimator report."
                            << true;
        QTest::newRow("L2") << "L2"
                            << "Show Title"
                            << "" << false;
        QTest::newRow("L3") << "L3"
                            << "Use custom logo"
                            << "" << false;
        QTest::newRow("L4") << "L4"
                            << "Round of prices on final quote (price = $100, instead of $100.41)"
                            << "" << false;
        QTest::newRow("L5") << "L5"
                            << "Automatic Quote Follow Up Check during start-up"
                            << "" << false;
        QTest::newRow("L6") << "L6"
                            << "Welcome message"
                            << "When checked welcome message will appear when program is started." << true;
        // Captions are compared exactly, so the double space here and the trailing space in L8
        // must stay.
        QTest::newRow("L7") << "L7"
                            << "Use  paper with pre-printed letterhead"
                            << "" << false;
        QTest::newRow("L8") << "L8"
                            << "Automatically check for updates "
                            << "Check for software updates on startup of this program" << true;
        QTest::newRow("L9") << "L9"
                            << "Show savings chart on the report"
                            << "Check to show the cumulative savings chart and its summary on page 2 of the "
                               "energy savings estimator report."
                            << true;
        QTest::newRow("KW") << "KW"
                            << "kW"
                            << "" << false;
        QTest::newRow("HP") << "HP"
                            << "HP"
                            << "" << false;
        QTest::newRow("CUR001") << "CUR001"
                                << "€, Euro"
                                << "" << false;
        QTest::newRow("CUR002") << "CUR002"
                                << "$, Dollar"
                                << "" << false;
        QTest::newRow("CUR003") << "CUR003"
                                << "User defined currency"
                                << "" << false;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, shown);
        TMULTIP dialog(nullptr, &m_link);
        dialog.show();
        // Hidden buttons are still children, so findChild finds every row's button.
        auto* button = dialog.findChild<QAbstractButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->isVisible(), shown);
        // Each visible switch must sit directly inside the "General" group box.
        if (shown)
            QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("General"));
    }

    void layout()
    {
        QWidget mainWindow;
        // The main window is given a known geometry so the dialog's centring can be measured
        // against it.
        mainWindow.setGeometry(100, 80, 1000, 760);
        mainWindow.show();
        TMULTIP dialog(&mainWindow, &m_link);
        dialog.show();
        // Waits until the window is exposed, so geometry and visibility are final before they are
        // checked.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Program Properties"));
        auto* pages = dialog.findChild<QTabWidget*>();
        QVERIFY(pages);
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->tabText(0), QStringLiteral("Preferences"));
        QCOMPARE(pages->currentIndex(), 0);
        auto* general = child<QGroupBox>(dialog, "General");
        QVERIFY(general && general->isVisible());
        QCOMPARE(general->title(), QStringLiteral("General"));

        auto* proxy = child<QLabel>(dialog, "ProxyLink");
        QVERIFY(proxy && proxy->isVisible());
        QCOMPARE(proxy->parentWidget(), general);
        QCOMPARE(proxy->text(), QStringLiteral("Proxy Server Settings"));
        QVERIFY(proxy->font().underline());

        // Both memos are limited to 240 characters, as memoTakesAtMost240Characters shows in
        // detail.
        for (const char* memo : {"CompanyInfo", "PRBY"}) {
            auto* box = child<LimitedMemo>(dialog, memo);
            QVERIFY(box && box->isVisible());
            QCOMPARE(box->maxLength(), 240);
        }
        for (const QString& text :
             {QStringLiteral("Company Address Information:"),
              QStringLiteral("Company address information will be displayed/printed in block #1."),
              QStringLiteral("Prepared by:"),
              QStringLiteral("Prepared by information will be displayed/printed in block #2")}) {
            QLabel* label = labelWithText(dialog, text);
            QVERIFY2(label && label->isVisible(), qPrintable(text));
        }
        // The memos stand under their captions, each followed by its note.
        QVERIFY(labelWithText(dialog, "Company Address Information:")->y() <
                child<QWidget>(dialog, "CompanyInfo")->y());
        QVERIFY(
            child<QWidget>(dialog, "CompanyInfo")->y() <
            labelWithText(dialog, "Company address information will be displayed/printed in block #1.")->y());
        QVERIFY(labelWithText(dialog, "Prepared by:")->y() < child<QWidget>(dialog, "PRBY")->y());

        // The "&" gives Alt-key mnemonics to the buttons.
        QCOMPARE(child<QPushButton>(dialog, "SaveButton")->text(), QStringLiteral("&Save and Exit"));
        QCOMPARE(child<QPushButton>(dialog, "CancelButton")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(child<QPushButton>(dialog, "HelpButton")->text(), QStringLiteral("&Help"));

        // The custom currency edit is hidden and takes at most five characters.
        auto* custom = child<QLineEdit>(dialog, "CURRCUSTOM");
        QVERIFY(custom && !custom->isVisible());
        QCOMPARE(custom->maxLength(), 5);
        auto* logo = child<QLineEdit>(dialog, "LOGOFILEN");
        QVERIFY(logo && !logo->isVisible());
        // The group titles include their surrounding spaces.
        QCOMPARE(child<QGroupBox>(dialog, "Units")->title(), QStringLiteral(" Units "));
        QCOMPARE(child<QGroupBox>(dialog, "Currency")->title(), QStringLiteral(" Currency "));

        // Fixed size, centred on the main window.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        // The dialog's centre must be within four pixels of the main window's centre, measured as
        // a Manhattan distance.
        const QPoint offset = dialog.frameGeometry().center() - mainWindow.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void showingReflectsTheProgramState()
    {
        storeRaw("USER", "PREP", "J. Smith\r\nSales\r\n");
        storeRaw("CUSTOMREP", "LOGOFN", "/srv/logo.png");
        storeRaw("PROGRAM", "CC", "CHFXYZ");
        // Out of range, so Load_OPT may rewrite it, as the check below shows.
        storeRaw("PROGRAM", "CS", "7");
        TMULTIP dialog(nullptr, &m_link);
        // Set before Load_OPT, which is what makes L8 show as checked.
        m_link.enabled = true;
        dialog.Load_OPT();
        QCOMPARE(storedRaw("PROGRAM", "CS").toString(), QStringLiteral("0"));
        // Changed after the load but before show(): L1 appears unchecked, so the check boxes take
        // their state from the globals when the dialog is shown.
        globalState().ShowCustomerInfo = false;
        // CurrencyMode 2 does not select the custom button; CUR002 stays checked below.
        globalState().CurrencyMode = 2;
        dialog.show();

        QCOMPARE(child<QCheckBox>(dialog, "L1")->isChecked(), false);
        QCOMPARE(child<QCheckBox>(dialog, "L2")->isChecked(), true);
        QCOMPARE(child<QCheckBox>(dialog, "L6")->isChecked(), true);
        QCOMPARE(child<QCheckBox>(dialog, "L8")->isChecked(), true);
        QCOMPARE(child<QRadioButton>(dialog, "HP")->isChecked(), true);
        QCOMPARE(child<QRadioButton>(dialog, "KW")->isChecked(), false);
        QCOMPARE(child<QRadioButton>(dialog, "CUR002")->isChecked(), true);
        QCOMPARE(child<QRadioButton>(dialog, "CUR003")->isChecked(), false);
        // "CHFXYZ" shows as "CHFXY", five characters.
        QCOMPARE(child<QLineEdit>(dialog, "CURRCUSTOM")->text(), QStringLiteral("CHFXY"));
        QCOMPARE(child<QLineEdit>(dialog, "LOGOFILEN")->text(), QStringLiteral("/srv/logo.png"));
        // The tooltip repeats the logo path.
        QCOMPARE(child<QLineEdit>(dialog, "LOGOFILEN")->toolTip(), QStringLiteral("/srv/logo.png"));
        QCOMPARE(child<LimitedMemo>(dialog, "PRBY")->toPlainText(), QStringLiteral("J. Smith\nSales\n"));
        QCOMPARE(dialog.PreparedByLines(), QStringList({"J. Smith", "Sales"}));
    }

    // Save with no edits: hides the dialog with Accepted and writes every option.
    void saveWithoutChanges()
    {
        storeRaw("PROGRAM", "L2", "0");
        storeRaw("PROGRAM", "L3", "1");
        storeRaw("PROGRAM", "L4", "yes");
        storeRaw("PROGRAM", "L5", "3");
        storeRaw("PROGRAM", "L7", "1");
        storeRaw("PROGRAM", "PS", "1");
        storeRaw("PROGRAM", "CS", "2");
        storeRaw("PROGRAM", "CC", "CHF");
        storeRaw("CUSTOMREP", "LOGOFN", "/srv/logo.png");
        TMULTIP dialog(nullptr, &m_link);
        dialog.Load_OPT();
        dialog.show();
        clickSave(dialog);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedRaw("PROGRAM", "CS").toString(), QStringLiteral("1"));
        QCOMPARE(storedRaw("PROGRAM", "PS").toString(), QStringLiteral("0"));
        // Trace: L1 is absent, so "1"; L2 "0"; L3 "1"; L4 "yes" gets its default "0"; L5 "3"
        // becomes "1"; L6 is absent, so "1"; L7 "1"; L8 comes from the link's false, so "0".
        const QStringList expected{"1", "0", "1", "0", "1", "1", "1", "0"};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(storedRaw("PROGRAM", QStringLiteral("L%1").arg(i + 1)).toString(), expected[i]);
        QCOMPARE(storedRaw("PROGRAM", "CC").toString(), QStringLiteral("CHF"));
        QCOMPARE(storedRaw("CUSTOMREP", "LOGOFN").toString(), QStringLiteral("/srv/logo.png"));
        QCOMPARE(storedRaw("USER", "PREP").toString(), QString());
        QCOMPARE(storedRaw("USER", "CPINFO").toString(), QString());
        // Exactly one write reaches the update link, carrying the value shown in L8.
        QCOMPARE(m_link.stored, QList<bool>{false});
        QCOMPARE(globalState().CurrencyMode, 1);
        QCOMPARE(globalState().CurrencySymbol, QStringLiteral("$"));
    }

    // Starting from defaults, where L1 and L6 are on and L8 is off, three clicks flip them and
    // Save stores the new values.
    void editedSwitchesAreSaved()
    {
        TMULTIP dialog(nullptr, &m_link);
        dialog.Load_OPT();
        dialog.show();
        toggle(child<QCheckBox>(dialog, "L1"));
        toggle(child<QCheckBox>(dialog, "L6"));
        toggle(child<QCheckBox>(dialog, "L8"));
        clickSave(dialog);

        QCOMPARE(storedRaw("PROGRAM", "L1").toString(), QStringLiteral("0"));
        QCOMPARE(storedRaw("PROGRAM", "L6").toString(), QStringLiteral("0"));
        QCOMPARE(storedRaw("PROGRAM", "L8").toString(), QStringLiteral("1"));
        QCOMPARE(globalState().ShowCustomerInfo, false);
        QCOMPARE(globalState().WelcomeMessage, false);
        QCOMPARE(globalState().AutoUpdateCheck, true);
        // The L8 change goes to the update link once, as true.
        QCOMPARE(m_link.stored, QList<bool>{true});
    }

    // loadFirst says whether Load_OPT runs again after a kW project is loaded; storedUnit and
    // powerInKW are the PS text and global expected after Save.
    void powerUnitAfterProjectLoad_data()
    {
        QTest::addColumn<bool>("loadFirst");
        QTest::addColumn<QString>("storedUnit");
        QTest::addColumn<bool>("powerInKW");
        QTest::newRow("from the analysis form") << false << "1" << true;
        QTest::newRow("from the main window") << true << "0" << false;
    }
    // Without a second load, the unit set by setPowerUnit(true) is saved as "1" and stays kW. A
    // second Load_OPT sets the unit back to HP, so Save writes "0" and PowerInKW turns false.
    void powerUnitAfterProjectLoad()
    {
        QFETCH(bool, loadFirst);
        QFETCH(QString, storedUnit);
        QFETCH(bool, powerInKW);
        TMULTIP dialog(nullptr, &m_link);
        dialog.Load_OPT(); // at start-up
        // A project in kW is loaded.
        globalState().PowerInKW = true;
        dialog.setPowerUnit(true);
        if (loadFirst)
            dialog.Load_OPT();
        dialog.show();
        clickSave(dialog);
        QCOMPARE(storedRaw("PROGRAM", "PS").toString(), storedUnit);
        QCOMPARE(globalState().PowerInKW, powerInKW);
    }

    void cancelKeepsTheMemoText_data()
    {
        // Cancel is tried both with the button and with Esc.
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelKeepsTheMemoText()
    {
        QFETCH(bool, escape);
        storeRaw("USER", "CPINFO", "Stored Wash Co.\r\n");
        TMULTIP dialog(nullptr, &m_link);
        dialog.Load_OPT();
        dialog.show();
        // The window must be exposed before focus and typed keys reach the memo.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* memo = child<LimitedMemo>(dialog, "CompanyInfo");
        memo->setFocus();
        memo->selectAll();
        QTest::keyClicks(memo, "Typed Wash Co.");
        toggle(child<QCheckBox>(dialog, "L1"));
        // Taken after the edits and just before cancelling, so the comparison below shows that
        // cancelling writes nothing.
        const QByteArray before = storeBytes();
        if (escape)
            QTest::keyClick(memo, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(storeBytes(), before);
        // The L1 click is discarded: the global stays at its default.
        QCOMPARE(globalState().ShowCustomerInfo, true);
        // The report made now prints what was typed.
        QCOMPARE(dialog.CompanyInfoLines(), QStringList{"Typed Wash Co."});
        QCOMPARE(dialog.options().CompanyInfoLines(), QStringList{"Typed Wash Co."});
        // Showing the dialog again brings back the stored text.
        dialog.show();
        QCOMPARE(memo->toPlainText(), QStringLiteral("Stored Wash Co.\n"));
        // The L1 box also returns to the value held in the globals.
        QCOMPARE(child<QCheckBox>(dialog, "L1")->isChecked(), true);
    }

    // No Load_OPT here. Minimising and restoring must keep the memo's typed text, unlike a new
    // show() after Cancel.
    void restoredWindowKeepsTheTypedText()
    {
        storeRaw("USER", "PREP", "Stored\r\n");
        TMULTIP dialog(nullptr, &m_link);
        dialog.show();
        auto* memo = child<LimitedMemo>(dialog, "PRBY");
        memo->selectAll();
        memo->insertPlainText("Typed");
        dialog.setWindowState(Qt::WindowMinimized);
        dialog.setWindowState(Qt::WindowNoState);
        QVERIFY(dialog.isVisible());
        QCOMPARE(memo->toPlainText(), QStringLiteral("Typed"));
    }

    // A Return typed in a memo becomes CR LF when stored, and the last line also gets CR LF.
    void typedLinesAreStoredWithCrLf()
    {
        TMULTIP dialog(nullptr, &m_link);
        dialog.Load_OPT();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* company = child<LimitedMemo>(dialog, "CompanyInfo");
        company->setFocus();
        QTest::keyClicks(company, "Acme Wash, Inc.");
        QTest::keyClick(company, Qt::Key_Return);
        QTest::keyClicks(company, "1 Main St");
        auto* prepared = child<LimitedMemo>(dialog, "PRBY");
        prepared->setFocus();
        QTest::keyClicks(prepared, "J. Smith");
        clickSave(dialog);

        QCOMPARE(storedRaw("USER", "CPINFO").toString(), QStringLiteral("Acme Wash, Inc.\r\n1 Main St\r\n"));
        QCOMPARE(storedRaw("USER", "PREP").toString(), QStringLiteral("J. Smith\r\n"));
        dialog.show();
        // After the save, showing again gives back the two typed lines.
        QCOMPARE(dialog.CompanyInfoLines(), QStringList({"Acme Wash, Inc.", "1 Main St"}));
    }

    void memoTakesAtMost240Characters()
    {
        // 300 characters plus CR LF, 302 in all: longer than the 240 a memo lets the user type.
        const QString longStored = QString(300, QLatin1Char('s')) + QStringLiteral("\r\n");
        storeRaw("USER", "PREP", longStored);
        TMULTIP dialog(nullptr, &m_link);
        dialog.Load_OPT();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Typing stops at 240 characters; a line break counts as CR LF.
        auto* company = child<LimitedMemo>(dialog, "CompanyInfo");
        company->setFocus();
        QTest::keyClicks(company, QString(120, QLatin1Char('a')));
        QTest::keyClick(company, Qt::Key_Return);
        QTest::keyClicks(company, QString(130, QLatin1Char('b')));
        // Worked numbers: 120 'a' plus a break counted as 2 makes 122, so only 118 of the 130 'b'
        // fit (122 + 118 = 240).
        QCOMPARE(company->toPlainText(),
                 QString(120, QLatin1Char('a')) + "\n" + QString(118, QLatin1Char('b')));

        // Pasting keeps the part that fits, before the text already there.
        company->setMemoText(QStringLiteral("0123456789"));
        QTextCursor start = company->textCursor();
        start.setPosition(0);
        company->setTextCursor(start);
        company->insertPlainText(QString(300, QLatin1Char('p')));
        // 10 characters are already there, so 230 of the 300 pasted fit in front of them.
        QCOMPARE(company->toPlainText(), QString(230, QLatin1Char('p')) + "0123456789");

        // A longer stored text is shown and saved again whole.
        auto* prepared = child<LimitedMemo>(dialog, "PRBY");
        // The stored text is shown whole: 300 's' plus one LF gives 301, over the typing limit.
        QCOMPARE(prepared->toPlainText().size(), 301);
        clickSave(dialog);
        // The save writes back all 302 stored characters, CR LF included.
        QCOMPARE(storedRaw("USER", "PREP").toString(), longStored);
    }

    void helpShowsTheSetupTopic()
    {
        TMULTIP dialog(nullptr, &m_link);
        dialog.show();
        QTest::mouseClick(child<QPushButton>(dialog, "HelpButton"), Qt::LeftButton);
        // Help asks the desktop services for the "Program_Setup" topic and leaves the dialog open.
        QCOMPARE(m_services->helpTopics(), QStringList{"Program_Setup"});
        QVERIFY(dialog.isVisible());
    }

    void proxyLinkOpensTheProxyPage()
    {
        TMULTIP dialog(nullptr, &m_link);
        dialog.Load_OPT();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* l8 = child<QCheckBox>(dialog, "L8");
        // Unchecked because the link starts with enabled false.
        QCOMPARE(l8->isChecked(), false);
        m_link.proxyPageTurnsCheckOn = true;
        auto* link = child<QLabel>(dialog, "ProxyLink");
        // Clicks inside the first letters of the link text, so the click lands on the text and not
        // on empty label space.
        const QPoint onText(link->contentsRect().left() + link->fontMetrics().horizontalAdvance("Pro"),
                            link->height() / 2);
        QTest::mouseClick(link, Qt::LeftButton, {}, onText);
        QCOMPARE(m_link.proxyPagesShown, 1);
        // The box now shows the value the proxy page left in the link, so the dialog rereads it
        // after the page closes.
        QCOMPARE(l8->isChecked(), true);
        QVERIFY(dialog.isVisible());
        // Opening the proxy page writes nothing through the link.
        QVERIFY(m_link.stored.isEmpty());
    }
};

// Runs with a QApplication, which widget tests need.
QTEST_MAIN(TestTMULTIP)
#include "tst_tmultip.moc"
