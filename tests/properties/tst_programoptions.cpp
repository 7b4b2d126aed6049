/*
 * Checks how ProgramOptions moves the program options between the settings store, the process-wide
 * GlobalState with LogoFileName(), and the controls() values a dialog edits. Before each test,
 * init deletes the program's storage file and fills the globals with non-default values. A test
 * then writes raw keys, builds a StoredUpdateSettings and a ProgramOptions on it, and calls Load,
 * sometimes followed by PrepareShow, edits to controls() and Save. It then compares globals,
 * controls and raw stored text. The SettingsWrites argument decides whether a load may repair bad
 * stored values; the update switch is read through StoredUpdateSettings rather than the PROGRAM
 * group.
 */
#include "properties/ProgramOptions.h"
#include "properties/StoredUpdateSettings.h"
#include "support/SettingsTestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fills the process-wide options with the opposite of every default, so that
// a value the load forgets shows up.
void scrambleGlobalState()
{
    // A reference, so every assignment below changes the state the code under test reads.
    GlobalState& g = globalState();
    // Resets first, so a field not set below starts from its GlobalState default and not from an
    // earlier test.
    g = GlobalState{};
    g.ShowCustomerInfo = false;
    g.ShowTitle = false;
    g.UseCustomLogo = true;
    g.RoundPrices = true;
    g.QuoteFollowUpCheck = true;
    g.WelcomeMessage = false;
    g.PreprintedLetterhead = true;
    g.AutoUpdateCheck = true;
    g.PowerInKW = true;
    g.CurrencyMode = 2;
    g.CurrencySymbol = QStringLiteral("EUR");
    g.CustomCurrency = QStringLiteral("XX");
    // LogoFileName() returns an assignable reference, so the logo path is process-wide state like
    // the fields above.
    LogoFileName() = QStringLiteral("/old/logo.png");
}

} // namespace

// QTest::addColumn and QFETCH can only carry types registered with the meta-type system, so the
// enum needs this declaration.
Q_DECLARE_METATYPE(ProgramOptions::SettingsWrites)

class TestProgramOptions : public QObject
{
    Q_OBJECT

    TemporarySettings m_config;

private Q_SLOTS:
    // A failed check in initTestCase skips every test function, so nothing runs if the temporary
    // settings location could not be prepared.
    void initTestCase() { QVERIFY(m_config.isValid()); }

    // Runs before every test function and before each data row.
    void init()
    {
        // Deleting the file makes each test start from a fresh installation.
        QFile::remove(TReg::storageFile(TReg::programKey()));
        scrambleGlobalState();
    }

    // Both load modes must give the same defaults when nothing is stored.
    void freshInstallation_data()
    {
        QTest::addColumn<ProgramOptions::SettingsWrites>("writes");
        QTest::newRow("GUI") << ProgramOptions::SettingsWrites::Allowed;
        QTest::newRow("command line") << ProgramOptions::SettingsWrites::None;
    }
    void freshInstallation()
    {
        QFETCH(ProgramOptions::SettingsWrites, writes);
        StoredUpdateSettings update;
        ProgramOptions options(&update);
        options.Load(writes);

        const GlobalState& g = globalState();
        QCOMPARE(g.ShowCustomerInfo, true);
        QCOMPARE(g.ShowTitle, true);
        QCOMPARE(g.UseCustomLogo, false);
        QCOMPARE(g.RoundPrices, false);
        QCOMPARE(g.QuoteFollowUpCheck, false);
        QCOMPARE(g.WelcomeMessage, true);
        QCOMPARE(g.PreprintedLetterhead, false);
        QCOMPARE(g.AutoUpdateCheck, false);
        QCOMPARE(g.ShowSavingsChart, true);
        QCOMPARE(g.PowerInKW, false);
        QCOMPARE(g.CurrencyMode, 0);
        QCOMPARE(g.CustomCurrency, QStringLiteral("-"));
        QCOMPARE(g.CurrencySymbol, QStringLiteral("$"));
        // The logo path goes from "/old/logo.png" back to an empty string.
        QCOMPARE(LogoFileName(), QString());

        const ProgramOptionControls& c = options.controls();
        // The nine values are L1 to L9, and they match, in order, the nine switch globals checked
        // above.
        const std::array<bool, 9> expectedSwitches{true, true, false, false, false, true, false, false, true};
        QCOMPARE(c.L, expectedSwitches);
        QCOMPARE(c.KW, false);
        QCOMPARE(c.HP, true);
        // The currency control comes out as 1 even though CurrencyMode is 0. currencyMode and
        // storedValuesAreLoaded see 1 for every stored CS as well.
        QCOMPARE(c.CurrencyButton, 1);
        QCOMPARE(c.CURRCUSTOM, QStringLiteral("-"));
        QCOMPARE(c.LOGOFILEN, QString());
        QCOMPARE(c.PRBY, QString());
        QCOMPARE(c.CompanyInfo, QString());

        // Loading a fresh installation creates no settings.
        QVERIFY(!QFile::exists(TReg::storageFile(TReg::programKey())));
    }

