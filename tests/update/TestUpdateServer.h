#pragma once

#include "update/UpdateDescription.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <memory>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the update tests. It serves fixed
// answers by path, checks basic authentication, and can misbehave on
// purpose: answer with an error status, never answer, or close the
// connection in the middle of the body. It runs in the test's thread and
// serves while the client waits in its event loops.
class TestUpdateServer : public QObject
{
    Q_OBJECT
public:
    enum class Behaviour
    {
        Answer,       // status line, headers and the whole body
        Stall,        // read the request and never answer
        CloseMidBody, // announce the whole body, send half of it, close
        Drip,         // announce the whole body, send one byte every dripMs
    };
    struct Route
    {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Answer;
        QString file; // when set, the body is this file, streamed as the client takes it
        int dripMs = 1000;
    };

    explicit TestUpdateServer(QObject* parent = nullptr);
    ~TestUpdateServer() override;

    bool start();
    // The same over TLS, with the certificate and key of the given files.
    bool startTls(const QString& certificateFile, const QString& keyFile);
    QUrl url(const QString& path) const;
    quint16 port() const { return m_server->serverPort(); }

    // Requests without these credentials get 401 (when a user name is set).
    void setCredentials(const QString& user, const QString& password);

    void setRoute(const QString& path, const Route& route) { m_routes[path] = route; }
    void serve(const QString& path, const QByteArray& body)
    {
        Route r;
        r.body = body;
        m_routes[path] = r;
    }
    // Serves a file from disk without reading it into memory.
    void serveFile(const QString& path, const QString& file)
    {
        Route r;
        r.file = file;
        m_routes[path] = r;
    }
    void setBehaviour(const QString& path, Behaviour behaviour) { m_routes[path].behaviour = behaviour; }
    void setStatus(const QString& path, int status) { m_routes[path].status = status; }
    Route route(const QString& path) const { return m_routes.value(path); }

    // Paths asked for, in order (also those refused).
    const QStringList& requests() const { return m_requests; }
    // Authorization headers received, in order.
    const QList<QByteArray>& authorizations() const { return m_authorizations; }
    int connections() const { return m_connections; }
    void clearLog();

    // The path of the description in every test.
    static QString descriptionPath() { return QStringLiteral("/update/NORVANE/KESTROVA/KESTROVA.INF"); }

    // Publishes an update below the description's folder: the texts as
    // whatsnew.txt and license.txt, each file under files/<install path>,
    // and the description signed with `secretKey`.
    void publish(const QString& version, const QMap<QString, QByteArray>& files, const QByteArray& secretKey,
                 const QString& whatsNew = QString(), const QString& license = QString());
    // The description that publish made, before signing.
    const UpdateDescription& published() const { return m_published; }
    static QString filePath(const QString& installPath);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void streamFile(QTcpSocket* socket, const QString& file);
    void drip(QTcpSocket* socket, const QByteArray& body, int intervalMs);

    bool listen();

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QHash<QString, Route> m_routes;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QByteArray m_expectedAuthorization;
    QStringList m_requests;
    QList<QByteArray> m_authorizations;
    UpdateDescription m_published;
    int m_connections = 0;
};

// The bytes of a file, or "<missing>" when it cannot be read.
QByteArray readFile(const QString& path);

// Writes a file, making its folder first; fails the running test when the
// file cannot be written.
void writeFile(const QString& path, const QByteArray& data);
