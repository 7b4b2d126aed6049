#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

// The program's help window. The help file is a folder of HTML pages; topic
// T is the page T.htm in it. A missing folder or page is reported by the
// window itself, on a page of its own.
class HelpViewer : public QDialog
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Loads `topic` from the help folder and shows the window above the
    // window the user works in.
    void showTopic(const QString& helpFolder, const QString& topic);

    // Loads the topic without showing the window. Returns false when the
    // folder or the page is missing (the window then shows that instead).
    bool loadTopic(const QString& helpFolder, const QString& topic);

    QTextBrowser* browser() const { return m_browser; }
    // The page on view; empty while a "not found" page is shown.
    QUrl currentPage() const { return m_page; }

private:
    void followLink(const QUrl& url);

    QTextBrowser* m_browser;
    QUrl m_page;
};
