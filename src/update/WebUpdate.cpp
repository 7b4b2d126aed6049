/*
 * Checks for updates and installs them over HTTP or HTTPS. Every download goes through
 * startTransfer, which starts a GET, bounds it by a receive time-out, an overall deadline and a
 * size cap, hashes the data as it comes and calls back on finish; fetch waits for it in a local
 * event loop. StartCheck verifies the signed description and compares versions without blocking,
 * and CheckNewVersion waits for that result. DoUpdate runs the update in order: description again,
 * texts, file choice, target checks, download to staging, restart question, install, restart.
 * m_busy keeps checks and updates from overlapping, and Cancel sets m_cancelled, which is checked
 * between steps.
 */
#include "update/WebUpdate.h"

#include "common/DesktopServices.h"
#include "common/Version.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <limits>

WebUpdateEvents::~WebUpdateEvents() = default;

namespace {
// What a transfer holds in memory at most before it is written out.
constexpr qint64 TransferBufferSize = 256 * 1024;
} // namespace

namespace {

// The cause of a failed transfer in words a dealer can act on; the status
// code alone says nothing to them.
QString failureCause(QNetworkReply::NetworkError error, int httpStatus, const QString& errorText)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the update server was not found");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the update server closed the connection");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the server's certificate is not valid");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the update server did not answer");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("the network connection was lost");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("the proxy server could not be reached");
    default:
        break;
    }
    // Reached only for errors not named above: an HTTP status outside 200 to 299, such as 500, is
    // named, and a status of 0 (no HTTP answer) falls back to Qt's own error text.
    if (httpStatus != 0 && (httpStatus < 200 || httpStatus > 299))
        return QStringLiteral("the update server answered with HTTP status %1").arg(httpStatus);
    return QStringLiteral("the connection failed (%1)").arg(errorText);
}

} // namespace

// One download. The data goes into `file` when one is given, otherwise into
// `data`; the SHA-256 is taken on the way.
struct WebUpdate::Transfer
{
    // A QPointer, because the reply is deleted later after it finishes, and checks of reply must
    // then see null.
    QPointer<QNetworkReply> reply;
    // The receive time-out: single shot and restarted whenever data arrives.
    QTimer timer;
    // The overall deadline for the whole transfer, computed in startTransfer.
    QTimer deadline;
    QElapsedTimer started;
    QFile* file = nullptr;
    QByteArray data;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    // Bytes accepted so far; it is raised before the size check, so it can exceed maxSize by the
    // last chunk.
    qint64 received = 0;
    qint64 maxSize = 0;
    // Each flag below records why the reply ended or was aborted, so transferSucceeded can name
    // the real cause instead of the cancel error that abort leaves on the reply.
    bool finished = false;
    bool timedOut = false;
    bool tooSlow = false;
    bool tooLarge = false;
    bool writeFailed = false;
    bool cancelled = false;
    bool badScheme = false;
    // Stays 0 when no HTTP answer arrived.
    int httpStatus = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
};

// The current version comes from the build, the installer works on the folder of the running
// executable, and a restart runs that same executable with the same arguments minus the program
// name (mid(1)).
WebUpdate::WebUpdate(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)),
      m_userAgent(QStringLiteral("KSVSAVE/") + QString::fromLatin1(ProgramVersion)),
      m_publicKey(BuiltInUpdatePublicKey()), m_currentVersion(QString::fromLatin1(ProgramVersion)),
      m_installer(QCoreApplication::applicationDirPath()),
      m_restartProgram(QCoreApplication::applicationFilePath()),
      m_restartArguments(QCoreApplication::arguments().mid(1))
{
    // Credentials go only to the server they are meant for.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // Direct connection by default; the system proxy is not used, and only setProxy can add a
    // proxy.
    m_network->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Quitting is queued on a zero-delay timer, so DoUpdate returns to its caller before the event
    // loop ends.
    m_quit = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
}

WebUpdate::~WebUpdate()
{
    // The transfer is marked cancelled before the abort, so transferSucceeded treats it as a
    // cancel and reports nothing.
    if (m_current && m_current->reply) {
        m_current->cancelled = true;
        m_current->reply->abort();
    }
}

