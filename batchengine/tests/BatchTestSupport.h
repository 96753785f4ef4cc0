#pragma once
// Shared helpers of the batch engine tests: a raw end of a pipe that reads and
// writes frames byte by byte, as the other side of a KLPipeSession.

#include "KLPipeSession.h"

#include <QtCore/QDataStream>
#include <QtCore/QElapsedTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

namespace BatchTest
{
// The payload of a frame: name and data through a default QDataStream.
inline QByteArray Payload(const QString& name, const QByteArray& data)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << name << data;
    return payload;
}

inline QByteArray LengthBytes(qint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<qint32>(length, bytes.data());
    return bytes;
}

inline QByteArray Frame(const QString& name, const QByteArray& data)
{
    const QByteArray payload = Payload(name, data);
    return LengthBytes(payload.size()) + payload;
}

// Reads exactly count bytes within the time limit.
inline QByteArray ReadExactly(QLocalSocket* socket, int count, int msecs = 5000)
{
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    while (bytes.size() < count && timer.elapsed() < msecs)
    {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(int(msecs - timer.elapsed())))
            break;
        bytes += socket->read(count - bytes.size());
    }
    return bytes;
}

// Reads one frame: false when none comes within the time limit.
inline bool ReadFrame(QLocalSocket* socket, QString& name, QByteArray& data, int msecs = 5000)
{
    const QByteArray length = ReadExactly(socket, 4, msecs);
    if (length.size() != 4)
        return false;
    const QByteArray payload = ReadExactly(socket, qFromBigEndian<qint32>(length.constData()), msecs);
    QDataStream stream(payload);
    stream >> name >> data;
    return stream.status() == QDataStream::Ok;
}

inline void WriteAll(QLocalSocket* socket, const QByteArray& bytes)
{
    socket->write(bytes);
    socket->flush();
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000))
    {
    }
}

// The element tree with attributes sorted, one element per line.
inline QString ParsedTree(const QString& text)
{
    QDomDocument document;
    if (!document.setContent(text))
        return QStringLiteral("<not XML>");
    QString out = QStringLiteral("doctype=") + document.doctype().name() + QLatin1Char('\n');
    QList<QPair<QDomElement, int>> stack = {qMakePair(document.documentElement(), 0)};
    while (!stack.isEmpty())
    {
        const QPair<QDomElement, int> current = stack.takeLast();
        QStringList attributes;
        const QDomNamedNodeMap map = current.first.attributes();
        for (int i = 0; i < map.count(); ++i)
            attributes << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
        attributes.sort();
        out += QString(current.second, QLatin1Char(' ')) + current.first.tagName() + QLatin1Char(' ')
               + attributes.join(QLatin1Char(' ')) + QLatin1Char('\n');
        QList<QPair<QDomElement, int>> children;
        for (QDomElement child = current.first.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            children.prepend(qMakePair(child, current.second + 1));
        stack += children;
    }
    return out;
}

// A listener on the socket of a logical pipe name.
class RawServer
{
public:
    explicit RawServer(const QString& pipeName)
        : m_path(KLPipeSession::SocketPath(pipeName))
    {
    }

    bool Listen()
    {
        QLocalServer::removeServer(m_path);
        return m_server.listen(m_path);
    }

    void Close() { m_server.close(); }

    QLocalSocket* Accept(int msecs = 5000)
    {
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(msecs))
            return nullptr;
        return m_server.nextPendingConnection();
    }

    QString Path() const { return m_path; }

private:
    QString m_path;
    QLocalServer m_server;
};
} // namespace BatchTest
