/*
 * Builds a fixed-size modal guide laid out in design pixels: a heading, four numbered step texts,
 * a yellow "Step 1." sample and two buttons. The shared GuideAccepted flag carries the outcome:
 * showEvent clears it on each showing, and goOn, reached from "&Continue" or from a click on any
 * of the four step texts, sets it before accepting. "&Go Back" and Esc only reject, so the flag
 * stays false and the caller can tell the two outcomes apart after exec() returns.
 */
#include "app/TGuideIt.h"

#include "common/GlobalState.h"
#include "common/ScaleForm.h"
#include "common/TLink.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TGuideIt::TGuideIt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GuideIt"));
    setWindowTitle(QStringLiteral("Kestrova Energy Savings Estimator"));
    setModal(true);
    resize(540, 330);

    auto* heading =
        new QLabel(QStringLiteral("Follow each step to complete your energy savings estimation."), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    // The heading is 15% larger than the dialog font; at a 10 pt base it becomes 11.5 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.15);
    heading->setFont(headingFont);
    heading->setGeometry(20, 16, 500, 24);

    const QString steps[] = {
        QStringLiteral("Enter Customer Information"),
        QStringLiteral("Enter Operation, Job Information, Motor and Utility Data"),
        QStringLiteral("Energy Savings Estimation Overview"),
        QStringLiteral("View and Print Energy Savings Estimation Report"),
    };
    // Rows are 32 pixels apart, at y = 56, 88, 120 and 152. The last row ends at 174, which leaves
    // a gap above the note at 196.
    int y = 56;
    for (int i = 0; i < 4; ++i) {
        auto* number = new QLabel(QStringLiteral("%1.").arg(i + 1), this);
        QFont numberFont = number->font();
        numberFont.setBold(true);
        number->setFont(numberFont);
        QPalette blue = number->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        number->setPalette(blue);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setGeometry(30, y, 30, 22);

        // A step text is clicked like a link, but keeps the look of text.
        auto* step = new TLink(steps[i], this);
        step->setObjectName(QStringLiteral("Step%1").arg(i + 1));
        QFont stepFont = step->font();
        stepFont.setUnderline(false);
        step->setFont(stepFont);
        step->setTextColor(Qt::black);
        step->setHoverColor(Qt::blue);
        step->setCursor(Qt::PointingHandCursor);
        step->setGeometry(70, y, 450, 22);
        // Each step text leads to the same place as "&Continue": clicking any of them accepts the
        // guide.
        connect(step, &TLink::clicked, this, &TGuideIt::goOn);
        m_steps << step;
        y += 32;
    }

    auto* note =
        new QLabel(QStringLiteral("Steps are indicated by a yellow square holding the step number:"), this);
    note->setWordWrap(true);
    note->setGeometry(20, 196, 500, 22);
    auto* sample = new QLabel(QStringLiteral("Step 1."), this);
    sample->setObjectName(QStringLiteral("StepSample"));
    sample->setAlignment(Qt::AlignCenter);
    QFont sampleFont = sample->font();
    sampleFont.setBold(true);
    sample->setFont(sampleFont);
    sample->setAutoFillBackground(true);
    QPalette yellow = sample->palette();
    yellow.setColor(QPalette::Window, QColor(0xFF, 0xE4, 0x4D));
    yellow.setColor(QPalette::WindowText, Qt::black);
    sample->setPalette(yellow);
    sample->setFrameShape(QFrame::Box);
    sample->setGeometry(30, 226, 72, 28);

    auto* back = new QPushButton(QStringLiteral("&Go Back"), this);
    back->setObjectName(QStringLiteral("GoBack"));
    back->setToolTip(QStringLiteral("Go back to the main menu"));
    back->setGeometry(310, 282, 100, 30);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    auto* cont = new QPushButton(QStringLiteral("&Continue"), this);
    cont->setObjectName(QStringLiteral("Continue"));
    cont->setToolTip(QStringLiteral("Start Estimation"));
    cont->setGeometry(420, 282, 100, 30);
    cont->setDefault(true);
    connect(cont, &QPushButton::clicked, this, &TGuideIt::goOn);

    // All the geometry above is in design pixels and is passed through ScaleForm before the size
    // is fixed.
    ScaleForm(this, 96);
    // The size is fixed only after ScaleForm has run, so the lock uses the size it leaves behind.
    setFixedSize(size());
}

void TGuideIt::showEvent(QShowEvent* event)
{
    // Only a show from show() or exec() resets the flag; a spontaneous show from the window
    // system, such as a restore, keeps the current answer.
    if (!event->spontaneous())
        globalState().GuideAccepted = false;
    QDialog::showEvent(event);
}

void TGuideIt::goOn()
{
    // The flag is set before accept(), so the caller sees it as soon as exec() returns.
    globalState().GuideAccepted = true;
    accept();
}