void WebUpdate::setProxy(const QString& host, int port, const QString& user, const QString& password)
{
    m_proxyHost = host;
    m_proxyPort = port;
    m_proxyUser = user;
    m_proxyPassword = password;
    // An empty host or a port outside 1 to 65535 gives a direct connection, but the given values
    // are kept all the same.
    if (host.isEmpty() || port < 1 || port > 65535)
        m_network->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        m_network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port), user, password));
}

void WebUpdate::setRestartCommand(const QString& program, const QStringList& arguments)
{
    m_restartProgram = program;
    m_restartArguments = arguments;
}

// One entry per described file, in description order, so entry i here is file i in DoUpdate.
QStringList WebUpdate::FilesToUpdate() const
{
    QStringList files;
    for (const UpdateFileEntry& f : m_description.files)
        files << f.installPath;
    return files;
}

QUrl WebUpdate::resolve(const QString& address) const
{
    // A relative address in the description is taken relative to the description's own URL; an
    // absolute one stays as it is.
    return m_url.resolved(QUrl(address));
}

void WebUpdate::report(UpdateStatus code, const QString& text)
{
    // The status is recorded even when there is no events object, so the last cause can still be
    // read afterwards.
    m_lastStatus = code;
    if (m_events)
        m_events->status(text, code);
}

void WebUpdate::Cancel()
{
    // Set even when nothing is downloading, so the next check between DoUpdate's steps stops the
    // update.
    m_cancelled = true;
    if (m_current && m_current->reply && !m_current->finished) {
        m_current->cancelled = true;
        m_current->reply->abort();
    }
}

std::shared_ptr<WebUpdate::Transfer> WebUpdate::startTransfer(const QUrl& url, QFile* file, qint64 maxSize,
                                                              std::function<void(qint64)> progress,
                                                              std::function<void()> done)
{
    // The Transfer is shared: the finished handler holds one reference and the caller another, so
    // it lives until both let go.
    auto t = std::make_shared<Transfer>();
    t->file = file;
    t->maxSize = maxSize;
    // Only the newest transfer is current; Cancel and the destructor abort only that one.
    m_current = t;
    const QString scheme = url.scheme().toLower();
    // A non-HTTP address is refused before any request, yet done is still called, queued through
    // the event loop like a finished reply.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        t->badScheme = true;
        t->finished = true;
        QTimer::singleShot(0, this, done);
        return t;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Basic authentication is sent with the first request, and only to the
    // update server itself.
    if ((!m_userName.isEmpty() || !m_password.isEmpty()) && url.scheme() == m_url.scheme() &&
        url.host() == m_url.host() && url.port() == m_url.port())
        request.setRawHeader("Authorization",
                             "Basic " + (m_userName + QLatin1Char(':') + m_password).toUtf8().toBase64());
    t->reply = m_network->get(request);
    QNetworkReply* reply = t->reply;
    // The per-reply lambdas capture this raw pointer; they are connected with the reply as
    // context, so they are dropped when the reply is deleted, and until then the finished
    // handler's copy of t keeps the Transfer alive.
    Transfer* raw = t.get();

    t->timer.setSingleShot(true);
    // Fires only after m_timeout milliseconds with no data, since readyRead and downloadProgress
    // restart it.
    t->timer.setInterval(m_timeout);
    QObject::connect(&t->timer, &QTimer::timeout, reply, [raw, reply] {
        raw->timedOut = true;
        reply->abort();
    });
    t->timer.start();

    // A server that sends a byte now and then never trips the receive
    // time-out; the whole transfer must also finish in the time the data
    // needs at the slowest rate accepted.
    const qint64 allowed = m_timeout + maxSize * 1000 / qMax<qint64>(1, m_minimumRate);
    t->deadline.setSingleShot(true);
    // Clamped to the int range, because QTimer takes an int interval.
    t->deadline.setInterval(int(qMin<qint64>(allowed, std::numeric_limits<int>::max())));
    QObject::connect(&t->deadline, &QTimer::timeout, reply, [raw, reply] {
        raw->tooSlow = true;
        reply->abort();
    });
    t->deadline.start();
    t->started.start();
    // A declared length shorter than the largest size accepted shortens the
    // allowance to what that length needs.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, raw, reply, maxSize] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Nothing changes when the length is missing, negative or not below the cap, or when the
        // deadline has already fired or been stopped.
        if (!known || length < 0 || length >= maxSize || !raw->deadline.isActive())
            return;
        const qint64 allowed = m_timeout + length * 1000 / qMax<qint64>(1, m_minimumRate);
        // The new interval is the shortened allowance minus the time already spent, bounded from 0
        // to INT_MAX; 0 fires at once when the transfer has already used up the allowance.
        raw->deadline.start(int(
            qBound(qint64(0), allowed - raw->started.elapsed(), qint64(std::numeric_limits<int>::max()))));
    });

    // Qt reads ahead without limit unless told otherwise; a bounded buffer
    // holds the server back while the data is written out, so a large file
    // never sits in memory.
    reply->setReadBufferSize(TransferBufferSize);

    QObject::connect(reply, &QNetworkReply::readyRead, reply, [raw, reply, progress] {
        // Any data restarts the receive time-out, even data that is then thrown away.
        raw->timer.start();
        // After an abort, later chunks are not read, counted or stored.
        if (raw->tooLarge || raw->writeFailed)
            return;
        const QByteArray chunk = reply->readAll();
        raw->received += chunk.size();
        // Exactly maxSize bytes is accepted and one byte more aborts; the chunk that crossed the
        // cap is neither hashed nor stored. For example, with a cap of 100 and 90 bytes received,
        // a 20-byte chunk makes 110 and aborts.
        if (raw->received > raw->maxSize) {
            raw->tooLarge = true;
            reply->abort();
            return;
        }
        raw->hash.addData(chunk);
        if (raw->file) {
            // A short write aborts at once instead of fetching the rest of a file that cannot be
            // stored.
            if (raw->file->write(chunk) != chunk.size()) {
                raw->writeFailed = true;
                reply->abort();
                return;
            }
        } else {
            raw->data += chunk;
        }
        if (progress)
            progress(raw->received);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [raw] { raw->timer.start(); });
    // Holding t, this handler runs once per reply: it stops both timers, stores the outcome in the
    // Transfer, frees the reply later and clears m_current only if no newer transfer has taken its
    // place.
    QObject::connect(reply, &QNetworkReply::finished, this, [this, t, reply, done] {
        t->timer.stop();
        t->deadline.stop();
        t->httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        t->error = reply->error();
        t->errorText = reply->errorString();
        t->finished = true;
        reply->deleteLater();
        if (m_current == t)
            m_current.reset();
        // done runs last, after every field it may read has been filled in.
        done();
    });
    return t;
}