    // Each row gives the raw CS text, the write mode, the CurrencyMode the load should give, and
    // the raw CS text expected afterwards.
    void currencyMode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ProgramOptions::SettingsWrites>("writes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("storedAfter");
        const auto gui = ProgramOptions::SettingsWrites::Allowed;
        const auto cli = ProgramOptions::SettingsWrites::None;
        // Example: "7" is outside 0..2, so CurrencyMode becomes 0, and because writes are allowed
        // CS is rewritten as "0".
        QTest::newRow("7 repaired") << "7" << gui << 0 << "0";
        QTest::newRow("-1 repaired") << "-1" << gui << 0 << "0";
        // Text that does not parse also gives mode 0, but the load leaves it in the store as it
        // was.
        QTest::newRow("abc kept") << "abc" << gui << 0 << "abc";
        QTest::newRow("0") << "0" << gui << 0 << "0";
        QTest::newRow("1") << "1" << gui << 1 << "1";
        QTest::newRow("2") << "2" << gui << 2 << "2";
        // The same out-of-range values are left as they are when the load may not write.
        QTest::newRow("7 not repaired without writes") << "7" << cli << 0 << "7";
        QTest::newRow("-1 not repaired without writes") << "-1" << cli << 0 << "-1";
        QTest::newRow("2 without writes") << "2" << cli << 2 << "2";
    }
    void currencyMode()
    {
        QFETCH(QString, stored);
        QFETCH(ProgramOptions::SettingsWrites, writes);
        QFETCH(int, mode);
        QFETCH(QString, storedAfter);
        storeRaw("PROGRAM", "CS", stored);
        // CC holds a symbol so the test can show it has no effect: CurrencySymbol still comes out
        // as "$" even for mode 2.
        storeRaw("PROGRAM", "CC", "EUR");
        // A snapshot of the raw file, so the check below can show that a load without writes
        // leaves the store byte for byte unchanged.
        const QByteArray before = storeBytes();

        StoredUpdateSettings update;
        ProgramOptions options(&update);
        options.Load(writes);

        QCOMPARE(globalState().CurrencyMode, mode);
        QCOMPARE(globalState().CurrencySymbol, QStringLiteral("$"));
        QCOMPARE(options.controls().CurrencyButton, 1);
        QCOMPARE(storedRaw("PROGRAM", "CS").toString(), storedAfter);
        // Only for loads without writes; the other rows may rewrite CS, which is expected.
        if (writes == ProgramOptions::SettingsWrites::None)
            QCOMPARE(storeBytes(), before);
    }

