/*
 * Finds and starts a desktop calculator. FindCalculator tries the names of CalculatorPrograms in
 * list order and returns the first one that QStandardPaths::findExecutable resolves.
 * StartCalculator uses that path and, through the desktop services, reports either that none was
 * found or that the start failed.
 */
#include "app/Calculator.h"

#include "common/DesktopServices.h"

#include <QStandardPaths>

const QStringList& CalculatorPrograms()
{
    // A function-local static is built on the first call, so the returned reference stays valid;
    // the list order is the search order.
    static const QStringList programs{
        QStringLiteral("gnome-calculator"),
        QStringLiteral("kcalc"),
        QStringLiteral("galculator"),
        QStringLiteral("mate-calc"),
        QStringLiteral("qalculate-gtk"),
        QStringLiteral("qalculate-qt"),
        QStringLiteral("kalk"),
        QStringLiteral("speedcrunch"),
        QStringLiteral("xcalc"),
    };
    return programs;
}

QString FindCalculator()
{
    for (const QString& program : CalculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty())
            return path;
    }
    // An empty path means that no program was found; StartCalculator checks for it.
    return {};
}

void StartCalculator()
{
    const QString path = FindCalculator();
    if (path.isEmpty()) {
        services().message(MessageKind::Information,
                           QStringLiteral("No calculator program is installed. Install one (for example "
                                          "gnome-calculator, galculator or xcalc) to use this entry."),
                           MessageButton::Ok);
        return;
    }
    // The program is started with no arguments.
    if (!services().startProgram(path, {}))
        services().message(MessageKind::Warning,
                           QStringLiteral("The calculator %1 could not be started.").arg(path),
                           MessageButton::Ok);
}
