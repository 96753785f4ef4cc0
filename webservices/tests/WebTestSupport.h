#pragma once
// Shared fixtures of the web service tests: a scriptable HTTP stub on
// 127.0.0.1 that also serves as a proxy, a capture of log lines, a fake source
// of network configurations and a scope that creates and releases the manager.

#include "VNNetworkManager.h"
#include "VNNetworkSeams.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <atomic>
#include <memory>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace WebTest
{
struct StubAnswer
{
    enum Mode
    {
        Complete,  // status line, headers and the whole body
        Cut,       // the connection is closed before any answer
        Silent,    // nothing is ever sent
        Partial    // headers announce more than the first chunk; the rest comes on PushMore
    };
    int status = 200;
    QByteArray body;
    Mode mode = Complete;
};

class HttpStub : public QTcpServer
{
public:
    HttpStub()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = nextPendingConnection())
                Accept(socket);
        });
    }

    void SetAnswer(const QString& path, const StubAnswer& answer) { m_answers.insert(path, answer); }
    QString Url(const QString& pathAndQuery) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(pathAndQuery);
    }
    // The request lines and headers received, in order.
    QList<QByteArray> Requests() const { return m_requests; }
    // The request targets (the path and query, or the whole address when asked as a proxy).
    QStringList Targets() const { return m_targets; }
    // Sends more body bytes on every partially answered connection.
    void PushMore(const QByteArray& bytes)
    {
        for (QTcpSocket* socket : qAsConst(m_partial))
            socket->write(bytes);
    }
    QList<QTcpSocket*> PartialSockets() const { return m_partial; }

private:
    void Accept(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket]() { m_partial.removeAll(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer]() {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            buffer->clear();
            Answer(socket, head);
        });
    }

    void Answer(QTcpSocket* socket, const QByteArray& head)
    {
        m_requests.append(head);
        const QByteArray target = head.split('\n').value(0).split(' ').value(1);
        m_targets.append(QString::fromLatin1(target));
        const QString path = QUrl(QString::fromLatin1(target)).path();
        const StubAnswer answer = m_answers.value(path, StubAnswer{404, "missing", StubAnswer::Complete});
        switch (answer.mode)
        {
        case StubAnswer::Cut:
            socket->disconnectFromHost();
            return;
        case StubAnswer::Silent:
            return;
        case StubAnswer::Partial:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n" + answer.body);
            m_partial.append(socket);
            return;
        case StubAnswer::Complete:
            break;
        }
        socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(answer.status) + " X\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
        socket->disconnectFromHost();
    }

    QHash<QString, StubAnswer> m_answers;
    QList<QByteArray> m_requests;
    QStringList m_targets;
    QList<QTcpSocket*> m_partial;
};

// Collects the debug lines of every thread while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        Lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    static QStringList Taken()
    {
        QMutexLocker locker(&Mutex());
        return Lines();
    }
    static int Count(const QString& text)
    {
        int count = 0;
        for (const QString& line : Taken())
            count += line.contains(text) ? 1 : 0;
        return count;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        QMutexLocker locker(&Mutex());
        Lines().append(text);
    }
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

    QtMessageHandler m_previous;
};

// What the fake configuration source reports; read on the network thread.
struct FakeNetwork
{
    std::atomic<bool> online{true};
    std::atomic<int> configurations{1};
};

class FakeConfigurationSource : public VNNetworkConfigurationSource
{
public:
    FakeConfigurationSource(QObject* parent, std::shared_ptr<FakeNetwork> network)
        : VNNetworkConfigurationSource(parent)
        , m_network(std::move(network))
    {
    }
    bool IsOnline() const override { return m_network->online; }
    QList<QNetworkConfiguration> DiscoveredConfigurations() const override
    {
        QList<QNetworkConfiguration> list;
        for (int i = 0; i < m_network->configurations; ++i)
            list.append(QNetworkConfiguration());
        return list;
    }

private:
    std::shared_ptr<FakeNetwork> m_network;
};

// Creates the manager with the fake network and the stub as probe target, and
// releases it (and resets the seams) at the end of the scope.
class ManagerScope
{
public:
    ManagerScope(HttpStub& stub, const QList<QNetworkProxy>& proxies = {QNetworkProxy(QNetworkProxy::NoProxy)},
                 bool online = true, const QString& baseUrl = QString())
        : network(std::make_shared<FakeNetwork>())
    {
        network->online = online;
        stub.SetAnswer(QStringLiteral("/"), StubAnswer{200, "site", StubAnswer::Complete});
        auto shared = network;
        auto* self = this;
        VNNetworkSeams::SetConfigurationSourceFactory([shared, self](QObject* parent) {
            self->source = new FakeConfigurationSource(parent, shared);
            return self->source;
        });
        VNNetworkSeams::SetProxyQuery([proxies](const QNetworkProxyQuery&) { return proxies; });
        VNNetworkSeams::SetProbeTarget(QUrl(stub.Url(QStringLiteral("/"))));
        VNNetworkManager::CreateManager(baseUrl.isEmpty() ? stub.Url(QStringLiteral("/api/v1")) : baseUrl);
    }
    ~ManagerScope()
    {
        VNNetworkManager::ReleaseManager();
        VNNetworkSeams::Reset();
    }

    std::shared_ptr<FakeNetwork> network;
    FakeConfigurationSource* source = nullptr;
};
} // namespace WebTest

QT_WARNING_POP
