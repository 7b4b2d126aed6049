/*
 * Serves HTTP from a QTcpServer, or a QSslServer for TLS, on a localhost port the system picks.
 * Each socket's bytes build up in m_buffers until a blank line ends the request head. The path and
 * Authorization header are then logged, and the route decides the reply: 401 on wrong credentials,
 * 404 for an unknown path, a streamed file, or one of the behaviours. publish turns an update into
 * routes plus a signed description. start or startTls must be called before url, port or any
 * request.
 */
#include "TestUpdateServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

TestUpdateServer::TestUpdateServer(QObject* parent) : QObject(parent) {}

TestUpdateServer::~TestUpdateServer()
{
    // The open connections go with the listening socket; they must not call
    // back into a half-destroyed server.
    if (!m_server)
        return;
    // Disconnecting from this drops the readyRead and disconnected lambdas, whose context is the
    // server, so they no longer run.
    for (QTcpSocket* socket : m_server->findChildren<QTcpSocket*>())
        socket->disconnect(this);
    m_server->close();
}

bool TestUpdateServer::listen()
{
    // Connected before listening so that no connection is missed; pendingConnectionAvailable works
    // for both server types, and QSslServer emits it only after the handshake.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &TestUpdateServer::onNewConnection);
    // Port 0 lets the system choose a free port; url and port read it back from the server.
    return m_server->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

bool TestUpdateServer::start()
{
    m_server = std::make_unique<QTcpServer>();
    return listen();
}

bool TestUpdateServer::startTls(const QString& certificateFile, const QString& keyFile)
{
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!QSslSocket::supportsSsl() || !certificate.open(QIODevice::ReadOnly) ||
        !key.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
    // The key file must hold an elliptic-curve key in PEM form.
    config.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
    // Clients are not asked for certificates.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(config);
    m_server = std::move(server);
    m_tls = true;
    return listen();
}

QUrl TestUpdateServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server->serverPort())
                    .arg(path));
}

void TestUpdateServer::setCredentials(const QString& user, const QString& password)
{
    // An empty user turns checking off. For example, "ann" and "pw" give "Basic YW5uOnB3".
    m_expectedAuthorization =
        user.isEmpty() ? QByteArray() : "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

void TestUpdateServer::clearLog()
{
    m_requests.clear();
    m_authorizations.clear();
    m_connections = 0;
}

QString TestUpdateServer::filePath(const QString& installPath)
{
    return QStringLiteral("/update/NORVANE/KESTROVA/files/") + installPath;
}

void TestUpdateServer::publish(const QString& version, const QMap<QString, QByteArray>& files,
                               const QByteArray& secretKey, const QString& whatsNew, const QString& license)
{
    UpdateDescription d;
    d.version = version;
    auto text = [this](const QString& name, const QString& content, UpdateTextEntry& entry) {
        // A null text publishes nothing and leaves the entry absent; an empty but non-null text
        // publishes an empty file.
        if (content.isNull())
            return;
        const QByteArray data = content.toUtf8();
        entry.present = true;
        entry.address = name;
        entry.size = data.size();
        entry.sha256 = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
        serve(QStringLiteral("/update/NORVANE/KESTROVA/") + name, data);
    };
    text(QStringLiteral("whatsnew.txt"), whatsNew, d.whatsNew);
    text(QStringLiteral("license.txt"), license, d.license);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        UpdateFileEntry e;
        // The address is relative to the description's folder and matches filePath: key "bin/a" is
        // served at that folder's files/bin/a.
        e.address = QStringLiteral("files/") + it.key();
        e.installPath = it.key();
        e.size = it.value().size();
        e.sha256 = QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256);
        d.files << e;
        serve(filePath(it.key()), it.value());
    }
    m_published = d;
    // The description is signed with secretKey only here; m_published keeps the unsigned one.
    serve(descriptionPath(), WriteUpdateDescription(d, secretKey));
}

void TestUpdateServer::onNewConnection()
{
    // One signal may cover several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // The socket is deleted later because it is the one emitting the signal.
            socket->deleteLater();
        });
    }
}

void TestUpdateServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // An incomplete head waits for the next readyRead; a request body is never parsed.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray head = buffer.left(end);
    // The +4 also removes the blank line that ends the head.
    buffer.remove(0, end + 4);
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // The path is percent-decoded: "GET /a%20b HTTP/1.1" gives "/a b". A query string stays part
    // of the path and so must be part of the route.
    const QString path = QUrl::fromPercentEncoding(requestLine.value(1));
    QByteArray authorization;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // The header name is compared case-insensitively, and a later Authorization line wins.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "authorization")
            authorization = line.mid(colon + 1).trimmed();
    }
    // Logged before any check, so refused requests appear too.
    m_requests << path;
    m_authorizations << authorization;

    auto send = [socket](int status, const char* reason, const QByteArray& body, const QByteArray& extra,
                         qsizetype sendBytes) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        out += "Content-Type: application/octet-stream\r\nConnection: close\r\n" + extra + "\r\n";
        out += body.left(sendBytes);
        socket->write(out);
        socket->disconnectFromHost();
    };

    if (!m_expectedAuthorization.isEmpty() && authorization != m_expectedAuthorization) {
        // The 9 is the length of "no access", as it is of "not found" below.
        send(401, "Unauthorized", "no access", "WWW-Authenticate: Basic realm=\"update\"\r\n", 9);
        return;
    }
    if (!m_routes.contains(path)) {
        send(404, "Not Found", "not found", {}, 9);
        return;
    }
    const Route r = m_routes.value(path);
    // A file route ignores status and behaviour and always answers 200.
    if (!r.file.isEmpty()) {
        streamFile(socket, r.file);
        return;
    }
    switch (r.behaviour) {
    case Behaviour::Stall:
        // The socket stays open with no answer until the client gives up.
        return;
    case Behaviour::CloseMidBody:
        // For a 10-byte body: Content-Length 10, 5 bytes sent, then close.
        send(r.status, "OK", r.body, {}, r.body.size() / 2);
        return;
    case Behaviour::Answer:
        send(r.status, r.status == 200 ? "OK" : "Error", r.body, {}, r.body.size());
        return;
    case Behaviour::Drip:
        drip(socket, r.body, r.dripMs);
        return;
    }
}

void TestUpdateServer::streamFile(QTcpSocket* socket, const QString& path)
{
    // Shared so that the file lives as long as the lambda connected to the socket.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        // An unreadable file closes the connection without any status line.
        socket->disconnectFromHost();
        return;
    }
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(file->size()) +
                  "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
    // Only a little is queued at a time: the next piece is read when the
    // socket has sent the last one, so the server holds no more than that.
    auto more = [socket, file] {
        // Tops the socket up to 256 KiB waiting in 64 KiB reads. disconnectFromHost waits until
        // the written data has gone out.
        while (socket->bytesToWrite() < 256 * 1024) {
            const QByteArray piece = file->read(64 * 1024);
            if (piece.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            socket->write(piece);
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

void TestUpdateServer::drip(QTcpSocket* socket, const QByteArray& body, int intervalMs)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
    // Parented to the socket, so the timer goes when the socket is deleted.
    auto* timer = new QTimer(socket);
    // A shared counter, because the lambda's copied captures cannot be changed.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        // Body "abc" at 1000 ms sends one byte per tick and closes on the fourth tick, about 4 s
        // in.
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(intervalMs);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A readable marker, so comparisons against expected content fail visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY returns only from this helper; the caller goes on after the failure is recorded.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