    void switchesParsing_data()
    {
        QTest::addColumn<int>("index"); // 0 is L1
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        // The numeric rows show that a value above zero turns a switch on, while zero and negative
        // values turn it off.
        QTest::newRow("L1 2") << 0 << "2" << true;
        QTest::newRow("L1 0") << 0 << "0" << false;
        QTest::newRow("L1 -3") << 0 << "-3" << false;
        // Text that does not parse gives the switch its default: true for L1 here, false for L3
        // below.
        QTest::newRow("L1 yes gives default") << 0 << "yes" << true;
        QTest::newRow("L2 0") << 1 << "0" << false;
        QTest::newRow("L3 1") << 2 << "1" << true;
        QTest::newRow("L3 yes gives default") << 2 << "yes" << false;
        QTest::newRow("L4 1") << 3 << "1" << true;
        QTest::newRow("L5 1") << 4 << "1" << true;
        QTest::newRow("L6 0") << 5 << "0" << false;
        QTest::newRow("L7 5") << 6 << "5" << true;
    }
    void switchesParsing()
    {
        QFETCH(int, index);
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        // Switches() pairs each stored key name with a member pointer into GlobalState, and the
        // check on the next line ties index i to key L(i+1).
        const SwitchOption& option = ProgramOptions::Switches().at(index);
        QCOMPARE(QString::fromLatin1(option.name), QStringLiteral("L%1").arg(index + 1));
        storeRaw("PROGRAM", option.name, stored);

        StoredUpdateSettings update;
        ProgramOptions options(&update);
        // Called with no argument.
        options.Load();
        // Goes through the member pointer, so the field checked is the one the table names for
        // this key.
        QCOMPARE(globalState().*option.field, expected);
        QCOMPARE(options.controls().L[index], expected);
    }

    // L8 in the PROGRAM group has no effect; the switch follows the UpdateNotification key that
    // StoredUpdateSettings reads.
    void updateSwitchComesFromTheUpdateSettings_data()
    {
        QTest::addColumn<QString>("storedL8");
        QTest::addColumn<QString>("storedNotification");
        QTest::addColumn<bool>("expected");
        QTest::newRow("L8 on, update off") << "1"
                                           << "0" << false;
        QTest::newRow("L8 off, update on") << "0"
                                           << "1" << true;
        // "yes" under UpdateNotification gives false. This differs from the PROGRAM switches,
        // where text that does not parse falls back to a default.
        QTest::newRow("update malformed") << "1"
                                          << "yes" << false;
    }
    void updateSwitchComesFromTheUpdateSettings()
    {
        QFETCH(QString, storedL8);
        QFETCH(QString, storedNotification);
        QFETCH(bool, expected);
        storeRaw("PROGRAM", "L8", storedL8);
        // The group is a two-level path, written as one slash-separated name.
        storeRaw("AutomaticUpdate/UpdateNotification", "UpdateNotification", storedNotification);
        StoredUpdateSettings update;
        ProgramOptions options(&update);
        options.Load(ProgramOptions::SettingsWrites::None);
        QCOMPARE(globalState().AutoUpdateCheck, expected);
        QCOMPARE(options.controls().L[7], expected);
    }

    void storedValuesAreLoaded()
    {
        storeRaw("PROGRAM", "PS", "1");
        storeRaw("PROGRAM", "CC", "EURO12");
        storeRaw("PROGRAM", "CS", "2");
        // The comma must stay part of the path and not split the value into a list.
        storeRaw("CUSTOMREP", "LOGOFN", "/home/dealer/logo, big.png");
        // Stored memos use CR LF. The control gets LF breaks, and the line lists drop the empty
        // entry after the final break, so two lines come back as ["John Smith", "Sales"].
        storeRaw("USER", "PREP", "John Smith\r\nSales\r\n");
        storeRaw("USER", "CPINFO", "Acme Wash, Inc.\r\n1 Main St\r\n");

        StoredUpdateSettings update;
        ProgramOptions options(&update);
        options.Load();

        const GlobalState& g = globalState();
        const ProgramOptionControls& c = options.controls();
        // The stored kW shows in the hidden control, but the program works in HP.
        QCOMPARE(c.KW, true);
        QCOMPARE(c.HP, false);
        QCOMPARE(g.PowerInKW, false);
        // The custom currency keeps five characters; the control the whole text.
        QCOMPARE(g.CustomCurrency, QStringLiteral("EURO1"));
        QCOMPARE(c.CURRCUSTOM, QStringLiteral("EURO12"));
        // CS "2" gives mode 2 in the globals, but the currency control still shows 1.
        QCOMPARE(g.CurrencyMode, 2);
        QCOMPARE(c.CurrencyButton, 1);
        QCOMPARE(LogoFileName(), QStringLiteral("/home/dealer/logo, big.png"));
        QCOMPARE(c.LOGOFILEN, LogoFileName());
        QCOMPARE(c.PRBY, QStringLiteral("John Smith\nSales\n"));
        QCOMPARE(options.PreparedByLines(), QStringList({"John Smith", "Sales"}));
        QCOMPARE(options.CompanyInfoLines(), QStringList({"Acme Wash, Inc.", "1 Main St"}));
    }