std::shared_ptr<WebUpdate::Transfer> WebUpdate::fetch(const QUrl& url, QFile* file, qint64 maxSize,
                                                      std::function<void(qint64)> progress)
{
    // The QPointer lets the callback skip quit once this loop is gone.
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    auto t = startTransfer(url, file, maxSize, std::move(progress), [waiting] {
        if (waiting)
            waiting->quit();
    });
    // A refused address is already finished, so no wait happens; its queued callback later finds
    // the loop gone through the QPointer.
    if (!t->finished)
        loop.exec();
    if (!t->finished) {
        // The wait was ended from outside (the program is quitting): the
        // transfer is given up like a cancelled one.
        t->cancelled = true;
        m_cancelled = true;
        if (t->reply)
            t->reply->abort();
        t->finished = true;
    }
    return t;
}

bool WebUpdate::transferSucceeded(const Transfer& t, UpdateStatus tooLargeStatus)
{
    // A cancel by the user ends quietly with false; an abort by one of the timers still reports
    // its cause, even when cancelled was also set.
    if (t.cancelled && !t.timedOut && !t.tooSlow)
        return false;
    if (t.badScheme) {
        report(UpdateStatus::IncorrectSource, QStringLiteral("not an http or https address"));
        return false;
    }
    if (t.timedOut) {
        report(UpdateStatus::GeneralError,
               QStringLiteral("the update server did not answer within %1 seconds")
                   .arg(QString::number(m_timeout / 1000.0)));
        return false;
    }
    if (t.tooSlow) {
        report(UpdateStatus::GeneralError,
               QStringLiteral("the update server sent the data too slowly (less than %1 bytes a second)")
                   .arg(m_minimumRate));
        return false;
    }
    if (t.tooLarge) {
        report(tooLargeStatus, QStringLiteral("more data than announced"));
        return false;
    }
    if (t.writeFailed) {
        report(UpdateStatus::GeneralError,
               QStringLiteral("the download could not be written to the program folder"));
        return false;
    }
    // Authentication and not-found statuses are sorted out before the general check, which would
    // otherwise report them all as GeneralError.
    switch (t.httpStatus) {
    case 401:
    case 403:
    case 407:
        report(UpdateStatus::AccessError, t.errorText);
        return false;
    case 404:
    case 410:
        report(UpdateStatus::NotFound, t.errorText);
        return false;
    default:
        break;
    }
    // These error codes count as AccessError even when httpStatus matched none of the cases above.
    if (t.error == QNetworkReply::ProxyAuthenticationRequiredError ||
        t.error == QNetworkReply::AuthenticationRequiredError) {
        report(UpdateStatus::AccessError, t.errorText);
        return false;
    }
    // Anything else that is not a clean 2xx answer fails, with failureCause naming it; 204 or 299
    // passes.
    if (t.error != QNetworkReply::NoError || t.httpStatus < 200 || t.httpStatus > 299) {
        report(UpdateStatus::GeneralError, failureCause(t.error, t.httpStatus, t.errorText));
        return false;
    }
    return true;
}

