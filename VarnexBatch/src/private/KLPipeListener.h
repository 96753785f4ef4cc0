#pragma once
// The server's listening socket, kept listening. When accepting a connection
// fails (no descriptor left for it, say), Qt's local server closes its socket
// and removes it, and no client could connect again: this one, which looks
// every WatchInterval whether its socket is still there, logs the failure
// once and listens again on the socket path of the same pipe name, in the
// private folder as before, then and at every later look while that fails
// too. Once a connection is accepted again, it logs that too. A file that
// another has put at the socket path is never removed: the listener waits
// until it has gone.

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtNetwork/QLocalServer>

#include <sys/stat.h>

class QTimer;

class KLPipeListener : public QLocalServer
{
    Q_OBJECT

public:
    explicit KLPipeListener(QObject* parent);

    // In milliseconds.
    static constexpr int WatchInterval = 1000;
    // Called once listening: tells so on the standard output
    // (KLBatchMessage::ServerListening), and from now on listens again on
    // the socket of pipeName whenever the socket listened on has gone.
    void KeepListening(const QString& pipeName);
    // Stops listening for good: the socket goes and is not listened on again.
    void StopListening();

protected:
    void incomingConnection(quintptr socketDescriptor) override;

private:
    // The device and inode of the socket listened on; none without it.
    QPair<dev_t, ino_t> SocketFile() const;
    void Watch();

    QTimer* m_watch;
    QString m_pipeName;
    QPair<dev_t, ino_t> m_socketFile;
    // Set from a failure until a connection is accepted again.
    bool m_failed = false;
    // Set while another's file holds the socket path.
    bool m_othersSocket = false;
};
