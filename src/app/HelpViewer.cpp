/*
 * Shows the HTML help pages of a folder in a dialog with a text browser and a Back button.
 * showTopic re-parents the dialog to the window the user works in and then calls loadTopic.
 * loadTopic either points the browser at T.htm or writes a not-found page into it. The browser's
 * own link opening is off, so every clicked link goes through followLink.
 */
#include "app/HelpViewer.h"

#include "common/DesktopServices.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Kestrova Energy Saving Estimator Help"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // With this off, clicking a link only emits anchorClicked, so non-help targets can be sent to
    // the desktop services and missing pages can get the not-found text.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* back = buttons->addButton(QStringLiteral("&Back"), QDialogButtonBox::ActionRole);
    back->setEnabled(false);
    // Back follows the browser's history and is enabled only while there is a page to go back to.
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    resize(760, 600);
}

bool HelpViewer::loadTopic(const QString& helpFolder, const QString& topic)
{
    const QString page = QDir(helpFolder).filePath(topic + QStringLiteral(".htm"));
    m_page = QUrl();
    // The folder is checked first and reported by its last path part and its parent folder, e.g.
    // /opt/k/KSVSAVE_32 gives KSVSAVE_32 and /opt/k.
    if (!QFileInfo(helpFolder).isDir()) {
        m_browser->setHtml(
            QStringLiteral("<h2>Help file not found</h2><p>The help file <b>%1</b> was not found.</p>"
                           "<p>It is looked for in the folder %2.</p>")
                .arg(QFileInfo(helpFolder).fileName().toHtmlEscaped(),
                     QFileInfo(helpFolder).absolutePath().toHtmlEscaped()));
        return false;
    }
    if (!QFileInfo(page).isFile()) {
        m_browser->setHtml(
            QStringLiteral("<h2>Help topic not found</h2><p>The topic <b>%1</b> was not found in the "
                           "help file %2.</p>")
                .arg(topic.toHtmlEscaped(), QFileInfo(helpFolder).fileName().toHtmlEscaped()));
        return false;
    }
    m_page = QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
    m_browser->setSource(m_page);
    return true;
}

void HelpViewer::showTopic(const QString& helpFolder, const QString& topic)
{
    // A modal form blocks every window that is not its child: the help window
    // goes above the window the user works in.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (owner && owner != this && owner != parentWidget()) {
        const bool wasVisible = isVisible();
        // setParent hides the widget, so a window that was open is shown again. Passing the
        // current flags keeps it a window of its own.
        setParent(owner, windowFlags());
        if (wasVisible)
            show();
    }
    loadTopic(helpFolder, topic);
    show();
    raise();
    activateWindow();
}

void HelpViewer::followLink(const QUrl& url)
{
    const QUrl target = m_browser->source().resolved(url);
    if (target.isLocalFile() && target.path().endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)) {
        if (QFileInfo(target.toLocalFile()).isFile()) {
            m_page = target;
            m_browser->setSource(target);
        } else {
            // A missing page goes through loadTopic with its folder and base name, so the
            // topic-not-found page is shown and m_page is cleared.
            loadTopic(QFileInfo(target.toLocalFile()).absolutePath(),
                      QFileInfo(target.toLocalFile()).baseName());
        }
        return;
    }
    // A fragment link on a local .htm page already took the branch above. This one serves a bare
    // "#name" while the source is empty, as on a not-found page written with setHtml.
    if (url.scheme().isEmpty() && url.hasFragment()) {
        m_browser->scrollToAnchor(url.fragment());
        return;
    }
    // Everything else, such as web links or local files that are not .htm, goes to the desktop
    // services, as a local path or as the URL text.
    services().openTarget(target.isLocalFile() ? target.toLocalFile() : target.toString());
}