bool WebUpdate::readDescription(const QByteArray& data)
{
    // Parsing and the signature check happen in ReadUpdateDescription; a bad signature and an
    // unsafe path are both reported as SignatureError.
    const DescriptionResult r = ReadUpdateDescription(data, m_publicKey);
    switch (r.error) {
    case DescriptionError::None:
        break;
    case DescriptionError::Malformed:
        report(UpdateStatus::IncorrectSource, r.detail);
        return false;
    case DescriptionError::BadSignature:
    case DescriptionError::UnsafePath:
        report(UpdateStatus::SignatureError, r.detail);
        return false;
    }
    // A correctly signed description may still be an old one served again:
    // an expired release, or one older than a release already seen.
    const UpdateDescription& d = r.description;
    if (!d.signedAt.isValid() || !d.expires.isValid()) {
        report(UpdateStatus::SignatureError,
               QStringLiteral("the update description carries no signing time"));
        return false;
    }
    if (d.expires <= QDateTime::currentDateTimeUtc()) {
        report(UpdateStatus::SignatureError, QStringLiteral("the update description expired on %1")
                                                 .arg(d.expires.toUTC().toString(Qt::ISODate)));
        return false;
    }
    // An equal signing time is accepted, so the same description fetched twice, by a check and
    // then by DoUpdate, is not refused.
    if (m_newestDescription.isValid() && d.signedAt < m_newestDescription) {
        report(UpdateStatus::SignatureError,
               QStringLiteral("the update description is older than one already received"));
        return false;
    }
    // Only a strictly newer time is kept and handed to m_newestHandler: with a newest of 10:00, a
    // description signed at 10:00 changes nothing, while one signed at 11:00 becomes the newest.
    if (!m_newestDescription.isValid() || d.signedAt > m_newestDescription) {
        m_newestDescription = d.signedAt;
        if (m_newestHandler)
            m_newestHandler(m_newestDescription);
    }
    // Replaced only after every check has passed, so a refused description leaves the previous one
    // in place.
    m_description = d;
    return true;
}

bool WebUpdate::StartCheck()
{
    // No check starts while another check or an update is running; false tells the caller that
    // nothing was started.
    if (m_busy)
        return false;
    m_busy = true;
    m_cancelled = false;
    m_available = false;
    m_lastStatus = UpdateStatus::None;
    // Cleared first, so a failed check leaves no stale file list for FilesToUpdate.
    m_description = {};
    // The callback reads the Transfer through holder, which is filled in when startTransfer
    // returns, before the callback can run from the event loop.
    auto holder = std::make_shared<std::shared_ptr<Transfer>>();
    *holder = startTransfer(m_url, nullptr, MaxDescriptionSize, {}, [this, holder] {
        const std::shared_ptr<Transfer> t = *holder;
        // Emptied at once, breaking the chain from the reply's finished handler through this
        // callback back to the Transfer.
        holder->reset();
        bool available = false;
        if (transferSucceeded(*t, UpdateStatus::IncorrectSource) && readDescription(t->data)) {
            bool ok = false;
            const int cmp = CompareVersions(m_description.version, m_currentVersion, &ok);
            // An update is offered only for a parsable version strictly newer than the current
            // one, with at least one file; an equal version gives false.
            available = ok && cmp > 0 && !m_description.files.isEmpty();
        }
        m_available = available;
        // m_busy is cleared before the signal, so a slot can start the next check or DoUpdate
        // right away.
        m_busy = false;
        Q_EMIT checkFinished(available);
    });
    return true;
}

