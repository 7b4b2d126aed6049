/*
 * Builds the modal About box at fixed size: a picture filling the form, the home-page link at top
 * left, the version at top right and a Close button at bottom right. Controls are placed on a 480
 * by 300 layout, then the whole form is scaled. The version text, title and link target are
 * written on each show the program asks for, not at construction.
 */
#include "app/TAboutBox.h"

#include "app/ShellTexts.h"
#include "common/ScaleForm.h"
#include "common/SvgPicture.h"
#include "common/TLink.h"
#include "common/Version.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {
constexpr int FormWidth = 480;
constexpr int FormHeight = 300;
} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About..."));
    setModal(true);
    resize(FormWidth, FormHeight);
    setAutoFillBackground(true);
    // The window background is white wherever the picture leaves it uncovered.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* picture = new SvgPicture(QStringLiteral(":/artwork/about.svg"), this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setGeometry(0, 0, FormWidth, FormHeight);
    setControlAlign(picture, ControlAlign::Client);

    m_link = new TLink(QStringLiteral("www.kestrova.com"), this);
    m_link->setObjectName(QStringLiteral("URL"));
    m_link->setToolTip(QStringLiteral("Click here to visit our website"));
    m_link->setHoverColor(Qt::red);
    m_link->setGeometry(12, 10, 220, 20);

    m_version = new QLabel(QStringLiteral("Version"), this);
    m_version->setObjectName(QStringLiteral("Version"));
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // x is 480 - 12 - 200 = 268, which keeps a 12-pixel right margin. The anchors hold that margin
    // when the form is scaled.
    m_version->setGeometry(FormWidth - 12 - 200, 10, 200, 20);
    setControlAnchors(m_version, Anchor::Top | Anchor::Right);

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("OKButton"));
    // This gives 378, 260: a 90 by 28 button 12 pixels in from the right and bottom.
    close->setGeometry(FormWidth - 12 - 90, FormHeight - 12 - 28, 90, 28);
    close->setDefault(true);
    setControlAnchors(close, Anchor::Right | Anchor::Bottom);
    // Close rejects, so exec() always returns Rejected; the box gives no result.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Scaling comes before setFixedSize, so the size that is fixed is the scaled one; in the other
    // order the scaling could not resize the form.
    ScaleForm(this, 96);
    setFixedSize(size());
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, such as a restore. The texts are written only
    // when the program shows the box.
    if (!event->spontaneous()) {
        m_version->setText(QStringLiteral("Version: ") + QString::fromLatin1(ProgramVersion));
        setWindowTitle(QStringLiteral("About ") + MainTitle);
        m_link->setURL(HomePage);
    }
    QDialog::showEvent(event);
}
