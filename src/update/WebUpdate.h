#pragma once

#include "update/UpdateDescription.h"
#include "update/UpdateInstaller.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QFile;
class QNetworkAccessManager;

// Status codes that the web-update component reports, in the numbering the
// update dialog turns into its texts. What leads to each:
//
//   1   Access Error            the server refused the user name and password
//                               (HTTP 401 or 403; 407 from a proxy)
//   2   Update Not Found Error  nothing at the address (HTTP 404 or 410)
//   9   Spawning Error          the update was installed but the new program
//                               could not be started
//   10  Incorrect Source Error  the description is not in our format (wrong
//                               first line, bad entry, too large) or an
//                               address that is not http or https
//   11  Signature Error         description unsigned or not signed by the
//                               maker's key; expired, without its signing
//                               times, or signed before the newest one
//                               already accepted; a text or file whose size or
//                               SHA-256 differs from the description; an
//                               install path that would leave the program
//                               folder. Nothing is installed.
//   19  File Replace Error      a file could not be put in place; every file
//                               already replaced was restored from its backup
//   255 Automatic Update Error  time-out (no data for the receive time-out,
//                               or data slower than the minimum rate),
//                               connection refused or lost, unknown host, TLS
//                               or proxy failure, any other HTTP error, a
//                               staging folder that cannot be written
//
// The dialog also knows texts for 8, 16 and 17, which this component never
// reports. A cancelled operation reports nothing.
enum class UpdateStatus : int
{
    None = 0,
    AccessError = 1,
    NotFound = 2,
    CabError = 8,
    SpawnError = 9,
    IncorrectSource = 10,
    SignatureError = 11,
    PostConnectionFailure = 16,
    PostError = 17,
    FileReplaceError = 19,
    GeneralError = 255,
};

// The user's answer to a step of the update procedure; None while the page
// still waits for it.
enum class StepAnswer
{
    None,
    Next,
    Cancel,
};

// What the update procedure asks of its user. The calls are made on the
// user-interface thread while the procedure waits; Next goes on, anything
// else stops.
class WebUpdateEvents
{
public:
    virtual ~WebUpdateEvents();
    virtual StepAnswer whatsNew(const QString& text) = 0;
    virtual StepAnswer license(const QString& text) = 0;
    // The install paths of the files of the update. An entry set to the empty
    // text is not downloaded.
    virtual void fileList(QStringList& files) = 0;
    virtual void fileProgress(const QString& file, qint64 size, qint64 position) = 0;
    // Every file is downloaded and verified; true installs them and restarts.
    virtual bool restart() = 0;
    virtual void status(const QString& text, UpdateStatus code) = 0;
};

// The web-update component: asks the maker's server whether a newer version
// exists, and downloads, verifies and installs it.
//
// The new-version check is asynchronous (StartCheck, then checkFinished), so
// that the program's start-up is never held up by the server; CheckNewVersion
// is the same check waiting in a local event loop. The update procedure
// (DoUpdate) runs in the caller and waits in local event loops while data
// arrives, so the user interface stays responsive; its questions go to the
// WebUpdateEvents given with setEvents.
//
// Files are downloaded into the installer's staging folder inside the program
// folder and checked against the signed description; the UpdateInstaller puts
// them in place (or puts every file back when one fails). Then the program is
// started again with the same arguments and this one quits.
class WebUpdate : public QObject
{
    Q_OBJECT
public:
    explicit WebUpdate(QObject* parent = nullptr);
    ~WebUpdate() override;

    // Server.
    void setURL(const QString& url) { m_url = QUrl(url); }
    QString URL() const { return m_url.toString(); }
    void setUserName(const QString& name) { m_userName = name; }
    QString UserName() const { return m_userName; }
    void setPassword(const QString& password) { m_password = password; }
    QString Password() const { return m_password; }
    void setUserAgent(const QString& agent) { m_userAgent = agent; }

    // Proxy; an empty host means a direct connection.
    void setProxy(const QString& host, int port, const QString& user, const QString& password);
    QString Proxy() const { return m_proxyHost; }
    int ProxyPort() const { return m_proxyPort; }
    QString ProxyUserID() const { return m_proxyUser; }
    QString ProxyPassword() const { return m_proxyPassword; }

    // Milliseconds without data after which a transfer is given up.
    void setReceiveTimeout(int ms) { m_timeout = ms; }
    int ReceiveTimeout() const { return m_timeout; }
    // Slowest average rate, in bytes a second, at which a transfer is still
    // waited for: each transfer is given up (as a time-out) once it has taken
    // the receive time-out plus the time its size needs at this rate.
    void setMinimumTransferRate(qint64 bytesPerSecond) { m_minimumRate = qMax<qint64>(1, bytesPerSecond); }
    qint64 MinimumTransferRate() const { return m_minimumRate; }