bool WebUpdate::CheckNewVersion()
{
    // A running check is cancelled and waited for before the new one starts.
    if (m_busy)
        Cancel();
    if (m_busy) {
        // The cancelled check ends in the event loop; wait for it.
        QEventLoop wait;
        connect(this, &WebUpdate::checkFinished, &wait, &QEventLoop::quit);
        if (m_busy)
            wait.exec();
    }
    QEventLoop loop;
    bool answered = false;
    bool result = false;
    // Connected before StartCheck; answered covers a checkFinished that arrives before exec, and
    // the disconnect afterwards stops this lambda, which refers to these local variables, from
    // running later.
    auto c = connect(this, &WebUpdate::checkFinished, &loop, [&](bool available) {
        answered = true;
        result = available;
        loop.quit();
    });
    // When StartCheck refuses, result stays false and nothing is waited for.
    if (StartCheck() && !answered)
        loop.exec();
    disconnect(c);
    return result;
}

bool WebUpdate::fetchText(const UpdateTextEntry& entry, QString& text)
{
    // The announced size is the cap, so a longer text aborts during the transfer.
    const auto t = fetch(resolve(entry.address), nullptr, entry.size);
    if (!transferSucceeded(*t, UpdateStatus::SignatureError))
        return false;
    // A shorter text passes the cap but fails here; the text is decoded as UTF-8 only after its
    // size and SHA-256 match.
    if (t->received != entry.size || t->hash.result() != entry.sha256) {
        report(UpdateStatus::SignatureError, QStringLiteral("text differs from the description"));
        return false;
    }
    text = QString::fromUtf8(t->data);
    return true;
}

