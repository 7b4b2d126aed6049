/*
 * Checks how forms laid out at 96 pixels per inch are scaled to another resolution. It covers the
 * integer Scale rule, ScaleFormTo on a hand-built Form and on the program's own forms, and
 * KeepAnchors when a form is resized. It also checks that Qt's own high-DPI factor is not applied
 * a second time. main sets QT_SCALE_FACTOR to 1.25 before building the application, so every test
 * runs on a screen Qt already scales. Every ScaleFormTo call here passes both resolutions
 * explicitly.
 */
#include "app/TAboutBox.h"
#include "app/TForm1.h"
#include "app/TGuideIt.h"
#include "app/TWelc.h"
#include "common/GlobalState.h"
#include "common/ScaleForm.h"
#include "support/ScriptedDesktopServices.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

#include <memory>

// A small form laid out at 96 pixels per inch, as the program's forms are.
struct Form
{
    // Parent of every control below; its 1000 by 700 size is scaled along with them.
    QDialog form;
    // The controls are children of form through Qt parenting and are deleted with it; these
    // pointers only reach them.
    QLabel* label;
    QLineEdit* edit;
    QPlainTextEdit* memo;
    QLabel* rightAnchored;
    QLabel* stretched;
    QWidget* panel;
    QLabel* inPanel;
    QLabel* topBar;

    Form()
    {
        form.resize(1000, 700);
        label = new QLabel("Hours per day", &form);
        label->setGeometry(20, 40, 120, 21);
        edit = new QLineEdit(&form);
        edit->setGeometry(150, 40, 80, 21);
        memo = new QPlainTextEdit(&form);
        memo->setGeometry(20, 80, 300, 100);
        rightAnchored = new QLabel("Right", &form);
        rightAnchored->setGeometry(880, 10, 100, 20); // 20 from the right edge
        // Top and Right: when the form widens, this label moves with the right edge and keeps its
        // width.
        setControlAnchors(rightAnchored, Anchor::Top | Anchor::Right);
        stretched = new QLabel("Both", &form);
        stretched->setGeometry(20, 600, 960, 40); // 20 either side, 60 from the bottom
        setControlAnchors(stretched, Anchor::Left | Anchor::Right | Anchor::Bottom);
        panel = new QWidget(&form);
        panel->setGeometry(400, 200, 200, 100);
        inPanel = new QLabel("Inside", panel);
        // Placed in panel coordinates, not the form's: 8,8 is inside the panel at 400,200.
        inPanel->setGeometry(8, 8, 100, 21);
        topBar = new QLabel("Top", &form);
        topBar->setGeometry(0, 0, 1000, 30);
        // Aligned Top: the tests expect it to keep the form's full width after scaling and after a
        // resize.
        setControlAlign(topBar, ControlAlign::Top);
    }
};

class TestScaleForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scaleArithmetic_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("expected");
        // Every row fits (x * screen + 48) / 96 with C++ integer division: 1000 at 120 is (120000
        // + 48) / 96 = 1250.5, cut to 1250.
        QTest::newRow("1000 at 120") << 1000 << 120 << 1250;
        QTest::newRow("21 at 120 rounds 26.25 down") << 21 << 120 << 26;
        QTest::newRow("700 at 120") << 700 << 120 << 875;
        QTest::newRow("10 at 144 is exactly 15") << 10 << 144 << 15;
        QTest::newRow("3 at 120: 3.75 rounds up") << 3 << 120 << 4;
        QTest::newRow("1 at 144: 1.5 rounds up") << 1 << 144 << 2;
        // (-2520 + 48) / 96 = -25.75, and integer division toward zero gives -25.
        QTest::newRow("negative truncates towards zero") << -21 << 120 << -25;
        QTest::newRow("same resolution") << 517 << 96 << 517;
        QTest::newRow("smaller screen") << 1000 << 72 << 750;
    }
    void scaleArithmetic()
    {
        QFETCH(int, x);
        QFETCH(int, screen);
        QFETCH(int, expected);
        // Scale takes the value, the target resolution and then the design resolution.
        QCOMPARE(Scale(x, screen, 96), expected);
    }

    void scalesTo120()
    {
        Form f;
        // From 96 to 120 every length is multiplied by 1.25, so 1000 by 700 becomes 1250 by 875.
        ScaleFormTo(&f.form, 96, 120);
        QCOMPARE(f.form.size(), QSize(1250, 875));
        // The label's 20,40,120,21 becomes 25,50,150,26, since 21 * 1.25 = 26.25. The edit's x of
        // 150 * 1.25 = 187.5 rounds up to 188.
        QCOMPARE(f.label->geometry(), QRect(25, 50, 150, 26));
        // A single-line edit keeps its height; its place and width follow.
        QCOMPARE(f.edit->geometry(), QRect(188, 50, 100, 21));
        // A memo does not.
        QCOMPARE(f.memo->geometry(), QRect(25, 100, 375, 125));
        // Anchored right: the width scales and the right margin is the scaled one.
        QCOMPARE(f.rightAnchored->width(), 125);
        // geometry().right() is x + width - 1, so width minus right minus 1 is the gap to the
        // form's edge: 20 scaled to 25.
        QCOMPARE(f.form.width() - f.rightAnchored->geometry().right() - 1, 25);
        // Anchored left, right and bottom: stretched between scaled margins.
        QCOMPARE(f.stretched->x(), 25);
        QCOMPARE(f.form.width() - f.stretched->geometry().right() - 1, 25);
        QCOMPARE(f.stretched->height(), 50);
        // The bottom margin of 60 becomes 75, measured from the 875-high form.
        QCOMPARE(f.form.height() - f.stretched->geometry().bottom() - 1, 75);
        // Controls inside a container are scaled in the container.
        QCOMPARE(f.panel->geometry(), QRect(500, 250, 250, 125));
        // These offsets are in panel coordinates: 8 becomes 10, while the panel itself moved to
        // 500,250.
        QCOMPARE(f.inPanel->geometry(), QRect(10, 10, 125, 26));
        // Aligned to the top: full width, scaled height.
        QCOMPARE(f.topBar->geometry(), QRect(0, 0, 1250, 38));
    }

    void nothingChangesAt96()
    {
        Form f;
        QList<QRect> before;
        // The list is taken once, so the same order pairs each widget with its recorded geometry
        // after scaling.
        const QList<QWidget*> all = f.form.findChildren<QWidget*>();
        for (QWidget* w : all)
            before << w->geometry();
        // 96 to 96 is a factor of 1, so every child must come back unchanged, the single-line edit
        // included.
        ScaleFormTo(&f.form, 96, 96);
        QCOMPARE(f.form.size(), QSize(1000, 700));
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all[i]->geometry(), before[i]);
    }

    void singleLineSpinBoxKeepsItsHeight()
    {
        QDialog form;
        form.resize(400, 300);
        auto* spin = new QSpinBox(&form);
        spin->setGeometry(10, 100, 80, 22);
        ScaleFormTo(&form, 96, 120);
        // 10 * 1.25 = 12.5 rounds up to 13 and 80 becomes 100, while the height of 22 is kept, as
        // with the line edit.
        QCOMPARE(spin->geometry(), QRect(13, 125, 100, 22));
    }

    void anchoredControlsFollowAResize()
    {
        Form f;
        KeepAnchors(&f.form);
        // The form is shown and exposed before the resize, so the anchors react to a form on
        // screen.
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        // A growth of 100 by 50 moves the right-anchored label from 880 to 980. The stretched
        // label goes down from 600 to 650 and widens from 960 to 1060, and the plain label stays
        // where it was.
        f.form.resize(1100, 750);
        QCOMPARE(f.rightAnchored->geometry(), QRect(980, 10, 100, 20));
        QCOMPARE(f.stretched->geometry(), QRect(20, 650, 1060, 40));
        QCOMPARE(f.label->geometry(), QRect(20, 40, 120, 21));
        QCOMPARE(f.topBar->width(), 1100);
    }

    // The main window's client area is scaled, not its menu bar and status line.
    void mainWindowClientAt120()
    {
        ScriptedDesktopServices desktop;
        InitGlobalState();
        TForm1 form;
        QWidget* client = FormClient(&form);
        QCOMPARE(client->size(), QSize(1000, 700));
        // The height outside the client area, taken by the menu bar and status line, must survive
        // scaling unchanged.
        const int chrome = form.height() - client->height();
        ScaleFormTo(&form, 96, 120);
        QCOMPARE(client->size(), QSize(1250, 875));
        QCOMPARE(form.height() - client->height(), chrome);
        QCOMPARE(form.width(), 1250);
    }

    void smallFormsAt120_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QSize>("designed");
        QTest::newRow("welcome screen") << "Welc" << QSize(570, 430);
        QTest::newRow("guide") << "GuideIt" << QSize(540, 330);
        QTest::newRow("about box") << "AboutBox" << QSize(480, 300);
    }
    void smallFormsAt120()
    {
        QFETCH(QString, form);
        QFETCH(QSize, designed);
        ScriptedDesktopServices desktop;
        // Held as a QDialog, so one pointer covers all three forms and deletes the chosen one at
        // the end.
        std::unique_ptr<QDialog> dialog;
        if (form == "Welc")
            dialog = std::make_unique<TWelc>();
        else if (form == "GuideIt")
            dialog = std::make_unique<TGuideIt>();
        else
            dialog = std::make_unique<TAboutBox>();
        QCOMPARE(dialog->size(), designed);
        // The last push button found is measured before and after scaling.
        QPushButton* button = dialog->findChildren<QPushButton*>().constLast();
        const QRect before = button->geometry();
        ScaleFormTo(dialog.get(), 96, 120);
        // For the welcome screen, 570 by 430 becomes 713 by 538 by the same rule as Scale's rows
        // above.
        QCOMPARE(dialog->size(), QSize(Scale(designed.width(), 120, 96), Scale(designed.height(), 120, 96)));
        QCOMPARE(dialog->maximumSize(), dialog->size()); // still of fixed size
        QCOMPARE(button->size(), QSize(Scale(before.width(), 120, 96), Scale(before.height(), 120, 96)));
    }

    // Qt already draws this screen at 1.25 (QT_SCALE_FACTOR, set before the
    // application object). The forms must not be scaled a second time.
    void qtHighDpiScalingIsNotRepeated()
    {
        // This 1.25 is the value main set through QT_SCALE_FACTOR before the application was
        // built.
        QCOMPARE(qApp->devicePixelRatio(), 1.25);
        QDialog probe;
        // Qt's factor does not show in the resolution the forms see: it stays at 96, and the main
        // window's client keeps its designed size.
        QCOMPARE(ScreenPixelsPerInch(&probe), 96);
        ScriptedDesktopServices desktop;
        InitGlobalState();
        TForm1 form;
        QCOMPARE(FormClient(&form)->size(), QSize(1000, 700));
    }
};

int main(int argc, char** argv)
{
    // Qt reads this variable when the application object is built, so it has to be set before
    // that.
    qputenv("QT_SCALE_FACTOR", "1.25");
    QApplication app(argc, argv);
    TestScaleForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaleform.moc"