    // Key that signs the description (32 raw bytes); the maker's by default.
    void setPublicKey(const QByteArray& key) { m_publicKey = key; }
    // Version of the running program, ProgramVersion by default.
    void setCurrentVersion(const QString& version) { m_currentVersion = version; }
    // Folder the install paths are taken from; the program's by default.
    void setProgramFolder(const QString& folder) { m_installer.setProgramFolder(folder); }
    QString ProgramFolder() const { return m_installer.ProgramFolder(); }
    // Program started after the update, with its arguments; this program and
    // its arguments by default.
    void setRestartCommand(const QString& program, const QStringList& arguments);
    // Ends this program after the restart; by default the application quits
    // once control is back in its main event loop.
    void setQuitHandler(std::function<void()> handler) { m_quit = std::move(handler); }
    // Asked once the files are installed, before the new program is started:
    // true when this program may end (its windows closed). When it answers
    // false this program goes on and the new version starts next time.
    // Without a handler this program always ends.
    void setCloseHandler(std::function<bool()> handler) { m_close = std::move(handler); }

    void setEvents(WebUpdateEvents* events) { m_events = events; }

    // Signing time of the newest description accepted so far; a description
    // signed before it is refused (Signature Error), as is one that has
    // expired or carries no times. The handler is told each newer time
    // accepted, to keep it for the next run.
    void setNewestDescription(const QDateTime& signedAt) { m_newestDescription = signedAt; }
    QDateTime NewestDescription() const { return m_newestDescription; }
    void setNewestDescriptionHandler(std::function<void(const QDateTime&)> handler)
    {
        m_newestHandler = std::move(handler);
    }

    // Starts a new-version check and returns at once; false when another
    // operation is running. checkFinished follows in every case.
    bool StartCheck();
    // The same check, waiting for its answer in a local event loop.
    bool CheckNewVersion();
    // Answer of the last check: a newer version with at least one file.
    bool UpdateAvailable() const { return m_available; }
    QString NewVersion() const { return m_description.version; }
    // Install paths of the files of the last check.
    QStringList FilesToUpdate() const;

    // The update procedure. True when the update was installed and the
    // program restarted.
    bool DoUpdate();

    // Stops the running check, download or update; nothing is reported and
    // the staged files are removed.
    void Cancel();
    bool Busy() const { return m_busy; }

    // True when the last update stopped before writing anything because
    // the program lies in folders this user cannot write (installed for all
    // users); no status is reported for it.
    bool InstalledForAllUsers() const { return m_installedForAllUsers; }

    // Status code of the last failure, None when there was none.
    UpdateStatus LastStatus() const { return m_lastStatus; }

    // Folder inside the program folder that holds the downloads until they
    // are installed.
    QString StagingFolder() const { return m_installer.StagingFolder(); }

Q_SIGNALS:
    void checkFinished(bool updateAvailable);

private:
    struct Transfer;
    std::shared_ptr<Transfer> startTransfer(const QUrl& url, QFile* file, qint64 maxSize,
                                            std::function<void(qint64)> progress, std::function<void()> done);
    std::shared_ptr<Transfer> fetch(const QUrl& url, QFile* file, qint64 maxSize,
                                    std::function<void(qint64)> progress = {});
    // Maps a finished transfer onto a status code and reports it; false when
    // the transfer failed (a cancelled one reports nothing).
    bool transferSucceeded(const Transfer& t, UpdateStatus tooLargeStatus);
    bool readDescription(const QByteArray& data);
    bool fetchText(const UpdateTextEntry& entry, QString& text);
    // Downloads the chosen files into the staging folder; false (and the
    // staging folder removed) when one fails or the user cancels.
    bool download(const QList<int>& chosen);
    void report(UpdateStatus code, const QString& text);
    QUrl resolve(const QString& address) const;

    QNetworkAccessManager* m_network;
    WebUpdateEvents* m_events = nullptr;
    QUrl m_url;
    QString m_userName;
    QString m_password;
    QString m_userAgent;
    QString m_proxyHost;
    int m_proxyPort = 21;
    QString m_proxyUser;
    QString m_proxyPassword;
    int m_timeout = 20000;
    qint64 m_minimumRate = 4096;
    QByteArray m_publicKey;
    QString m_currentVersion;
    UpdateInstaller m_installer;
    QString m_restartProgram;
    QStringList m_restartArguments;
    std::function<void()> m_quit;
    std::function<bool()> m_close;
    QDateTime m_newestDescription;
    std::function<void(const QDateTime&)> m_newestHandler;

    UpdateDescription m_description;
    bool m_available = false;
    bool m_busy = false;
    bool m_cancelled = false;
    bool m_installedForAllUsers = false;
    UpdateStatus m_lastStatus = UpdateStatus::None;
    std::shared_ptr<Transfer> m_current;
};