    // Save after Load and PrepareShow with no edits. Parsed switches are written in normal form,
    // while the power unit and currency mode come out changed.
    void saveWithoutChangesRewritesWhatWasRead()
    {
        storeRaw("PROGRAM", "L2", "0");
        storeRaw("PROGRAM", "L3", "2");
        storeRaw("PROGRAM", "L4", "yes");
        storeRaw("PROGRAM", "L7", "1");
        storeRaw("PROGRAM", "PS", "1");
        storeRaw("PROGRAM", "CS", "2");
        storeRaw("PROGRAM", "CC", "CHF");
        storeRaw("CUSTOMREP", "LOGOFN", "/logo.png");
        storeRaw("AutomaticUpdate/UpdateNotification", "UpdateNotification", "1");

        // ReadWrite is needed for Save to reach the update key. A default-constructed
        // StoredUpdateSettings keeps changes in memory only, as storedUpdateSettings shows.
        StoredUpdateSettings update(StoredUpdateSettings::Access::ReadWrite);
        ProgramOptions options(&update);
        options.Load();
        options.PrepareShow();
        options.Save();

        // Trace: L1 is absent so it gets its default "1"; L2 "0"; L3 "2" becomes "1"; L4 "yes"
        // gets its default "0"; L5 is absent and gives "0"; L6 is absent and gives "1"; L7 "1"; L8
        // copies UpdateNotification "1".
        const QStringList expected{"1", "0", "1", "0", "0", "1", "1", "1"};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(storedRaw("PROGRAM", QStringLiteral("L%1").arg(i + 1)).toString(), expected[i]);
        // PS was stored as "1" but is saved as "0", matching PowerInKW, which the load leaves
        // false.
        QCOMPARE(storedRaw("PROGRAM", "PS").toString(), QStringLiteral("0"));
        // Stored mode 2 is saved as 1, because the currency control came out as 1 after the load.
        QCOMPARE(storedRaw("PROGRAM", "CS").toString(), QStringLiteral("1"));
        QCOMPARE(storedRaw("PROGRAM", "CC").toString(), QStringLiteral("CHF"));
        QCOMPARE(storedRaw("CUSTOMREP", "LOGOFN").toString(), QStringLiteral("/logo.png"));
        // Memos that were never stored come back empty after the save.
        QCOMPARE(storedRaw("USER", "PREP").toString(), QString());
        QCOMPARE(storedRaw("USER", "CPINFO").toString(), QString());
        QCOMPARE(storedRaw("AutomaticUpdate/UpdateNotification", "UpdateNotification").toString(),
                 QStringLiteral("1"));
        QCOMPARE(globalState().CurrencyMode, 1);
        QCOMPARE(globalState().CurrencySymbol, QStringLiteral("$"));
        QCOMPARE(globalState().PowerInKW, false);
        QCOMPARE(LogoFileName(), QStringLiteral("/logo.png"));
    }

