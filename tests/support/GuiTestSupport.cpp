/*
 * Helpers for GUI tests: one stores a fixed value through TReg under the program's
 * update-notification key, and the others save screenshots only when KSV_SCREENSHOT_DIR is set.
 */
#include "support/GuiTestSupport.h"

#include "common/TReg.h"

#include <QDir>
#include <QPixmap>

void AnswerUpdateQuestion()
{
    TReg(TReg::programKey())
        .WriteString(QStringLiteral("AutomaticUpdate\\UpdateNotification"),
                     QStringLiteral("FirstTimeStartID"), QStringLiteral("PLVSAVE01"));
}

bool ScreenshotsWanted()
{
    return !qEnvironmentVariableIsEmpty("KSV_SCREENSHOT_DIR");
}

// Returns true when screenshots are not wanted, so a skipped save counts as success; otherwise it
// fails if the folder or PNG cannot be written.
bool SaveScreenshot(const QPixmap& picture, const QString& name)
{
    if (!ScreenshotsWanted())
        return true;
    const QString folder = qEnvironmentVariable("KSV_SCREENSHOT_DIR");
    return QDir().mkpath(folder) && picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
