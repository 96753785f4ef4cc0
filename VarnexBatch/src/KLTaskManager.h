#pragma once
// The server's dispatcher: listens on the batch pipe, keeps one pipe session
// per connection and one batch session per session id, hands every message
// to its session and sends what the sessions report back to the connection
// that started them. A session lives until its client ends it or goes.

#include "KLBatchMessage.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QLocalServer;
class QLockFile;
class KLPipeSession;
class KLServerBatchSession;

class KLTaskManager : public QObject
{
    Q_OBJECT

public:
    KLTaskManager(const QString& pipeName, QObject* parent);
    // Cancels every session and waits for the pool's work before the
    // connections, the server and the sessions go.
    ~KLTaskManager() override;

    // True when the pipe name is one the server may listen on: its last part
    // (after the last backslash) is neither empty, "." nor "..", and holds no
    // "/".
    static bool IsValidPipeName(const QString& pipeName);
    bool IsListening() const;

private slots:
    void OnNewConnection();
    void OnSessionDown();
    void OnSessionMessage(QString message, QByteArray data);
    void OnSessionRespond(KLBatchMessage::Message msg, QByteArray data);
    void OnSessionProgress(int done);
    void OnSessionFileInProgress(QString inputFileName, QString inputUID);
    void OnSessionProgress(QString inputFileName, QString outputFileName);
    void OnSessionLog(QString message);
    void OnSessionError(QString inputFile, QString outputFile, int action, int errorCode);
    void OnSessionProgressRange(int minimum, int maximum);

private:
    // The reporting session with its id written into bytes; null when the
    // sender is no session or has no id.
    KLServerBatchSession* ReportingSession(QObject* sender, QByteArray& bytes) const;
    template <class... Fields>
    void SendFor(QObject* sender, KLBatchMessage::Message message, const Fields&... fields);
    void Send(KLServerBatchSession* session, KLBatchMessage::Message message, const QByteArray& bytes);
    // Takes the session out of the maps and lets it go once its work has
    // stopped; what it reports until then goes nowhere.
    void ReleaseSession(KLServerBatchSession* session);

    QList<KLPipeSession*> m_connections;
    QLocalServer* m_server;
    QMap<QString, KLServerBatchSession*> m_sessions;
    QMap<KLServerBatchSession*, QString> m_ids;
    QMap<KLServerBatchSession*, KLPipeSession*> m_sessionConnections;
    // Held while the socket is listened on, so that a later run tells a live
    // server's socket from one that a killed run left behind.
    std::unique_ptr<QLockFile> m_socketLock;
};
