// Started by tst_startup: the program's application object and forms, with a
// menu command that throws. The console desktop layer writes the error box's
// text to standard error and ends the process with the status it is given.
#include "app/KsvApplication.h"
#include "app/TForm1.h"
#include "support/GuiTestSupport.h"
#include "support/ShellTestSupport.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {
class FailingButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void mousePressEvent(QMouseEvent*) override { throw std::runtime_error("mouse handler failed"); }
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KsvApplication app(argc, argv);
    // The automatic update question of a first start is answered already.
    AnswerUpdateQuestion();
    TForm1* form = StartProgram().mainWindow();
    QAction* failing = form->toolsMenu()->addAction(QStringLiteral("Failing command"));
    QObject::connect(failing, &QAction::triggered, [] { throw std::runtime_error("menu command failed"); });
    auto* button = new FailingButton(QStringLiteral("Fail"), form->centralWidget());
    button->setGeometry(10, 10, 80, 24);

    const QString how = app.arguments().value(1);
    program().showMainWindow();
    QTimer::singleShot(0, form, [how, failing, button] {
        if (how == QLatin1String("menu"))
            failing->trigger();
        else if (how == QLatin1String("event"))
            QTest::mouseClick(button, Qt::LeftButton);
        else if (how == QLatin1String("unknown"))
            QTimer::singleShot(0, [] { throw 42; });
    });
    QTimer::singleShot(3000, &app, [] { QCoreApplication::exit(0); });
    const int status = app.exec();
    EndProgram();
    return status;
}
