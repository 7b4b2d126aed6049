/*
 * Drives a TFANFORM with real key, mouse and tab-bar input and checks the texts, colours, focus,
 * stored parameter values and report it produces. init rebuilds the shared global state, the
 * separators and the parameter table, then creates a fresh scripted desktop-services object and a
 * fresh form for every test slot; cleanup destroys the form before the services. Beeps,
 * message-box answers and help topics are set and read through the scripted services. The helpers
 * look widgets up by object name, so renaming a widget in the form breaks the tests that use it.
 * Several tests use the default inputs' worked results, such as a yearly saving of 2,531.88.
 */
#include "ValidationCases.h"
#include "analysis/EnergyCalculation.h"
#include "analysis/SavingsChartView.h"
#include "analysis/TFANFORM.h"
#include "analysis/UnitCaptions.h"
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedDesktopServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The analysis form driven the way a user drives it: typing, Tab, clicks on
// buttons and tabs. Runs under a real X server so that focus and window
// activation behave as on a desktop.
class TestAnalysisForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedDesktopServices> m_services;
    // Replaced in init for each test. centredOnItsOwner swaps it for a form parented to a local
    // widget and resets it itself.
    std::unique_ptr<TFANFORM> m_form;

    // Looked up by name on each call. Unlike button and edit, a missing tab widget gives a null
    // pointer, not a fatal stop.
    QTabWidget* pages() const { return m_form->findChild<QTabWidget*>(QStringLiteral("PageControl1")); }
    // qFatal stops the whole test run rather than failing one test, so a renamed button shows at
    // once instead of as a null dereference.
    QPushButton* button(const char* name) const
    {
        auto* b = m_form->findChild<QPushButton*>(QString::fromLatin1(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    QLineEdit* edit(const QString& name) const
    {
        auto* e = m_form->findChild<QLineEdit*>(name);
        if (!e)
            qFatal("no field %s", qPrintable(name));
        return e;
    }
    // Returns null when the name is missing. Most callers use the result directly;
    // correctionsAreShownUnderTheFields checks it first with QVERIFY.
    QLabel* label(const QString& name) const { return m_form->findChild<QLabel*>(name); }

    // Focus, Tab and Enter tests need the form to be the active window. A failing QVERIFY here
    // only leaves this helper: the failure is recorded, but the calling test goes on.
    void showForm()
    {
        m_form->show();
        m_form->activateWindow(); // there is no window manager to do it
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    // Sets the page directly instead of through the step buttons. The comparison catches a page
    // change that the form refused or redirected.
    void gotoStep(int index)
    {
        pages()->setCurrentIndex(index);
        QCOMPARE(pages()->currentIndex(), index);
    }
    // Focus arrives through the event loop, so the check retries until it holds or times out.
    void focusField(QLineEdit* field)
    {
        field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(field->hasFocus());
    }

private Q_SLOTS:
    // The global state, separators and table are reset before the form is built, so each form
    // starts from the defaults rather than from what an earlier test left.
    void init()
    {
        InitGlobalState();
        SetSeparators(QLatin1Char('.'), QLatin1Char(','));
        parameterTable() = ParameterTable{};
        BuildParameterTable();
        m_services = std::make_unique<ScriptedDesktopServices>();
        m_form = std::make_unique<TFANFORM>();
    }
    // The form goes first, while the services it was created alongside still exist.
    void cleanup()
    {
        m_form.reset();
        m_services.reset();
    }

    // Checks the fixed window size and buttons, the four tab captions and the field limits. It
    // also checks the field-to-parameter binding, which set_fields relies on.
    void layoutAndBinding()
    {
        QCOMPARE(m_form->size(), QSize(1000, 700));
        QVERIFY(!(m_form->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(m_form->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(pages()->count(), 4);
        QCOMPARE(pages()->tabText(0), QStringLiteral("Customer Information"));
        QCOMPARE(pages()->tabText(1), QStringLiteral("System Data"));
        QCOMPARE(pages()->tabText(2), QStringLiteral("Energy Savings Calculation "));
        QCOMPARE(pages()->tabText(3), QStringLiteral("Energy Estimation Report "));
        QVERIFY(globalState().AnalysisFormReady);

        // Each field carries the ListNo of its parameter.
        for (int n = 1; n <= 20; ++n) {
            // The names are built zero-padded: n = 9 gives "A109" and n = 20 gives "A120". These
            // two fields allow 10 characters, the others 6.
            QLineEdit* field = m_form->entryField(QStringLiteral("A1%1").arg(n, 2, 10, QLatin1Char('0')));
            QVERIFY(field);
            QCOMPARE(m_form->fieldTag(field), n);
            QCOMPARE(field->maxLength(), n == 9 || n == 20 ? 10 : 6);
        }
        QCOMPARE(edit("PROJECTNAME")->maxLength(), 60);
        QCOMPARE(edit("Telfor")->maxLength(), 35);
        QCOMPARE(edit("Faxfor")->maxLength(), 35);
        QCOMPARE(edit("PROJECTNAME")->toolTip(), QStringLiteral("Enter project name here"));
        QCOMPARE(button("Resetbutton")->toolTip(), QStringLiteral("Reset Data to  Default Values"));
        QCOMPARE(edit("A111")->toolTip(), QStringLiteral("Enter duty cycle percentage, total 100%"));
        // text() reads a label's caption by object name.
        QCOMPARE(m_form->text(QStringLiteral("L001")), QStringLiteral("sec."));
        QCOMPARE(m_form->text(QStringLiteral("L001E")), QStringLiteral("Min."));
        QCOMPARE(m_form->text(QStringLiteral("M003E")), QStringLiteral("$"));

        // The field texts are filled when the form is shown, so the value checks come after this.
        showForm();
        QCOMPARE(m_form->windowTitle(),
                 QStringLiteral("Kestrova Energy Saving Estimator, Active Project: Dryer Application"));
        QCOMPARE(edit("A104")->text(), QStringLiteral("0.08"));
        QCOMPARE(edit("A105")->text(), QStringLiteral("120.0"));
        QCOMPARE(edit("A120")->text(), QStringLiteral("10,000"));
        // Filling the fields on show must not count as a user change.
        QVERIFY(!globalState().ProjectModified); // loading the fields is no change
        // These controls exist but are never shown to the user.
        for (const char* hidden : {"A107", "A116", "A117", "A118", "A119", "M001", "M002", "M001E", "M002E"})
            QVERIFY2(!m_form->findChild<QWidget*>(QString::fromLatin1(hidden))->isVisibleTo(m_form.get()),
                     hidden);

        // A broken binding ends the program with its message.
        edit("A101")->setProperty("Tag", 0);
        // The scripted services answer Yes to the message with this text; storing with Tag 0 must
        // then throw ProgramTerminated instead of writing the table.
        m_services->answer(MessageButton::Yes, QStringLiteral("LIST TAG NUMBER = 0"));
        QVERIFY_THROWS_EXCEPTION(ProgramTerminated, m_form->set_fields(FieldTransfer::Store));
    }

    void unitCaptionsWithoutTheForm_data()
    {
        QTest::addColumn<bool>("kW");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("HP, dollar") << false << "$";
        QTest::newRow("kW, euro") << true << "€";
    }
    // ShowUnitCaptions fills an AnalysisTextMap without the form. Every unit label on the shown
    // form must have an entry with the same text.
    void unitCaptionsWithoutTheForm()
    {
        // The command-line mode fills the form's unit captions without the
        // form: every one must read as on the shown form.
        QFETCH(bool, kW);
        QFETCH(QString, symbol);
        globalState().PowerInKW = kW;
        globalState().CurrencySymbol = symbol;
        showForm();
        AnalysisTextMap map;
        ShowUnitCaptions(map);
        QCOMPARE(map.text("A108Ext"), symbol + (kW ? "/kW" : "/HP"));
        const QList<QLabel*> labels = m_form->findChildren<QLabel*>();
        int units = 0;
        for (QLabel* label : labels) {
            const QString name = label->objectName();
            // Matches unit labels such as "L001E" or "M003E" and field units such as "A108Ext".
            if (!QRegularExpression(QStringLiteral("^([ALPKM]\\d{3}E|A1\\d\\dExt)$")).match(name).hasMatch())
                continue;
            ++units;
            // isNull tells a missing map entry apart from an empty caption.
            QVERIFY2(!map.text(name).isNull(), qPrintable(name));
            QCOMPARE(map.text(name), label->text());
        }
        QCOMPARE(units, 20 + 27); // every entry field and every result label but the payback ones
    }

    // The owner is 1200 by 900 at (60, 40), so its centre is (660, 490). The 1000 by 700 form must
    // be centred there to within a Manhattan distance of 4.
    void centredOnItsOwner()
    {
        QWidget owner;
        owner.setGeometry(60, 40, 1200, 900);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Assigning destroys the form made by init. The new one has the local owner as parent.
        m_form = std::make_unique<TFANFORM>(&owner);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // Placement can follow the show event, so the check retries.
        QTRY_VERIFY((m_form->geometry().center() - owner.geometry().center()).manhattanLength() <= 4);
        QCOMPARE(m_form->size(), QSize(1000, 700));
        m_form.reset(); // before its owner goes
    }

    // The Tab chain on step 2 follows the layout, not the field numbers: it starts at A102, then
    // goes to A101.
    void stepTwoTabOrder()
    {
        showForm();
        gotoStep(1);
        const QStringList order = {"A102", "A101", "A103", "A110", "A111", "A112", "A114", "A113",
                                   "A105", "A106", "A104", "A108", "A109", "A120", "A115"};
        focusField(edit(order.first()));
        for (qsizetype i = 1; i < order.size(); ++i) {
            // Tab goes to whatever really has focus, so each step checks the form's actual focus
            // chain.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), order.at(i));
        }
    }

    // Uses the rows shared with the plain-rules test.
    void typingAndLeaving_data() { addValidationCases(); }
    void typingAndLeaving()
    {
        QFETCH(QString, field);
        QFETCH(QString, separators);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, beep);
        QFETCH(bool, modified);
        QFETCH(double, value);

        // Separators are set before showing, so the field texts are formatted with them.
        SetSeparators(separators[0], separators[1]);
        showForm();
        gotoStep(1);
        QLineEdit* entry = edit(field);
        // The project flag is cleared after clearing the field, so only the typing and the
        // leave-field check below can set it.
        entry->clear();
        globalState().ProjectModified = false;
        focusField(entry);
        QTest::keyClicks(entry, typed);
        // Leaving by Tab is what runs the leave-field check and its correction.
        QTest::keyClick(entry, Qt::Key_Tab); // leave the field
        QVERIFY(!entry->hasFocus());
        QCOMPARE(entry->text(), shown);
        QCOMPARE(m_services->beeps(), beep ? 1 : 0);
        // Any typing changes the project; the handicap check marks it even when nothing was typed.
        QCOMPARE(globalState().ProjectModified, modified || !typed.isEmpty());
        // Copies the field texts into the table. field.mid(2) turns "A115" into 15, the field's
        // ListNo and table index.
        m_form->set_fields(FieldTransfer::Store);
        QCOMPARE(parameterTable().Current[field.mid(2).toInt()].Value, float(value));
    }

    // Only number characters reach the field; the clipboard shortcuts are disabled both in their
    // Ctrl forms and in their Shift+Insert and Shift+Delete forms.
    void keyFilterSwallowsAllButNumberCharacters()
    {
        showForm();
        gotoStep(1);
        QLineEdit* entry = edit("A103");
        focusField(entry);
        entry->setText(QStringLiteral("35"));
        // Moves the cursor to the end without selecting, so the keys below are appended.
        entry->end(false);
        // The letter, the plus sign and the space are all swallowed.
        QTest::keyClicks(entry, QStringLiteral("x+ "));
        QCOMPARE(entry->text(), QStringLiteral("35"));
        QTest::keyClick(entry, Qt::Key_Backspace);
        QCOMPARE(entry->text(), QStringLiteral("3"));
        // Editing keys still work: Left moves before the 3, so typing 9 gives "93".
        QTest::keyClick(entry, Qt::Key_Left);
        QTest::keyClick(entry, Qt::Key_9);
        QCOMPARE(entry->text(), QStringLiteral("93"));

        // The clipboard shortcuts do nothing.
        QApplication::clipboard()->setText(QStringLiteral("12"));
        QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(entry->text(), QStringLiteral("93"));
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(entry->text(), QStringLiteral("93"));
        // Copy is disabled too: the clipboard keeps its earlier "12".
        QTest::keyClick(entry, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12"));
        QTest::keyClick(entry, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(entry->text(), QStringLiteral("93"));
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(entry->text(), QStringLiteral("93"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12"));
        entry->end(false);
        QTest::keyClick(entry, Qt::Key_Home);
        QTest::keyClick(entry, Qt::Key_Delete); // Delete types nothing and still deletes
        QCOMPARE(entry->text(), QStringLiteral("3"));
        entry->setText(QStringLiteral("93"));

        // Pasting through the context menu keeps only the number characters.
        entry->setText(QStringLiteral("5"));
        entry->end(false);
        globalState().ProjectModified = false;
        QApplication::clipboard()->setText(QStringLiteral("7a,8 b"));
        // paste() is the path the context menu takes. "7a,8 b" is filtered to "7,8" and inserted
        // after "5", giving "57,8" with the cursor at 4; the comma survives because it is a
        // separator.
        entry->paste();
        QCOMPARE(entry->text(), QStringLiteral("57,8"));
        QCOMPARE(entry->cursorPosition(), 4);
        QVERIFY(globalState().ProjectModified);
        QCOMPARE(m_services->beeps(), 0); // swallowing is silent
    }

    // The Reset values must give the worked results on step 3. Example: cost 4,000 divided by the
    // yearly saving of 2,531.88 is 1.5798, shown as "1.580 Years".
    void defaultInputsGiveTheWorkedExample()
    {
        parameterTable().Current[1].Value = 5; // the table's values are not what Reset shows
        showForm();
        gotoStep(1);
        // Changes a field first so that Reset has something to change.
        edit("A113")->setText(QStringLiteral("0"));
        globalState().ProjectModified = false;
        QTest::mouseClick(button("Resetbutton"), Qt::LeftButton);
        QVERIFY(globalState().ProjectModified);
        QCOMPARE(edit("A104")->text(), QStringLiteral("0.08"));
        QCOMPARE(edit("A109")->text(), QStringLiteral("4,000"));
        QCOMPARE(parameterTable().Current[1].Value, 5.0f); // Reset leaves the table alone
        // BitBtn2 is step 2's Continue; it moves to step 3 and calculates.
        QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), 2);
        QCOMPARE(m_form->text(QStringLiteral("L001")), QStringLiteral("420"));
        QCOMPARE(m_form->text(QStringLiteral("L007")), QStringLiteral("3,600"));
        QCOMPARE(m_form->text(QStringLiteral("P007")), QStringLiteral("353.89"));
        QCOMPARE(m_form->text(QStringLiteral("K001")), QStringLiteral("229.09"));
        QCOMPARE(m_form->text(QStringLiteral("M003")), QStringLiteral("2,531.88"));
        QCOMPARE(m_form->text(QStringLiteral("M001")), QStringLiteral("2,534"));
        QCOMPARE(m_form->text(QStringLiteral("M004")), QStringLiteral("1.580 Years"));
        QCOMPARE(m_form->text(QStringLiteral("M005")), QStringLiteral("5.529 Years"));
        // The payback colour is checked both as the form's stored colour and as the label palette
        // that is really drawn.
        QCOMPARE(m_form->color(QStringLiteral("M004")), TextColor::Black);
        QCOMPARE(label("M004")->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(m_form->text(QStringLiteral("FLOWM")),
                 QStringLiteral("Payback Estimation: Dryer Application "));
        QCOMPARE(label("FLOWM")->palette().color(QPalette::WindowText), QColor(Qt::red));
    }

    // Covers the Continue and Go Back buttons of each step, and checks that moving between steps
    // recalculates from the current texts.
    void stepNavigationRecalculates()
    {
        showForm();
        // Continue on step 3 leads to step 4, which has no Continue button.
        gotoStep(2);
        QTest::mouseClick(button("BitBtn8"), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), 3);
        for (QPushButton* b : pages()->widget(3)->findChildren<QPushButton*>())
            QVERIFY(b->text() != QStringLiteral("&Continue"));
        // Go Back from step 4 returns to step 3 with the results of the current texts.
        edit("A101")->setText(QStringLiteral("12"));
        QTest::mouseClick(button("GoBackStep4"), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), 2);
        // The hours were set to 12, so, by the (hours − 4) × 60 relation noted later, L001 is (12
        // − 4) × 60 = 480.
        QCOMPARE(m_form->text(QStringLiteral("L001")), QStringLiteral("480"));

        // A click on the step-3 tab from step 1 calculates from the field
        // texts, although nothing was stored in the table yet.
        gotoStep(0);
        // Only the text changes here. The table still holds 350 afterwards, which shows that the
        // tab click calculated from the text.
        edit("A103")->setText(QStringLiteral("500"));
        QTabBar* tabs = pages()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(pages()->currentIndex(), 2);
        QCOMPARE(m_form->text(QStringLiteral("L002")), QStringLiteral("260"));
        QCOMPARE(parameterTable().Current[3].Value, 350.0f);

        // Go Back on step 2 and 3 moves one step back.
        QTest::mouseClick(button("BitBtn6"), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), 1);
        QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), 0);
        QTest::mouseClick(button("ContinueButton"), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), 1);
    }

    void leavingByATabClickCorrectsBeforeCalculating()
    {
        showForm();
        gotoStep(1);
        QLineEdit* hours = edit("A101");
        focusField(hours);
        hours->selectAll();
        QTest::keyClicks(hours, QStringLiteral("30"));
        QTabBar* tabs = pages()->tabBar();
        // The tab click takes focus out of the field without Tab. The clamp to 24 and its beep
        // must still happen before step 3 calculates.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(pages()->currentIndex(), 2);
        QCOMPARE(hours->text(), QStringLiteral("24"));
        QCOMPARE(m_services->beeps(), 1);
        QCOMPARE(m_form->text(QStringLiteral("L001")), QStringLiteral("1,200")); // (24 - 4) x 60
    }

    // Return in a field acts as Continue and Escape as Go Back on each step.
    void enterContinuesAndEscGoesBack()
    {
        showForm();
        QLineEdit* name = edit("PREPFOR");
        focusField(name);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(pages()->currentIndex(), 1);
        QLineEdit* days = edit("A102");
        focusField(days);
        QTest::keyClick(days, Qt::Key_Return);
        QCOMPARE(pages()->currentIndex(), 2);
        // After Return the focus lies on step 3, so Escape is sent to whatever widget holds it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(pages()->currentIndex(), 1);
        focusField(days);
        QTest::keyClick(days, Qt::Key_Escape);
        QCOMPARE(pages()->currentIndex(), 0);
        gotoStep(0);
        focusField(edit("PREPFOR"));
        QTest::keyClick(edit("PREPFOR"), Qt::Key_Escape); // Go Back on step 1 closes the form
        QTRY_VERIFY(!m_form->isVisible());
    }

    void helpTopicsOfEachStep()
    {
        showForm();
        // Each step has its own help button name. Each click must record that step's topic, in
        // order.
        const char* buttons[] = {"HelpButton", "Help", "BitBtn7", "HelpStep4"};
        for (int i = 0; i < 4; ++i) {
            gotoStep(i);
            QCOMPARE(button(buttons[i])->text(), QStringLiteral("&Help"));
            QTest::mouseClick(button(buttons[i]), Qt::LeftButton);
        }
        QCOMPARE(m_services->helpTopics(), (QStringList{"STEP1", "STEP2", "STEP3", "STEP4"}));
    }

    void unitCaptions_data()
    {
        QTest::addColumn<bool>("kW");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("motor");
        QTest::addColumn<QString>("rebate");
        QTest::newRow("HP and dollar") << false << "$"
                                       << "HP"
                                       << "$/HP";
        QTest::newRow("kW and dollar") << true << "$"
                                       << "kW"
                                       << "$/kW";
        QTest::newRow("kW and euro") << true << QStringLiteral("\u20AC") << "kW"
                                     << QStringLiteral("\u20AC/kW");
    }
    void unitCaptions()
    {
        QFETCH(bool, kW);
        QFETCH(QString, currency);
        QFETCH(QString, motor);
        QFETCH(QString, rebate);
        globalState().PowerInKW = kW;
        globalState().CurrencySymbol = currency;
        showForm();
        QCOMPARE(label("A105Ext")->text(), motor);
        QCOMPARE(label("A108Ext")->text(), rebate);
        // These three fields show the currency symbol alone.
        for (const char* name : {"A104Ext", "A109Ext", "A120Ext"})
            QCOMPARE(label(QString::fromLatin1(name))->text(), currency);
    }

    // The notice is shown while customer information is switched off, and its "here." link opens
    // the properties.
    void customerNoticeFollowsTheOption()
    {
        globalState().ShowCustomerInfo = false;
        showForm();
        for (const char* name : {"NOTE1", "NOTE2", "NOTE3"})
            QVERIFY(label(QString::fromLatin1(name))->isVisible());
        QCOMPARE(label("NOTE2")->text(),
                 QStringLiteral("Customer information is currently disabled and will not "
                                "show on the final report, to enable click "));

        // "here." opens the properties; when they return with the option on, the notice goes.
        int shown = 0;
        // Stands in for the properties dialog. The form must read the option again once the dialog
        // returns.
        m_form->showProperties = [&shown] {
            ++shown;
            globalState().ShowCustomerInfo = true;
        };
        QTest::mouseClick(label("NOTE3"), Qt::LeftButton);
        QCOMPARE(shown, 1);
        for (const char* name : {"NOTE1", "NOTE2", "NOTE3"})
            QVERIFY(!label(QString::fromLatin1(name))->isVisible());

        m_form->showProperties = [&shown] {
            ++shown;
            globalState().ShowCustomerInfo = false;
        };
        // The report-layout button opens the same properties. Switching the option off there must
        // bring the notice back.
        QTest::mouseClick(button("ReportLayout"), Qt::LeftButton);
        QCOMPARE(shown, 2);
        QVERIFY(label("NOTE1")->isVisible());
    }

    // Losing activation stores the raw texts without leave-field corrections, so the empty A101 is
    // stored as 0 rather than raised to 1.
    void fieldsAreStoredWhenTheFormLosesActivation()
    {
        showForm();
        gotoStep(1);
        edit("A101")->clear(); // below its minimum of 1, still stored as 0
        edit("A102")->setText(QStringLiteral("300"));
        QWidget other;
        other.resize(200, 100);
        other.show();
        // Activating another top-level window deactivates the form; this is the event that stores
        // the fields.
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(parameterTable().Current[1].Value, 0.0f);
        QCOMPARE(parameterTable().Current[2].Value, 300.0f);

        // Closing stores too.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // "1,200" is read with the comma as the thousands separator, giving 1200.
        edit("A103")->setText(QStringLiteral("1,200"));
        // From step 2, Go Back reaches step 1, and step 1's Go Back closes the form; closing
        // stores the fields too.
        QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
        QTest::mouseClick(button("GoBackButton"), Qt::LeftButton);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(parameterTable().Current[3].Value, 1200.0f);
    }

    void userChangesMarkTheProject_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("typed");
        QTest::newRow("entry field") << 1 << "A103"
                                     << "4";
        QTest::newRow("customer field") << 0 << "PREPFOR"
                                        << "Jo";
        QTest::newRow("project name") << 0 << "PROJECTNAME"
                                      << "X";
        // An empty typed text means the widget is a button to click instead of a field to type
        // into.
        QTest::newRow("step-2 reset") << 1 << "Resetbutton"
                                      << "";
        QTest::newRow("step-1 reset") << 0 << "ResetButton2"
                                      << "";
    }
    void userChangesMarkTheProject()
    {
        QFETCH(int, step);
        QFETCH(QString, widget);
        QFETCH(QString, typed);
        showForm();
        gotoStep(step);
        // setText by name is the program's own fill, so it must leave the project unmarked.
        m_form->setText(QStringLiteral("PREPFOR"),
                        QStringLiteral("Ann")); // filled by a project file: no change
        QVERIFY(!globalState().ProjectModified);
        if (typed.isEmpty()) {
            QTest::mouseClick(m_form->findChild<QPushButton*>(widget), Qt::LeftButton);
        } else {
            QLineEdit* e = edit(widget);
            focusField(e);
            QTest::keyClicks(e, typed);
        }
        QVERIFY(globalState().ProjectModified);
        // The step-1 reset must also empty every customer field.
        if (widget == QLatin1String("ResetButton2")) {
            for (const QString& name : CustomerFieldNames())
                QVERIFY(edit(name)->text().isEmpty());
        }
    }

    // Hiding and showing again keeps the texts, restarts on step 1 with focus in the project name,
    // and recalculates step 3.
    void secondShowingKeepsWhatTheFirstLeft()
    {
        showForm();
        focusField(edit("Companyfor"));
        QTest::keyClicks(edit("Companyfor"), QStringLiteral("Suds & Co"));
        gotoStep(1);
        focusField(edit("A103"));
        edit("A103")->selectAll();
        QTest::keyClicks(edit("A103"), QStringLiteral("420"));
        gotoStep(2);
        QTest::mouseClick(button("BitBtn8"), Qt::LeftButton);
        QTest::mouseClick(button("CloseStep4"), Qt::LeftButton);
        QVERIFY(!m_form->isVisible());

        showForm();
        QCOMPARE(pages()->currentIndex(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), edit("PROJECTNAME")); // typing starts in step 1
        QCOMPARE(edit("Companyfor")->text(), QStringLiteral("Suds & Co"));
        QCOMPARE(edit("A103")->text(), QStringLiteral("420"));
        QCOMPARE(m_form->text(QStringLiteral("L002")), QStringLiteral("180")); // recalculated on showing
    }

    // The save hook reads the table when it runs, so seeing 7 proves that SaveStep4 stores the
    // field texts before it saves. The start value of -1 shows whether the hook ran at all.
    void saveEstimationStoresTheFieldsFirst()
    {
        showForm();
        edit("A101")->setText(QStringLiteral("7"));
        float seen = -1;
        m_form->saveProject = [&seen] { seen = parameterTable().Current[1].Value; };
        gotoStep(3);
        QTest::mouseClick(button("SaveStep4"), Qt::LeftButton);
        QCOMPARE(seen, 7.0f);
        QTest::mouseClick(button("CloseStep4"), Qt::LeftButton);
        QVERIFY(!m_form->isVisible());
    }

    // A chain speed of 0 must stop the calculation. The step must then show no earlier figure and
    // no chart data, and show a red note instead.
    void aStoppedCalculationLeavesNoFigure()
    {
        showForm();
        gotoStep(1);
        QTest::mouseClick(button("Resetbutton"), Qt::LeftButton);
        QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
        QCOMPARE(m_form->text(QStringLiteral("M003")), QStringLiteral("2,531.88"));
        QVERIFY(!label(CalculationNoteName)->isVisible());

        QTest::mouseClick(button("BitBtn6"), Qt::LeftButton);
        QLineEdit* speed = edit("A114");
        focusField(speed);
        speed->selectAll();
        QTest::keyClicks(speed, QStringLiteral("0"));
        QTabBar* tabs = pages()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(pages()->currentIndex(), 2);

        // No figure of the earlier calculation is left on the step.
        for (QLabel* l : pages()->widget(2)->findChildren<QLabel*>()) {
            // Matches result labels such as "L001" or "P007". M004 and M005 are left out because
            // the payback shows "Never" instead of being emptied.
            if (QRegularExpression(QStringLiteral("^[LPKM]\\d{3}$")).match(l->objectName()).hasMatch() &&
                l->objectName() != QLatin1String("M004") && l->objectName() != QLatin1String("M005"))
                QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName() + QLatin1Char(' ') + l->text()));
        }
        QCOMPARE(m_form->text(QStringLiteral("M004")), QStringLiteral("Never"));
        QLabel* note = label(CalculationNoteName);
        QVERIFY(note->isVisible());
        QVERIFY(note->wordWrap());
        QCOMPARE(note->text(), QStringLiteral("No savings can be calculated: Chain Speed must not be 0."));
        QCOMPARE(note->palette().color(QPalette::WindowText), QColor(Qt::red));
        auto* chart = m_form->findChild<SavingsChartView*>();
        QVERIFY(chart);
        QVERIFY(!chart->data().calculated);
        QVERIFY(chart->data().series.isEmpty());

        // Mended, the figures and the chart come back and the line goes.
        QTest::mouseClick(button("BitBtn6"), Qt::LeftButton);
        edit("A114")->setText(QStringLiteral("120"));
        QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
        QCOMPARE(m_form->text(QStringLiteral("M003")), QStringLiteral("2,531.88"));
        QVERIFY(!note->isVisible());
        QVERIFY(chart->data().calculated);
    }

    void motorPowerFollowsTheUnit_data()
    {
        QTest::addColumn<bool>("kW");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("unit");
        QTest::newRow("HP") << false << "Total Fan Motor HP:"
                            << "HP";
        QTest::newRow("kW") << true << "Total Fan Motor kW:"
                            << "kW";
    }
    void motorPowerFollowsTheUnit()
    {
        QFETCH(bool, kW);
        QFETCH(QString, caption);
        QFETCH(QString, unit);
        globalState().PowerInKW = kW;
        showForm();
        gotoStep(1);
        QTest::mouseClick(button("Resetbutton"), Qt::LeftButton);
        QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
        QCOMPARE(label("P008Caption")->text(), caption);
        QCOMPARE(label("P008E")->text(), unit);
        // The motor power is the Reset value of A105, 120.0, shown with two decimals.
        QCOMPARE(m_form->text(QStringLiteral("P008")), QStringLiteral("120.00"));

        // The report says the same unit beside the motor power, on both pages.
        const PreparedReport report = m_form->prepareReport();
        QCOMPARE(report.pages.at(0).object(QStringLiteral("N009"))->text, "120 " + unit);
        QCOMPARE(report.pages.at(1).object(QStringLiteral("P008"))->text, "120.00 " + unit);

        // The command-line mode, without the form, captions it alike.
        AnalysisTextMap map;
        ShowUnitCaptions(map);
        QCOMPARE(map.text(QStringLiteral("P008Caption")), caption);
        QCOMPARE(map.text(QStringLiteral("P008E")), unit);
    }

    void correctionsAreShownUnderTheFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("line");
        QTest::newRow("above the most") << "A101"
                                        << "30"
                                        << "24"
                                        << "Hours per Day of Operation: 24 is the most (1 to 24).";
        // With "." as the decimal point, the comma in "0,14" is a thousands separator, so it reads
        // as 14. That is above the maximum of 10, so it is cut to 10.00, and the note explains the
        // separators.
        QTest::newRow("decimal comma") << "A104"
                                       << "0,14"
                                       << "10.00"
                                       << "Cost per kWh: 10.00 is the most (0.00 to 10.00). \",\" separates "
                                          "thousands; the decimal separator is \".\".";
        QTest::newRow("emptied") << "A102"
                                 << ""
                                 << ""
                                 << "Days per Year of Operation: an empty entry counts as 0.";
        QTest::newRow("handicap emptied") << "A115"
                                          << ""
                                          << "0"
                                          << "Reduced Speed Runtime Handicap: an empty entry counts as 0.";
    }
    void correctionsAreShownUnderTheFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, line);
        showForm();
        gotoStep(1);
        // The correction lines share one label under the fields, hidden while there is nothing to
        // say.
        QLabel* notes = label("FIELDNOTES");
        QVERIFY(notes);
        QVERIFY(!notes->isVisible());

        QLineEdit* entry = edit(field);
        focusField(entry);
        entry->selectAll();
        // Backspace after selecting all empties the field through a key press, as a user would.
        QTest::keyClick(entry, Qt::Key_Backspace);
        QTest::keyClicks(entry, typed);
        QTest::keyClick(entry, Qt::Key_Tab);
        QCOMPARE(entry->text(), shown);
        QVERIFY(notes->isVisible());
        QCOMPARE(notes->text(), line);

        // A second correction adds its own line; each goes with the next edit of its field.
        QLineEdit* cars = edit("A103");
        focusField(cars);
        cars->selectAll();
        // "-5" in the cars field is raised to its minimum, 1, which adds a second line.
        QTest::keyClicks(cars, QStringLiteral("-5"));
        QTest::keyClick(cars, Qt::Key_Tab);
        // The lines stand in the order of the fields on the step; A103 comes after A101 and A102.
        const QString carsLine = QStringLiteral("Average Cars per Day: 1 is the least (1 to 9,999).");
        const bool above = field == QLatin1String("A101") || field == QLatin1String("A102");
        QCOMPARE(notes->text(), above ? line + '\n' + carsLine : carsLine + '\n' + line);
        // A new edit of the first field drops its line and leaves only the cars line.
        focusField(entry);
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_5);
        QCOMPARE(notes->text(), carsLine);
        focusField(cars);
        // Backspace edits the cars field, so its line goes too and the label is hidden.
        QTest::keyClick(cars, Qt::Key_Backspace);
        QVERIFY(!notes->isVisible());

        // Texts put in place of the typed ones take their lines with them.
        QTest::keyClick(cars, Qt::Key_Tab);
        QVERIFY(notes->isVisible());
        // Reset replaces the texts, and with them every correction line.
        QTest::mouseClick(button("Resetbutton"), Qt::LeftButton);
        QVERIFY(!notes->isVisible());
    }

    // A 60-character line from a project file must survive loading and saving whole, although
    // typing stops at 35.
    void longCustomerLinesAreKeptWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString telephone =
            QStringLiteral("+1 503 555 0100 ext. 22314 (front desk, ask for the manager)");
        QCOMPARE(telephone.size(), 60);
        // Ten customer lines; the seventh must be the one the name list maps to the "Telfor"
        // field.
        QStringList customer(10, QStringLiteral("x"));
        customer[6] = telephone;
        const QString file = dir.filePath(QStringLiteral("long.KSVProj"));
        QVERIFY(WriteProjectFile(parameterTable().Current, file, customer).written());

        // Opened as the program opens a project: the lines go into the fields by name.
        MessageBoxProblemHandler problems;
        const ProjectFileContents contents =
            ReadProjectFile(file, parameterTable().Current, ReadMode::LoadValues, problems);
        QVERIFY(contents.succeeded());
        const QStringList names = CustomerFieldNames();
        // Fills the fields by name, in the order of CustomerFieldNames, as opening a project does.
        for (int i = 0; i < names.size(); ++i)
            m_form->setText(names.at(i), contents.infoLines[std::size_t(i)]);
        showForm();
        QCOMPARE(edit("Telfor")->text(), telephone);

        // Saved again, the file holds the whole line.
        QStringList texts;
        for (const QString& name : names)
            texts << m_form->text(name);
        QVERIFY(WriteProjectFile(parameterTable().Current, file, texts).written());
        const ProjectFileContents saved =
            ReadProjectFile(file, parameterTable().Current, ReadMode::LoadValues, problems);
        QCOMPARE(saved.infoLines[6], telephone);

        // Typing still stops at the field's limit, and a shortened line can
        // grow back only to the limit.
        QLineEdit* fax = edit("Faxfor");
        fax->clear();
        focusField(fax);
        QTest::keyClicks(fax, QString(40, QLatin1Char('5')));
        QCOMPARE(fax->text().size(), 35);
        QLineEdit* tel = edit("Telfor");
        focusField(tel);
        QTest::keyClick(tel, Qt::Key_End);
        // The line is already beyond the typing limit, so an added character is refused.
        QTest::keyClicks(tel, QStringLiteral("9"));
        QCOMPARE(tel->text(), telephone);
        // Thirty backspaces leave 30 characters; of the ten 7s typed after, only five fit under
        // 35.
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(tel, Qt::Key_Backspace);
        QTest::keyClicks(tel, QString(10, QLatin1Char('7')));
        QCOMPARE(tel->text().size(), 35);

        // Once the customer fields are reset, the typing limit is the field's again.
        m_form->setText(QStringLiteral("Faxfor"), telephone);
        gotoStep(0);
        QTest::mouseClick(button("ResetButton2"), Qt::LeftButton);
        focusField(fax);
        QTest::keyClicks(fax, QString(40, QLatin1Char('5')));
        QCOMPARE(fax->text().size(), 35);
    }

    void enterContinuesAfterGoingBack()
    {
        showForm();
        gotoStep(1);
        QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), 2);
        QTest::mouseClick(button("BitBtn8"), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(pages()->currentIndex(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(pages()->currentIndex(), 1);
        QLineEdit* cars = edit("A103");
        // A mouse click gives focus after going back, which the Return key below depends on.
        QTest::mouseClick(cars, Qt::LeftButton);
        QTRY_VERIFY(cars->hasFocus());
        QTest::keyClick(cars, Qt::Key_Return);
        QCOMPARE(pages()->currentIndex(), 2);
        // And on through the steps, with the keypad's Enter too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pages()->currentIndex(), 3);
    }

    void stepThreeShowsTheSavingsChart()
    {
        showForm();
        gotoStep(1);
        QTest::mouseClick(button("Resetbutton"), Qt::LeftButton);
        QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
        auto* chart = m_form->findChild<SavingsChartView*>();
        QVERIFY(chart && chart->isVisible());
        QVERIFY(chart->data().calculated);
        QCOMPARE(chart->data().series.size(), 2);
        // The first cumulative value is minus the cost in A109: -4000 for the Reset value of
        // 4,000.
        QCOMPARE(chart->data().series.at(0).cumulative.first(), -4000.0);
        QCOMPARE(
            m_form->findChild<QLabel*>(QStringLiteral("SavingsSummary"))->text(),
            QStringLiteral("Saves $2,532 a year.\nSaves 31,648 kWh of energy a year.\nSaves $0.03 per car "
                           "washed.\nKestrova only pays for itself in 19 months."));

        // It stands below the payback block, right of the site figures.
        QWidget* page = pages()->widget(2);
        const QRect area(chart->mapTo(page, QPoint(0, 0)), chart->size());
        const QRect payback(label("M005")->mapTo(page, QPoint(0, 0)), label("M005")->size());
        // Positions are mapped into the page's coordinates so that widgets with different parents
        // can be compared.
        QVERIFY(area.top() > payback.bottom());
        QVERIFY(area.left() > label("K004")->mapTo(page, QPoint(0, 0)).x() + label("K004")->width());
        QVERIFY(area.height() >= 130);

        // The chart follows the figures whenever they are calculated again.
        QTest::mouseClick(button("BitBtn6"), Qt::LeftButton);
        edit("A109")->setText(QStringLiteral("8,000"));
        QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
        // Doubling the cost to 8,000 moves the first cumulative value to -8000.
        QCOMPARE(chart->data().series.at(0).cumulative.first(), -8000.0);
    }

    // Pictures of the steps, for looking at by eye: the four steps with the
    // default inputs, step 2 with correction lines under its fields, and
    // step 3 after a stopped calculation and for a large site. Every visible
    // control must lie inside its step and show its whole text.
    void stepsFitTheirPages_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("state");
        for (int step = 0; step < 4; ++step)
            QTest::addRow("step %d", step + 1) << step << QString();
        QTest::newRow("step 2 corrected") << 1 << "corrected";
        QTest::newRow("step 3 stopped") << 2 << "stopped";
        QTest::newRow("step 3 large site") << 2 << "large";
    }
    void stepsFitTheirPages()
    {
        QFETCH(int, step);
        QFETCH(QString, state);
        showForm();
        gotoStep(1);
        QTest::mouseClick(button("Resetbutton"), Qt::LeftButton);
        // Empties the field and types the text through keys, then leaves it with Tab, so every
        // correction runs as it would for a user.
        auto type = [this](const char* name, const QString& text) {
            QLineEdit* e = edit(QString::fromLatin1(name));
            focusField(e);
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, text);
            QTest::keyClick(e, Qt::Key_Tab);
        };
        if (state == QLatin1String("corrected")) {
            type("A101", QStringLiteral("30"));
            type("A104", QStringLiteral("0,14"));
            type("A103", QString());
            type("A115", QString());
            QVERIFY(label("FIELDNOTES")->isVisible());
        } else if (state == QLatin1String("stopped")) {
            type("A114", QStringLiteral("0"));
        } else if (state == QLatin1String("large")) {
            type("A103", QStringLiteral("9999"));
            type("A105", QStringLiteral("1000"));
        }
        gotoStep(step);
        QWidget* page = pages()->widget(step);
        // Lets the layout settle after the page change and the corrections before sizes are
        // measured.
        QCoreApplication::processEvents();
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            auto* l = qobject_cast<QLabel*>(w);
            QVERIFY2(page->rect().contains(r),
                     qPrintable(w->objectName() + QLatin1Char(' ') + (l ? l->text() : QString())));
            if (l && !l->text().isEmpty()) {
                // A wrapped label must be tall enough for its text at its width; any other label
                // must be as wide as its size hint.
                if (l->wordWrap())
                    QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(l->text()));
                else
                    QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
            }
        }
        const QPixmap shot = m_form->grab();
        // grab() returns device pixels, so the expected 1000 by 700 is scaled by the pixel ratio.
        QCOMPARE(shot.size(), QSize(1000, 700) * shot.devicePixelRatio());
        const QString suffix = state.isEmpty() ? QString() : QLatin1Char('-') + state;
        // The file name carries the step and state, such as "analysis-step2-corrected".
        QVERIFY(SaveScreenshot(shot, QStringLiteral("analysis-step%1%2").arg(step + 1).arg(suffix)));
    }
};

// Creates the QApplication the widgets need, then runs every private slot, calling init before
// each and cleanup after it.
QTEST_MAIN(TestAnalysisForm)
#include "tst_analysisform.moc"
