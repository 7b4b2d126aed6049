#include "GuiTestSupport.h"

#include "TReg.h"

void AnswerUpdateQuestion()
{
    TReg(TReg::programKey())
        .WriteString(QStringLiteral("AutomaticUpdate\\UpdateNotification"),
                     QStringLiteral("FirstTimeStartID"), QStringLiteral("PLVSAVE01"));
}
