#include "support/GuiTestSupport.h"

#include "common/TReg.h"

void AnswerUpdateQuestion()
{
    TReg(TReg::programKey())
        .WriteString(QStringLiteral("AutomaticUpdate\\UpdateNotification"),
                     QStringLiteral("FirstTimeStartID"), QStringLiteral("PLVSAVE01"));
}