bool WebUpdate::DoUpdate()
{
    if (m_busy)
        return false;
    m_busy = true;
    m_cancelled = false;
    m_installedForAllUsers = false;
    m_lastStatus = UpdateStatus::None;
    // Clears m_busy on every return below, the early ones included.
    struct Idle
    {
        bool& busy;
        ~Idle() { busy = false; }
    } idle{m_busy};

    // The description is fetched again: the one of the last check may be
    // out of date.
    {
        const auto t = fetch(m_url, nullptr, MaxDescriptionSize);
        if (!transferSucceeded(*t, UpdateStatus::IncorrectSource) || !readDescription(t->data))
            return false;
        bool ok = false;
        // The same rule as in StartCheck: parsable, strictly newer and with files; otherwise no
        // update runs and m_available becomes false.
        if (CompareVersions(m_description.version, m_currentVersion, &ok) <= 0 || !ok ||
            m_description.files.isEmpty()) {
            m_available = false;
            return false;
        }
        m_available = true;
    }

    QString text;
    if (m_description.whatsNew.present) {
        if (!fetchText(m_description.whatsNew, text))
            return false;
        // m_cancelled is checked both before and after the page, so a Cancel that arrives while
        // the page is being answered also stops the update.
        if (m_cancelled || (m_events && m_events->whatsNew(text) != StepAnswer::Next) || m_cancelled)
            return false;
    }
    if (m_description.license.present) {
        if (!fetchText(m_description.license, text))
            return false;
        if (m_cancelled || (m_events && m_events->license(text) != StepAnswer::Next) || m_cancelled)
            return false;
    }

    // fileList may change names in place; an entry emptied there is left out.
    QStringList names = FilesToUpdate();
    if (m_events)
        m_events->fileList(names);
    if (m_cancelled)
        return false;
    QList<int> chosen;
    // Indexes follow the description: names ["a", "", "c"] choose files 0 and 2, and files past
    // the end of names are not chosen.
    for (int i = 0; i < m_description.files.size(); ++i)
        if (i < names.size() && !names[i].isEmpty())
            chosen << i;
    if (chosen.isEmpty())
        return false;
    for (int i : chosen) {
        // Every target is checked before anything is downloaded; a single unsafe path stops the
        // whole update.
        const QString problem = m_installer.unsafeTarget(m_description.files[i].installPath);
        if (!problem.isEmpty()) {
            report(UpdateStatus::SignatureError, problem);
            return false;
        }
    }
    // A program installed for all users cannot be updated by this user:
    // that is said plainly, before anything is downloaded or written.
    QStringList targets;
    for (int i : chosen)
        targets << m_description.files[i].installPath;
    if (!m_installer.unwritableFolder(targets).isEmpty()) {
        // No status is reported here; m_installedForAllUsers carries the reason instead.
        m_installedForAllUsers = true;
        return false;
    }
    if (!download(chosen))
        return false;

    // Without an events object, the restart counts as allowed.
    const bool allowed = m_events ? m_events->restart() : true;
    if (!allowed || m_cancelled) {
        m_installer.removeStaging();
        return false;
    }
    QList<UpdateInstaller::Item> items;
    for (int i : chosen)
        items << UpdateInstaller::Item{m_installer.stagedFile(i), m_description.files[i].installPath};
    const bool installed = m_installer.install(items);
    // The staging folder is removed whether or not the install succeeded.
    m_installer.removeStaging();
    if (!installed) {
        report(UpdateStatus::FileReplaceError, QStringLiteral("the files could not be replaced"));
        return false;
    }
    // This program closes first (its windows may still ask about an unsaved
    // project); the new one is started only when it really ends, so that the
    // two never run side by side.
    if (m_close && !m_close())
        return true;
    // The program is started again with the command set up in the constructor or by
    // setRestartCommand, and only after that is the quit requested.
    if (!services().startProgram(m_restartProgram, m_restartArguments)) {
        report(UpdateStatus::SpawnError, QStringLiteral("cannot start %1").arg(m_restartProgram));
        return false;
    }
    if (m_quit)
        m_quit();
    return true;
}

bool WebUpdate::download(const QList<int>& chosen)
{
    // Every file is checked against the description as it arrives.
    if (!m_installer.prepareStaging()) {
        report(UpdateStatus::GeneralError,
               QStringLiteral("the update files cannot be written to the program folder"));
        return false;
    }
    for (int i : chosen) {
        const UpdateFileEntry& entry = m_description.files[i];
        // The staged file is named after the description index, the same name install reads later.
        QFile staged(m_installer.stagedFile(i));
        if (!staged.open(QIODevice::WriteOnly)) {
            m_installer.removeStaging();
            report(UpdateStatus::GeneralError,
                   QStringLiteral("the update files cannot be written to the program folder"));
            return false;
        }
        if (m_events)
            m_events->fileProgress(entry.installPath, entry.size, 0);
        const auto t = fetch(resolve(entry.address), &staged, entry.size, [this, &entry](qint64 position) {
            if (m_events)
                m_events->fileProgress(entry.installPath, entry.size, position);
        });
        // Flushed before closing so a failed write to disk is caught; the transfer's own outcome
        // is checked first, so a network cause is reported ahead of a disk one.
        const bool flushed = staged.flush();
        staged.close();
        if (!transferSucceeded(*t, UpdateStatus::SignatureError)) {
            m_installer.removeStaging();
            return false;
        }
        if (!flushed) {
            m_installer.removeStaging();
            report(UpdateStatus::GeneralError,
                   QStringLiteral("the update files cannot be written to the program folder"));
            return false;
        }
        // A download shorter than described passes the size cap but fails here, as does any change
        // in content.
        if (t->received != entry.size || t->hash.result() != entry.sha256) {
            m_installer.removeStaging();
            report(UpdateStatus::SignatureError,
                   QStringLiteral("\"%1\" differs from the description").arg(entry.installPath));
            return false;
        }
        // A cancel during this file is seen only after its checks have passed, and it removes
        // every staged file.
        if (m_cancelled) {
            m_installer.removeStaging();
            return false;
        }
    }
    return true;
}
