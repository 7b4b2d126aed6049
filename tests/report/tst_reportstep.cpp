/*
 * Drives step 4 of the analysis form through its real widgets, with scripted desktop services
 * standing in for message boxes, save-file choosers and opening files. Each test starts from a
 * freshly built form whose report settings and temporary folder are reset in init().
 * clickAndAnswer() clicks a link and answers whichever modal window that click opens from inside
 * the window's own event loop; most tests are built on it. Output is then checked from outside:
 * PDFs are read back through the pdftotext tool, written files are listed in the temporary folder,
 * and e-mail goes to a fake mail program found first on PATH.
 */
#include "analysis/TFANFORM.h"
#include "common/Formatting.h"
#include "common/GlobalState.h"
#include "common/TLink.h"
#include "model/ParameterTable.h"
#include "properties/ProgramOptions.h"
#include "report/EmailReportForm.h"
#include "report/ExportOptionsDialog.h"
#include "report/PdfExportDialog.h"
#include "report/ReportCommands.h"
#include "report/ReportPreview.h"
#include "support/ScriptedDesktopServices.h"

#include "support/GuiTestSupport.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

// Step 4 of the analysis form, used as a dealer uses it: the links open the
// preview, the print dialog and the export; the dialogs are answered the way
// a user answers them, and what reaches the printer or the file is read back.
class TestReportStep : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedDesktopServices> m_services;
    // Owned here so that reportOptions can read the preparer name set in init() at the moment each
    // report is built.
    std::unique_ptr<ProgramOptions> m_options;
    // Recreated for each test, so no dialog, checkbox choice or cached e-mail form carries over
    // between tests.
    std::unique_ptr<TFANFORM> m_form;
    // Also serves as the report's temporary path, so every file the form writes lands here and the
    // tests can check that the folder is empty.
    std::unique_ptr<QTemporaryDir> m_dir;
    // PATH as it was before the test; the e-mail tests replace PATH, and cleanup() puts this value
    // back.
    QByteArray m_path;

    // Tab index 3 of this widget is step 4; showStep4() and several tests check that the form
    // stays on that tab.
    QTabWidget* pages() const { return m_form->findChild<QTabWidget*>(QStringLiteral("PageControl1")); }
    QComboBox* exportSelection() const
    {
        // The format chosen here decides which options dialog the export link opens: PDF for index
        // 0 and the generic options dialog for indexes 1 to 7.
        return m_form->findChild<QComboBox*>(QStringLiteral("ExportSelection"));
    }
    TLink* link(const char* name) const
    {
        // qFatal ends the whole run rather than one test, because every later call would
        // dereference the missing link.
        auto* l = m_form->findChild<TLink*>(QString::fromLatin1(name));
        if (!l)
            qFatal("no link %s", name);
        return l;
    }
    // Every path used by the tests goes through here, so all of them stay inside the temporary
    // folder.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Clicks `target` and runs `step` on the modal window it opens, from
    // inside that window's event loop. False when no modal window came up.
    bool clickAndAnswer(QWidget* target, const std::function<void(QWidget*)>& step)
    {
        // Set only from the poll timer, so it becomes true only if a modal window other than the
        // form became visible while the click was being handled.
        bool answered = false;
        // Shared with the delayed reject timer, which can fire after this function has returned; a
        // plain local would be gone by then.
        const auto pending = std::make_shared<bool>(true);
        // Must run before the click, because a modal window's exec() runs inside mouseClick() and
        // only timers can reach code that runs in that loop.
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Skips the moment when no modal is up yet, and skips the form itself, so the step
            // never runs on the wrong window.
            if (!modal || modal == m_form.get() || !modal->isVisible())
                return;
            // Stopping first means a nested modal opened by the step (a print dialog opened from
            // the preview, for example) is not handed to the step again.
            poll.stop();
            answered = true;
            step(modal);
            // A step that failed before closing its window must not hang the run.
            QPointer<QWidget> left(modal);
            // Parented to the test object, not the window, so the timer still fires if a failed
            // QVERIFY returned from the step with its window still open.
            QTimer::singleShot(3000, this, [left, pending] {
                auto* dialog = qobject_cast<QDialog*>(left.data());
                // After the click returns, pending is false, so this timer cannot reject a dialog
                // opened later by another click.
                if (*pending && dialog && dialog->isVisible())
                    dialog->reject();
            });
        });
        poll.start();
        // Caps polling at ten seconds even if the modal loop never ends.
        QTimer::singleShot(10000, &poll, &QTimer::stop); // never hang the run
        // Returns only after the opened window's event loop ends, so every check after this line
        // sees the state that closing the window left behind.
        QTest::mouseClick(target, Qt::LeftButton);
        *pending = false;
        poll.stop();
        return answered;
    }

    // Selects an export entry and exports, accepting the PDF options.
    bool exportPdf(const QString& file)
    {
        // Index 0 is the PDF entry; the queued name answers the save-file chooser that follows the
        // options dialog.
        exportSelection()->setCurrentIndex(0);
        m_services->queueSaveFileName(file);
        return clickAndAnswer(link("Label237"), [](QWidget* modal) {
            // A failed check here returns only from the lambda; the caller still gets true because
            // a window did open, so the file checks that follow catch what went wrong.
            QVERIFY(qobject_cast<PdfExportDialog*>(modal));
            static_cast<QDialog*>(modal)->accept();
        });
    }

    // The text of each page of a PDF, as pdftotext reads it.
    static QStringList pdfPages(const QString& file)
    {
        QProcess p;
        // "-" sends the text to standard output; -layout keeps the page layout, so texts are
        // compared the way they are placed.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        // A missing tool, a timeout or a bad file all give an empty list, so page-count checks
        // fail instead of crashing.
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return {};
        // pdftotext ends every page with a form feed, so "A\fB\f" splits into "A", "B" and "": the
        // last piece is empty.
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        // Drops that empty tail, which turns the example into exactly two pages.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    void showStep4()
    {
        m_form->show();
        // The form must be the active window before typing into it, or focus-dependent input can
        // go astray.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // Fills in the customer block that the report prints; later tests look for these texts in
        // the PDF.
        m_form->findChild<QLineEdit*>(QStringLiteral("Companyfor"))
            ->setText(QStringLiteral("Bluewater Car Wash"));
        m_form->findChild<QLineEdit*>(QStringLiteral("PREPFOR"))->setText(QStringLiteral("Dana Whitfield"));
        m_form->findChild<QLineEdit*>(QStringLiteral("PROJECTNAME"))
            ->setText(QStringLiteral("Harbor Road Site"));
        // Index 3 is step 4, the report page with the four command links.
        pages()->setCurrentIndex(3);
        QCOMPARE(pages()->currentIndex(), 3);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips every test, because most of them read their output through
        // pdftotext.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    void init()
    {
        // Resetting the global state and the parameter table before building the form means the
        // form reads fresh values, not ones a previous test changed.
        InitGlobalState();
        // Fixes the decimal and thousands separators, so formatted numbers in the report do not
        // depend on the machine's locale.
        SetSeparators(QLatin1Char('.'), QLatin1Char(','));
        parameterTable() = ParameterTable{};
        BuildParameterTable();
        // Each test starts with the customer block on; customerOptionReachesNextExport turns it
        // off.
        globalState().ShowCustomerInfo = true;
        m_services = std::make_unique<ScriptedDesktopServices>();
        m_options = std::make_unique<ProgramOptions>();
        m_options->controls().PRBY = QStringLiteral("Corvin Dryer Sales");
        m_form = std::make_unique<TFANFORM>();
        // Evaluated each time a report is built, so later changes to m_options reach the next
        // report.
        m_form->reportOptions = [this] { return ReportOptionsFromProgram(*m_options); };
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Sends the form's temporary files, such as the e-mail attachment, into the folder the
        // tests inspect.
        globalState().TempPath = m_dir->path();
        // Saved before showStep4() and before any test changes PATH.
        m_path = qgetenv("PATH");
        showStep4();
    }
    void cleanup()
    {
        qputenv("PATH", m_path);
        // The form goes first because its reportOptions lambda reads *m_options; the temporary
        // folder goes last, after nothing can still write into it.
        m_form.reset();
        m_options.reset();
        m_services.reset();
        m_dir.reset();
    }

    void commandRows_data()
    {
        // One row per command link: the object name, the link caption and the description that
        // must appear below it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("description");
        QTest::newRow("view") << "Label233"
                              << "View Energy Estimation Report"
                              << "This option will show a preview of the final Energy Estimation Report.";
        QTest::newRow("print")
            << "Label235"
            << "Print Energy Estimation Report"
            << "This option will directly print the final Energy Estimation Report to one of "
               "the installed printers.";
        QTest::newRow("export")
            << "Label237"
            << "Export Energy Estimation Report"
            << "This option will export the final Energy Estimation Report to the selected "
               "format.";
        QTest::newRow("e-mail")
            << "Label242"
            << "E-mail Energy Estimation Report"
            << "This option will e-mail the Energy Estimation Report as an attachment (PDF).";
    }
    void commandRows()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, description);
        // qPrintable is enough here because link() uses the name only within this call.
        TLink* l = link(qPrintable(name));
        QVERIFY(l->isVisible());
        QCOMPARE(l->text(), caption);
        QVERIFY(l->font().bold());
        QCOMPARE(l->font().pointSize(), 12);
        // The colour the link takes when the mouse is over it.
        QCOMPARE(l->HoverColor(), QColor(Qt::red));

        // The description stands below its link, the 72 x 72 picture to its left.
        QWidget* page = pages()->currentWidget();
        QLabel* text = nullptr;
        // Matches on the visible text, because the description label has no object name to find it
        // by.
        for (QLabel* candidate : page->findChildren<QLabel*>())
            if (candidate->text() == description && candidate->isVisible())
                text = candidate;
        QVERIFY2(text, qPrintable(description));
        // Geometry is in page coordinates, so "below" means the label's top edge is at or under
        // the link's bottom edge.
        QVERIFY(text->geometry().top() >= l->geometry().bottom());
        QWidget* picture = nullptr;
        // Any visible 72 x 72 widget counts if it lies fully left of the link and covers the
        // link's whole height.
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->size() == QSize(72, 72) && w->isVisible() &&
                w->geometry().right() < l->geometry().left() && w->geometry().top() <= l->geometry().top() &&
                w->geometry().bottom() >= l->geometry().bottom())
                picture = w;
        QVERIFY(picture);
    }

    void exportEntries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("entry");
        QTest::newRow("0") << 0 << "PDF Format (Adobe Acrobat Reader)";
        QTest::newRow("1") << 1 << "RTF Format (Word)";
        QTest::newRow("2") << 2 << "HTML Format (Web browser)";
        QTest::newRow("3") << 3 << "XLS (Excel)";
        QTest::newRow("4") << 4 << "Gif (Graphics Interchange Format)";
        QTest::newRow("5") << 5 << "Bmp (Bitmap Format)";
        QTest::newRow("6") << 6 << "JPEG (File Interchange Format)";
        QTest::newRow("7") << 7 << "Tiff (Tagged Image File Format)";
    }
    void exportEntries()
    {
        QFETCH(int, index);
        QFETCH(QString, entry);
        QComboBox* box = exportSelection();
        // Each row checks the full set of combo settings together with its own entry; the count of
        // 8 pins the indexes that the export tests rely on.
        QCOMPARE(box->count(), 8);
        QCOMPARE(box->itemText(index), entry);
        // A fresh form starts on the PDF entry, which exportPdf() and the cancel tests also set
        // explicitly.
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(!box->isEditable());
        QCOMPARE(box->toolTip(), QStringLiteral("Select export format"));
        auto* caption = m_form->findChild<QLabel*>(QStringLiteral("ExportFormatCaption"));
        QCOMPARE(caption->text(), QStringLiteral("Export Format:"));
    }

    // Two previews in a row each show the report's two pages at 100 %, in a
    // window that fits the screen; Esc closes the preview only.
    void previewShowsTwoPagesEachTime()
    {
        // A second round shows that the preview can be opened again after Esc and still builds
        // both pages.
        for (int round = 1; round <= 2; ++round) {
            // Set inside the step; the check after the click proves the step actually got as far
            // as counting pages, since a failed QVERIFY inside the lambda only leaves the lambda.
            int shown = 0;
            QVERIFY(clickAndAnswer(link("Label233"), [&](QWidget* modal) {
                auto* preview = qobject_cast<ReportPreview*>(modal);
                QVERIFY(preview);
                // QTRY_COMPARE keeps retrying until the preview has laid out its pages.
                QTRY_COMPARE(preview->pageCount(), 2);
                shown = preview->pageCount();
                QCOMPARE(preview->findChild<QPrintPreviewWidget*>()->zoomFactor(), 1.0);
                // The screen's usable area, without taskbars, which the whole window frame must
                // fit within.
                const QSize free = preview->screen()->availableGeometry().size();
                QVERIFY(preview->frameGeometry().width() <= free.width());
                QVERIFY(preview->frameGeometry().height() <= free.height());
                // A whole page width at 100 % is in view.
                QVERIFY(preview->width() >= 900);
                if (round == 1) {
                    // Page 2 as the preview shows it, for looking at by eye.
                    auto* view = preview->findChild<QPrintPreviewWidget*>();
                    view->setCurrentPage(2);
                    QTRY_COMPARE(view->currentPage(), 2);
                    // Taken only in the first round; the screenshot is written by the support
                    // helper for inspection by eye and is not compared.
                    QVERIFY(SaveScreenshot(preview->grab(), QStringLiteral("report-preview-page2")));
                }
                // Esc must close only the preview; the checks below confirm the form and its step
                // stay.
                QTest::keyClick(preview, Qt::Key_Escape);
            }));
            QCOMPARE(shown, 2);
            // The preview must not stay around as a hidden child of the form after it closes.
            QTRY_VERIFY(!m_form->findChild<ReportPreview*>());
            QVERIFY(m_form->isVisible());
            QCOMPARE(pages()->currentIndex(), 3);
        }
    }

    // What the print dialog sends to a printer is the report the PDF export
    // writes: the same two pages with the same texts.
    void printGivesTheExportedPages()
    {
        QVERIFY(exportPdf(path(QStringLiteral("export.pdf"))));
        const QStringList exported = pdfPages(path(QStringLiteral("export.pdf")));
        // The exported text is the reference that the printed text is compared with.
        QCOMPARE(exported.size(), 2);
        QVERIFY(exported.at(0).contains(QStringLiteral("Bluewater Car Wash")));
        QVERIFY(exported.at(0).contains(QStringLiteral("Harbor Road Site")));

        // A printer with PDF output lets the printed pages be read back with pdftotext, like the
        // export.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
        const PreparedReport report = m_form->prepareReport();
        // A zero-delay timer runs once the print dialog's exec() loop is running; QTRY_VERIFY
        // waits until that dialog is the active modal window.
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
            static_cast<QDialog*>(QApplication::activeModalWidget())->accept();
        });
        QCOMPARE(PrintPreparedReport(report, printer, m_form.get()), PrintOutcome::Printed);
        // Compares every page's full text, so the print and the export must agree in page count,
        // order and layout.
        QCOMPARE(pdfPages(path(QStringLiteral("printed.pdf"))), exported);
    }

    void printCancelledPrintsNothing()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
        // Rejects the dialog, so PrintPreparedReport must report Cancelled and the printer must
        // never create its output file.
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
            static_cast<QDialog*>(QApplication::activeModalWidget())->reject();
        });
        QCOMPARE(PrintPreparedReport(m_form->prepareReport(), printer, m_form.get()),
                 PrintOutcome::Cancelled);
        QVERIFY(!QFile::exists(path(QStringLiteral("printed.pdf"))));

        // The print link opens the print dialog; cancelling says nothing.
        QVERIFY(clickAndAnswer(link("Label235"), [](QWidget* modal) {
            QVERIFY(qobject_cast<QPrintDialog*>(modal));
            static_cast<QDialog*>(modal)->reject();
        }));
        QVERIFY(m_services->messages().isEmpty());
        QCOMPARE(pages()->currentIndex(), 3);
    }

    // A printer that cannot be written to is reported, and nothing is left.
    void printFailureIsReported()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The "missing" folder does not exist, so the printer cannot create its output file.
        printer.setOutputFileName(path(QStringLiteral("missing/printed.pdf")));
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
            static_cast<QDialog*>(QApplication::activeModalWidget())->accept();
        });
        // Queues the button that answers the expected error message box.
        m_services->answer(MessageButton::Ok);
        QVERIFY(!PrintReportShowingFailure(m_form->prepareReport(), printer, m_form.get()));
        QCOMPARE(m_services->messages().size(), 1);
        QCOMPARE(m_services->messages().constFirst().kind, MessageKind::Error);
        QVERIFY(m_services->messages().constFirst().text.startsWith(
            QStringLiteral("An error occurred during printing of the report !")));
        // Neither a partial file nor the missing folder may be left behind.
        QVERIFY(QDir(m_dir->path()).isEmpty());
    }

    // The preview's print button opens the print dialog; cancelling it keeps
    // the preview open.
    void printFromPreviewAsksFirst()
    {
        bool dialogSeen = false;
        QVERIFY(clickAndAnswer(link("Label233"), [&](QWidget* modal) {
            auto* preview = qobject_cast<ReportPreview*>(modal);
            QVERIFY(preview);
            QAction* print = nullptr;
            // Looks for the Print action by its text in every toolbar of the preview.
            for (QToolBar* bar : preview->findChildren<QToolBar*>())
                for (QAction* action : bar->actions())
                    if (action->text() == QStringLiteral("Print"))
                        print = action;
            QVERIFY(print);
            // Parented to the preview so the timer dies with it; it runs once the print dialog's
            // loop has started, and presses Esc there.
            QTimer::singleShot(0, preview, [&dialogSeen] {
                QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
                dialogSeen = true;
                QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
            });
            // trigger() returns only after the print dialog closes, so the next line checks the
            // preview after the cancel.
            print->trigger();
            QVERIFY(preview->isVisible());
            // Closes the preview so the click in clickAndAnswer can return.
            preview->reject();
        }));
        QVERIFY(dialogSeen);
        QVERIFY(m_services->messages().isEmpty());
    }

    void exportCancelledWritesNothing_data()
    {
        QTest::addColumn<bool>("atOptions");
        QTest::newRow("options dialog") << true;
        QTest::newRow("file chooser") << false;
    }
    void exportCancelledWritesNothing()
    {
        QFETCH(bool, atOptions);
        exportSelection()->setCurrentIndex(0);
        // Cancels either at the PDF options (Esc) or after them, in which case the scripted
        // chooser has no queued name and answers as cancelled.
        QVERIFY(clickAndAnswer(link("Label237"), [&](QWidget* modal) {
            auto* options = qobject_cast<PdfExportDialog*>(modal);
            QVERIFY(options);
            QVERIFY(SaveScreenshot(options->grab(), QStringLiteral("report-export-pdf-options")));
            if (atOptions)
                QTest::keyClick(options, Qt::Key_Escape);
            else
                options->accept(); // the file chooser then answers "cancelled"
        }));
        // The file chooser is asked only when the options were accepted.
        QCOMPARE(m_services->fileDialogs().size(), atOptions ? 0 : 1);
        if (!atOptions) {
            const FileDialogRequest& request = m_services->fileDialogs().constFirst();
            // Filters are in "description|pattern|" form, with a trailing separator.
            QCOMPARE(request.filter, QStringLiteral("PDF file (*.pdf)|*.pdf|"));
            QVERIFY(request.directory.isEmpty()); // no file name preset
        }
        QVERIFY(m_services->messages().isEmpty());
        // A cancel at either point writes nothing into the temporary folder.
        QVERIFY(QDir(m_dir->path()).isEmpty());
    }

    void exportFailureIsReported_data()
    {
        QTest::addColumn<QString>("target");
        // Both rows need a path that cannot be written: a parent folder that does not exist, or a
        // target that is an existing folder.
        QTest::newRow("missing folder") << "missing/report.pdf";
        QTest::newRow("target is a folder") << "folder";
    }
    void exportFailureIsReported()
    {
        QFETCH(QString, target);
        // Created for both rows, so the folder listing below is the same in each case.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
        m_services->answer(MessageButton::Ok);
        QVERIFY(exportPdf(path(target)));
        QCOMPARE(m_services->messages().size(), 1);
        const ScriptedDesktopServices::Message& m = m_services->messages().constFirst();
        QCOMPARE(m.kind, MessageKind::Error);
        QCOMPARE(m.text, QStringLiteral("An error occurred during export of the report !"));
        QCOMPARE(m.buttons, MessageButtons(MessageButton::Ok));
        // Nothing was left behind, and the step stays.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("folder")});
        // In the folder row, the export must not have written anything into the folder.
        QVERIFY(QDir(path(QStringLiteral("folder"))).isEmpty());
        QCOMPARE(pages()->currentIndex(), 3);
        QVERIFY(m_form->isVisible());
    }

    // "Open the PDF after export" hands the written file to the desktop, and
    // the choice stays for the next export.
    void openAfterExportIsKept()
    {
        exportSelection()->setCurrentIndex(0);
        const QString first = path(QStringLiteral("first.pdf"));
        m_services->queueSaveFileName(first);
        // The checkbox starts unchecked; a real click turns it on, and Return accepts the dialog
        // through its default button.
        QVERIFY(clickAndAnswer(link("Label237"), [](QWidget* modal) {
            auto* options = qobject_cast<PdfExportDialog*>(modal);
            QVERIFY(options);
            auto* open = options->findChild<QCheckBox*>(QStringLiteral("OpenAfterExport"));
            QVERIFY(!open->isChecked());
            QTest::mouseClick(open, Qt::LeftButton);
            QVERIFY(open->isChecked());
            QTest::keyClick(options, Qt::Key_Return);
        }));
        // Only the file just written is handed to the desktop.
        QCOMPARE(m_services->openedTargets(), QStringList{first});
        QCOMPARE(pdfPages(first).size(), 2);

        const QString second = path(QStringLiteral("second.pdf"));
        // exportPdf() does not touch the checkbox, so the second file is opened only if the choice
        // was kept.
        QVERIFY(exportPdf(second));
        QCOMPARE(m_services->openedTargets(), (QStringList{first, second}));
        QVERIFY(m_services->messages().isEmpty());
    }

    // Each export entry asks for its options, then for the file, and writes
    // the format's file(s) without a message.
    void exportEveryFormat_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("rtf") << 1 << "r.rtf"
                             << "RTF file (*.rtf)|*.rtf|" << QStringList{"r.rtf"};
        QTest::newRow("html") << 2 << "r.html"
                              << "HTML file (*.html)|*.html|" << QStringList{"r.html"};
        QTest::newRow("xls") << 3 << "r.xlsx"
                             << "Excel workbook (*.xlsx)|*.xlsx|" << QStringList{"r.xlsx"};
        // Picture formats other than TIFF write one file per page, with the page number placed
        // before the extension: r.gif becomes r.1.gif and r.2.gif.
        QTest::newRow("gif") << 4 << "r.gif"
                             << "GIF picture (*.gif)|*.gif|" << QStringList{"r.1.gif", "r.2.gif"};
        QTest::newRow("bmp") << 5 << "r.bmp"
                             << "BMP picture (*.bmp)|*.bmp|" << QStringList{"r.1.bmp", "r.2.bmp"};
        QTest::newRow("jpeg") << 6 << "r.jpg"
                              << "JPEG picture (*.jpg)|*.jpg|" << QStringList{"r.1.jpg", "r.2.jpg"};
        // TIFF writes one file for both pages.
        QTest::newRow("tiff") << 7 << "r.tif"
                              << "TIFF picture (*.tif)|*.tif|" << QStringList{"r.tif"};
    }
    void exportEveryFormat()
    {
        QFETCH(int, index);
        QFETCH(QString, file);
        QFETCH(QString, filter);
        QFETCH(QStringList, written);
        exportSelection()->setCurrentIndex(index);
        m_services->queueSaveFileName(path(file));
        bool resolutionOffered = false;
        QVERIFY(clickAndAnswer(link("Label237"), [&](QWidget* modal) {
            auto* options = qobject_cast<ExportOptionsDialog*>(modal);
            QVERIFY(options);
            // Only picture formats offer a resolution, which starts at 150.
            auto* resolution = options->findChild<QSpinBox*>(QStringLiteral("Resolution"));
            resolutionOffered = resolution != nullptr;
            if (resolution)
                QCOMPARE(resolution->value(), 150);
            QVERIFY(SaveScreenshot(options->grab(), QStringLiteral("report-export-options-%1").arg(index)));
            options->accept();
        }));
        // Indexes 4 to 7 are the picture formats, so the resolution box must be there exactly for
        // them.
        QCOMPARE(resolutionOffered, index >= 4);
        QCOMPARE(m_services->fileDialogs().size(), 1);
        QCOMPARE(m_services->fileDialogs().constFirst().filter, filter);
        // The scripted chooser records this flag; the export must not ask the chooser to confirm
        // overwriting.
        QVERIFY(!m_services->fileDialogs().constFirst().confirmOverwrite);
        QVERIFY(m_services->messages().isEmpty());
        // The sorted listing includes hidden files, so any leftover temporary file would make the
        // lists differ.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), written);
    }

    void otherExportsCancelledWriteNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("atOptions");
        // Two rows for each entry from 1 to 7, one per cancel point: 14 rows in all.
        for (int i = 1; i <= 7; ++i) {
            QTest::addRow("entry %d, options dialog", i) << i << true;
            QTest::addRow("entry %d, file chooser", i) << i << false;
        }
    }
    void otherExportsCancelledWriteNothing()
    {
        QFETCH(int, index);
        QFETCH(bool, atOptions);
        exportSelection()->setCurrentIndex(index);
        QVERIFY(clickAndAnswer(link("Label237"), [&](QWidget* modal) {
            QVERIFY(qobject_cast<ExportOptionsDialog*>(modal));
            if (atOptions)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                static_cast<QDialog*>(modal)->accept(); // the file chooser then answers "cancelled"
        }));
        QCOMPARE(m_services->fileDialogs().size(), atOptions ? 0 : 1);
        QVERIFY(m_services->messages().isEmpty());
        QVERIFY(QDir(m_dir->path()).isEmpty());
    }

    void otherExportFailureIsReported_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 1; i <= 7; ++i)
            QTest::addRow("entry %d", i) << i;
    }
    void otherExportFailureIsReported()
    {
        QFETCH(int, index);
        exportSelection()->setCurrentIndex(index);
        // A plain file used as a folder below, so the export target cannot be created.
        QVERIFY(QFile(path(QStringLiteral("not-a-folder"))).open(QIODevice::WriteOnly));
        m_services->queueSaveFileName(path(QStringLiteral("not-a-folder/report.x")));
        // Queues the OK answer together with the error text expected for a failed export.
        m_services->answer(MessageButton::Ok,
                           QStringLiteral("An error occurred during export of the report !"));
        QVERIFY(
            clickAndAnswer(link("Label237"), [](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); }));
        QCOMPARE(m_services->messages().size(), 1);
        QCOMPARE(m_services->messages().constFirst().kind, MessageKind::Error);
        // Only the blocking file may remain, with no hidden or partial files next to it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("not-a-folder")});
        QCOMPARE(pages()->currentIndex(), 3);
    }

    // A fake mail program first on PATH that records its arguments, one a
    // line, and ends with `status`.
    QString installFakeMailer(int status)
    {
        // Put first on PATH below, so it is found before any xdg-email installed on the system.
        const QString bin = path(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile script(bin + QStringLiteral("/xdg-email"));
        if (!script.open(QIODevice::WriteOnly))
            return {};
        // The script writes each argument on its own line into mail-args and exits with the given
        // status; an argument that contains a newline therefore becomes several lines.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                     QFile::encodeName(path(QStringLiteral("mail-args"))) + "\"\nexit " +
                     QByteArray::number(status) + "\n");
        script.close();
        // Without execute permission the shell would not run the script even though it is found on
        // PATH.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        // ':' is the PATH separator on Unix-like systems, where this shell script runs.
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_path);
        // An empty result means the script could not be written, which the callers check.
        return bin;
    }
    QStringList mailArguments() const
    {
        QFile f(path(QStringLiteral("mail-args")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Empty lines are dropped, so an empty argument would not show up in the list.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Opens the e-mail form through its link and runs `step` on it.
    bool mailThrough(const std::function<void(TEMAILREPORT*)>& step)
    {
        // Every e-mail test opens the form through the step-4 link, as a user does.
        return clickAndAnswer(link("Label242"), [&](QWidget* modal) {
            auto* form = qobject_cast<TEMAILREPORT*>(modal);
            QVERIFY(form);
            step(form);
        });
    }

    void emailHandsTheReportToTheMailProgram()
    {
        // Status 0 makes the mail program report success.
        QVERIFY(!installFakeMailer(0).isEmpty());
        // The address comes from the customer field on the form, not from anything typed in the
        // e-mail form.
        m_form->findChild<QLineEdit*>(QStringLiteral("EmailFor"))
            ->setText(QStringLiteral("dana@bluewater.example"));
        QVERIFY(mailThrough([](TEMAILREPORT* form) {
            QCOMPARE(form->windowTitle(), QStringLiteral("E-Mail Report"));
            QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("Addr"))->text(),
                     QStringLiteral("dana@bluewater.example"));
            QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("SUBJECT"))->text().isEmpty());
            // A status that is empty while the form is open becomes "Ok" only after a successful
            // send.
            QVERIFY(form->status().isEmpty());
            form->findChild<QLineEdit*>(QStringLiteral("SUBJECT"))
                ->setText(QStringLiteral("Your dryer savings"));
            form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
                ->setPlainText(QStringLiteral("Hello Dana,\nsee the report."));
            // The form runs the mail program and closes, which ends the modal loop in
            // clickAndAnswer.
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("CreateMail")), Qt::LeftButton);
        }));
        // The attachment is written into the temporary path set in init().
        const QString attachment = path(QStringLiteral("report.pdf"));
        // The body's line break splits it into two recorded lines; the recipient comes last, after
        // the attachment.
        QCOMPARE(mailArguments(),
                 (QStringList{"--utf8", "--subject", "Your dryer savings", "--body", "Hello Dana,",
                              "see the report.", "--attach", attachment, "dana@bluewater.example"}));
        QCOMPARE(pdfPages(attachment).size(), 2);
        QVERIFY(pdfPages(attachment).at(0).contains(QStringLiteral("Bluewater Car Wash")));
        QVERIFY(m_services->messages().isEmpty());
        // The form is still a hidden child of the main form, which is what lets it come back
        // below.
        auto* form = m_form->findChild<TEMAILREPORT*>();
        QVERIFY(form && !form->isVisible());
        QCOMPARE(form->status(), QStringLiteral("Ok"));

        // The same form comes back with the texts of the last e-mail and the
        // customer's address as it is now.
        m_form->findChild<QLineEdit*>(QStringLiteral("EmailFor"))
            ->setText(QStringLiteral("office@bluewater.example"));
        // Must be the very same object, reopened with the last subject and body but with the
        // address read again from the customer field.
        QVERIFY(mailThrough([&](TEMAILREPORT* again) {
            QCOMPARE(again, form);
            QVERIFY(again->status().isEmpty());
            QCOMPARE(again->findChild<QLineEdit*>(QStringLiteral("Addr"))->text(),
                     QStringLiteral("office@bluewater.example"));
            QCOMPARE(again->findChild<QLineEdit*>(QStringLiteral("SUBJECT"))->text(),
                     QStringLiteral("Your dryer savings"));
            QCOMPARE(again->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
                     QStringLiteral("Hello Dana,\nsee the report."));
            QTest::keyClick(again, Qt::Key_Escape);
        }));
        // Closing with Esc leaves the status empty, not "Ok".
        QCOMPARE(form->status(), QString());

        // The PDF export afterwards asks for its options and a file again.
        const QString exported = path(QStringLiteral("exported.pdf"));
        QVERIFY(exportPdf(exported));
        // One chooser request shows that the e-mail send used no save-file chooser and that the
        // export after it still asks for a file.
        QCOMPARE(m_services->fileDialogs().size(), 1);
        QCOMPARE(pdfPages(exported).size(), 2);
    }

    void emailWithoutMailProgram()
    {
        // An empty PATH: no xdg-email at all.
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("empty-bin"))));
        const QString attachment = path(QStringLiteral("report.pdf"));
        m_services->answer(MessageButton::Ok);
        QVERIFY(mailThrough([](TEMAILREPORT* form) {
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("CreateMail")), Qt::LeftButton);
        }));
        // Restored at once because pdfPages() finds pdftotext through PATH.
        qputenv("PATH", m_path); // for pdftotext below
        QCOMPARE(m_services->messages().size(), 1);
        const ScriptedDesktopServices::Message& m = m_services->messages().constFirst();
        QCOMPARE(m.kind, MessageKind::Information);
        // The notice is informational and names where the attachment was written, so the user can
        // still send it by hand.
        QVERIFY2(m.text.contains(QStringLiteral("No e-mail program is set up")) &&
                     m.text.contains(attachment),
                 qPrintable(m.text));
        // The report is written even though there is no mail program to receive it.
        QCOMPARE(pdfPages(attachment).size(), 2);
        QVERIFY(m_form->findChild<TEMAILREPORT*>()->status() != QStringLiteral("Ok"));
    }

    void emailAfterAFailedExport()
    {
        QVERIFY(!installFakeMailer(0).isEmpty());
        // The temporary folder is a file: the report cannot be written.
        QVERIFY(QFile(path(QStringLiteral("tmp-file"))).open(QIODevice::WriteOnly));
        // The temporary path is a plain file, so the attachment cannot be written.
        globalState().TempPath = path(QStringLiteral("tmp-file"));
        m_services->answer(MessageButton::Ok,
                           QStringLiteral("An error occurred during export of the report !"));
        QVERIFY(mailThrough([](TEMAILREPORT* form) {
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("CreateMail")), Qt::LeftButton);
        }));
        QCOMPARE(m_services->messages().size(), 1);
        // The mail program never ran, so its argument file was never created.
        QVERIFY(mailArguments().isEmpty()); // nothing was sent
        auto* form = m_form->findChild<TEMAILREPORT*>();
        QVERIFY(!form->isVisible());
        // The form is hidden with its send button still enabled, so the user can try again.
        QVERIFY(form->findChild<QPushButton*>(QStringLiteral("CreateMail"))->isEnabled());
    }

    // Turning the customer block off through "Report Layout" shows the notice
    // on step 1 and takes the block off the next export.
    void customerOptionReachesNextExport()
    {
        QVERIFY(exportPdf(path(QStringLiteral("with.pdf"))));
        const QStringList with = pdfPages(path(QStringLiteral("with.pdf")));
        QCOMPARE(with.size(), 2);
        // "To:" heads the customer block; its absence below shows that the block was dropped.
        QVERIFY(with.at(0).contains(QStringLiteral("To:")));
        QVERIFY(with.at(0).contains(QStringLiteral("Bluewater Car Wash")));

        // Replaces the layout dialog with a hook that only turns the customer block off.
        m_form->showProperties = [] { globalState().ShowCustomerInfo = false; };
        // The Report Layout button is on step 1, tab index 0.
        pages()->setCurrentIndex(0);
        QTest::mouseClick(m_form->findChild<QPushButton*>(QStringLiteral("ReportLayout")), Qt::LeftButton);
        // These labels are the notice that step 1 shows once the customer block is off.
        for (const char* name : {"NOTE1", "NOTE2", "NOTE3"})
            QVERIFY(m_form->findChild<QLabel*>(QString::fromLatin1(name))->isVisible());

        // Back to step 4 before exporting, as a user would go.
        pages()->setCurrentIndex(3);
        QVERIFY(exportPdf(path(QStringLiteral("without.pdf"))));
        const QStringList without = pdfPages(path(QStringLiteral("without.pdf")));
        QCOMPARE(without.size(), 2);
        QVERIFY(!without.at(0).contains(QStringLiteral("To:")));
        QVERIFY(!without.at(0).contains(QStringLiteral("Bluewater Car Wash")));
        // The "Prepared by" block stays, still filled with the preparer name set in init() through
        // the program options.
        QVERIFY(without.at(0).contains(QStringLiteral("Prepared by:")));
        QVERIFY(without.at(0).contains(QStringLiteral("Corvin Dryer Sales")));
    }
};

// Builds the application object the widgets need and runs every private slot as a test, with
// init() before and cleanup() after each one, and each data row as its own run.
QTEST_MAIN(TestReportStep)
#include "tst_reportstep.moc"