    // Each row gives the checked currency button, the custom text, and the CS text and global
    // CustomCurrency expected after the save.
    void saveCurrency_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("customText");
        QTest::addColumn<QString>("storedMode");
        QTest::addColumn<QString>("customCurrency");
        QTest::newRow("dollar") << 1 << "ABCDEFG"
                                << "1"
                                << "-";
        // Only button 2 copies the custom text into CustomCurrency, cut to five characters:
        // "ABCDEFG" becomes "ABCDE". CC still gets the whole text.
        QTest::newRow("custom cut to five") << 2 << "ABCDEFG"
                                            << "2"
                                            << "ABCDE";
        QTest::newRow("euro") << 0 << "GBP"
                              << "0"
                              << "-";
        // -1 stands for no checked button and is saved as mode "0", the same as the euro button.
        QTest::newRow("none checked") << -1 << "GBP"
                                      << "0"
                                      << "-";
    }
    void saveCurrency()
    {
        QFETCH(int, button);
        QFETCH(QString, customText);
        QFETCH(QString, storedMode);
        QFETCH(QString, customCurrency);
        StoredUpdateSettings update;
        ProgramOptions options(&update);
        options.Load();
        options.controls().CurrencyButton = button;
        options.controls().CURRCUSTOM = customText;
        options.Save();
        QCOMPARE(storedRaw("PROGRAM", "CS").toString(), storedMode);
        QCOMPARE(storedRaw("PROGRAM", "CC").toString(), customText);
        QCOMPARE(globalState().CustomCurrency, customCurrency);
        // After every save, whatever button was checked, the globals hold mode 1 and "$".
        QCOMPARE(globalState().CurrencyMode, 1);
        QCOMPARE(globalState().CurrencySymbol, QStringLiteral("$"));
    }

    void saveStoresTheChangedOptions()
    {
        StoredUpdateSettings update(StoredUpdateSettings::Access::ReadWrite);
        ProgramOptions options(&update);
        options.Load();
        ProgramOptionControls& c = options.controls();
        // The same switch order as L1..L9. For example, entry 7 (L8) being true must reach both
        // AutoUpdateCheck and the UpdateNotification key.
        c.L = {false, true, true, false, true, false, false, true, false};
        c.KW = true;
        c.HP = false;
        c.LOGOFILEN = "/srv/logo.svg";
        options.Save();

        const GlobalState& g = globalState();
        QCOMPARE(g.ShowCustomerInfo, false);
        QCOMPARE(g.UseCustomLogo, true);
        QCOMPARE(g.QuoteFollowUpCheck, true);
        QCOMPARE(g.WelcomeMessage, false);
        QCOMPARE(g.AutoUpdateCheck, true);
        QCOMPARE(g.PowerInKW, true);
        QCOMPARE(storedRaw("PROGRAM", "L1").toString(), QStringLiteral("0"));
        QCOMPARE(storedRaw("PROGRAM", "L6").toString(), QStringLiteral("0"));
        QCOMPARE(storedRaw("PROGRAM", "L8").toString(), QStringLiteral("1"));
        QCOMPARE(storedRaw("PROGRAM", "L9").toString(), QStringLiteral("0"));
        // L9 is stored as "0" and ShowSavingsChart follows it.
        QCOMPARE(g.ShowSavingsChart, false);
        QCOMPARE(storedRaw("PROGRAM", "PS").toString(), QStringLiteral("1"));
        QCOMPARE(storedRaw("AutomaticUpdate/UpdateNotification", "UpdateNotification").toString(),
                 QStringLiteral("1"));
        QCOMPARE(LogoFileName(), QStringLiteral("/srv/logo.svg"));

        // The next load gives back what was saved, with the unit pinned to HP.
        scrambleGlobalState();
        // Built on the same update object, so L8 is read back from the value just saved.
        ProgramOptions again(&update);
        again.Load();
        QCOMPARE(again.controls().L, c.L);
        QCOMPARE(globalState().PowerInKW, false);
        QCOMPARE(again.controls().KW, true);
        QCOMPARE(LogoFileName(), QStringLiteral("/srv/logo.svg"));
    }

    void memoStorage_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("stored");
        // Empty text stays empty and gets no line break.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one line") << "Acme"
                                  << "Acme\r\n";
        QTest::newRow("two lines") << "Acme Wash\n1 Main St"
                                   << "Acme Wash\r\n1 Main St\r\n";
        // A final LF does not add an extra break: "Acme\n" and "Acme" are stored alike, while
        // "Acme\n\n" keeps one empty line.
        QTest::newRow("trailing line break") << "Acme\n"
                                             << "Acme\r\n";
        QTest::newRow("empty last line") << "Acme\n\n"
                                         << "Acme\r\n\r\n";
        QTest::newRow("empty middle line") << "A\n\nB"
                                           << "A\r\n\r\nB\r\n";
    }
    void memoStorage()
    {
        QFETCH(QString, memo);
        QFETCH(QString, stored);
        // Every line, including the last, ends in CR LF when stored.
        QCOMPARE(ProgramOptions::MemoToStored(memo), stored);
        // Loading and saving again changes nothing.
        QCOMPARE(ProgramOptions::MemoToStored(ProgramOptions::MemoFromStored(stored)), stored);
    }

    void memoTextsSurviveTheStore()
    {
        // Commas, quotes, a leading "@", semicolons and non-ASCII letters are
        // all things a settings file may take for its own syntax.
        const QString company = QStringLiteral("@Acme Wash, Inc.; \"Dryers\"\n  Königstraße 5 \n#3\\4");
        StoredUpdateSettings update;
        ProgramOptions options(&update);
        options.Load();
        options.controls().CompanyInfo = company;
        options.controls().PRBY = QStringLiteral("J. Smith, Sales");
        options.Save();

        // Reads through TReg itself rather than storedRaw, to check the exact text the memo leaves
        // in the store.
        TReg reg(TReg::programKey());
        QCOMPARE(reg.ReadString("USER", "CPINFO"),
                 QStringLiteral("@Acme Wash, Inc.; \"Dryers\"\r\n  Königstraße 5 \r\n#3\\4\r\n"));
        QCOMPARE(reg.ReadString("USER", "PREP"), QStringLiteral("J. Smith, Sales\r\n"));

        ProgramOptions again(&update);
        again.Load();
        // Spaces at either end of a line are kept when the stored text is split into lines.
        QCOMPARE(again.CompanyInfoLines(),
                 QStringList({"@Acme Wash, Inc.; \"Dryers\"", "  Königstraße 5 ", "#3\\4"}));
        QCOMPARE(again.PreparedByLines(), QStringList({"J. Smith, Sales"}));
    }

    void storedUpdateSettings()
    {
        // Default construction gives read-only access: a fresh store reads false, and setting the
        // value changes only this object.
        StoredUpdateSettings readOnly;
        QCOMPARE(readOnly.UpdateNotificationEnabled(), false);
        readOnly.SetUpdateNotification(true);
        QCOMPARE(readOnly.UpdateNotificationEnabled(), true);
        // The in-memory change above did not create the storage file.
        QVERIFY(!QFile::exists(TReg::storageFile(TReg::programKey())));

        StoredUpdateSettings writable(StoredUpdateSettings::Access::ReadWrite);
        writable.SetUpdateNotification(true);
        QCOMPARE(storedRaw("AutomaticUpdate/UpdateNotification", "UpdateNotification").toString(),
                 QStringLiteral("1"));
        // A new default instance reads the value the writable one stored.
        QCOMPARE(StoredUpdateSettings().UpdateNotificationEnabled(), true);
        writable.SetUpdateNotification(false);
        QCOMPARE(storedRaw("AutomaticUpdate/UpdateNotification", "UpdateNotification").toString(),
                 QStringLiteral("0"));
    }
};

// Runs with a QCoreApplication and no widgets, which is enough for ProgramOptions.
QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"
