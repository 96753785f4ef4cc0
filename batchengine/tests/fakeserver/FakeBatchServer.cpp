// A stand-in for the batch server program in the batch engine's tests. It
// listens on the pipe named by its one argument and answers the batch messages
// with a fixed script. Environment:
//   VARNEX_FAKE_SERVER_LOG   file that receives one line per message received
//   VARNEX_FAKE_SERVER_MODE  "idle": start, listen on nothing and end when the
//                            file VARNEX_FAKE_SERVER_STOP appears;
//                            "relay": once the pipe named by
//                            VARNEX_FAKE_SERVER_RELAY listens, connect to it,
//                            listen, and pass the bytes of the first connection
//                            to it and back unchanged; end when either goes
// A batch whose output folder is "crash" makes it abort, "exit" makes it end
// with code 3.
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchMessage.h"
#include "KLBatchOutputSettings.h"
#include "KLPipeSession.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <cstdlib>

namespace
{
// Opens, appends and closes for each line, so the line has left the process before the next step
// runs, even if that step is std::abort or std::_Exit. Without the variable nothing is logged.
void Note(const QString& line)
{
    const QString path = qEnvironmentVariable("VARNEX_FAKE_SERVER_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

// The fold writes the fields in the order given, with nothing between them to tell their types.
// The argument types therefore fix the layout, which is why callers cast numbers to qint32.
template <class... Fields>
void Reply(KLPipeSession* pipe, KLBatchMessage::Message message, const Fields&... fields)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    (stream << ... << fields);
    pipe->Send(KLBatchMessage::Name(message), data);
}

// One object serves every connection, so m_sessions is shared: an id started on one pipe counts as
// already created on another.
class FakeServer : public QObject
{
public:
    void Handle(KLPipeSession* pipe, const QString& name, const QByteArray& data)
    {
        const KLBatchMessage::Message message = KLBatchMessage::FromName(name);
        QDataStream stream(data);
        QString id;
        // CloseServer carries no id. Every other message is taken to begin with one, and the
        // stream then stands just after it.
        if (message != KLBatchMessage::CloseServer)
            stream >> id;
        // Logged before the switch, so a message whose handling ends the process is still in the
        // log.
        Note(QStringLiteral("%1 %2").arg(name, id));
        switch (message)
        {
        case KLBatchMessage::StartSession:
            // The lookup comes before the insert below. For id "a" the first start answers "Start
            // session: a" and the second "Session already created: a".
            Reply(pipe, KLBatchMessage::SessionLog, id,
                  m_sessions.contains(id) ? QStringLiteral("Session already created: %1").arg(id)
                                          : QStringLiteral("Start session: %1").arg(id));
            m_sessions.insert(id);
            break;
        case KLBatchMessage::PauseSession:
            Reply(pipe, KLBatchMessage::SessionPaused, id);
            break;
        case KLBatchMessage::ResumeSession:
            Reply(pipe, KLBatchMessage::SessionResumed, id);
            break;
        case KLBatchMessage::CancelSession:
            Reply(pipe, KLBatchMessage::SessionCancelled, id);
            break;
        case KLBatchMessage::ProcessSession:
            Process(pipe, id, stream);
            break;
        case KLBatchMessage::InputQuestion:
        case KLBatchMessage::OutputQuestion:
        case KLBatchMessage::ProcessingQuestion:
        case KLBatchMessage::NamingQuestion:
        case KLBatchMessage::WriteToFormatQuestion:
        {
            // The answer is read as policy, then remember, and goes back as text: policy 2 with
            // remember set to an InputQuestion ends in "2 1". Any answer finishes the session.
            qint32 policy = 0;
            bool remember = false;
            stream >> policy >> remember;
            Reply(pipe, KLBatchMessage::SessionLog, id,
                  QStringLiteral("Answer %1 %2 %3").arg(name).arg(policy).arg(remember ? 1 : 0));
            Reply(pipe, KLBatchMessage::SessionFinished, id);
            break;
        }
        case KLBatchMessage::CloseServer:
            Note(QStringLiteral("Close batch message."));
            QCoreApplication::quit();
            break;
        default:
            break;
        }
    }

private:
    // Plays the whole script for one batch in a single call. It reads on from where Handle left
    // the stream: the batch text, then five policies.
    void Process(KLPipeSession* pipe, const QString& id, QDataStream& stream)
    {
        QString text;
        qint32 policies[5] = {};
        stream >> text;
        for (qint32& policy : policies)
            stream >> policy;
        KLBatchDocument document(nullptr);
        // A text the document refuses gets one error with empty input and output names, and the
        // script stops there, without a question or a finish.
        if (!document.Deserialize(text))
        {
            Reply(pipe, KLBatchMessage::SessionError, id, QString(), QString(), qint32(0),
                  qint32(KLBatchMessage::EmptyBatchDocument));
            return;
        }
        const QString cue = document.GetOutputSettings()->GetPath();
        // Neither ending returns to the event loop or runs destructors, so the client sees the
        // process go in the middle of a session. The output folder serves only as the cue here and
        // nothing is written to it.
        if (cue == QLatin1String("crash"))
            std::abort();
        if (cue == QLatin1String("exit"))
            std::_Exit(3);
        KLBatchInputModel* inputs = document.GetInputModel();
        // Only the first top-level row is used, be it a file or a folder. An empty batch gives an
        // empty name, and the script runs all the same.
        const QString input = inputs->rowCount() > 0 ? inputs->index(0, 0).data(KLBatchInputModel::PathRole).toString()
                                                     : QString();
        const QString output = cue + QStringLiteral("/out.png");
        Reply(pipe, KLBatchMessage::SessionProgressRange, id, qint32(0), qint32(inputs->GetFileNodesCount()));
        // The batch goes back as this process read it, so a test can compare it with what it sent.
        Reply(pipe, KLBatchMessage::SessionLog, id, document.Serialize());
        Reply(pipe, KLBatchMessage::SessionLog, id,
              QStringLiteral("Policies %1 %2 %3 %4 %5")
                  .arg(policies[0]).arg(policies[1]).arg(policies[2]).arg(policies[3]).arg(policies[4]));
        Reply(pipe, KLBatchMessage::SessionFileInProgress, id, input, QStringLiteral("input-1"));
        Reply(pipe, KLBatchMessage::SessionProgress, id, qint32(1));
        Reply(pipe, KLBatchMessage::SessionFileProcessed, id, input, output);
        Reply(pipe, KLBatchMessage::SessionError, id, input, output, qint32(7), qint32(KLBatchMessage::ReadFileError));
        // The script halts at this question. SessionFinished follows from Handle once the answer
        // arrives.
        Reply(pipe, KLBatchMessage::InputQuestion, id);
    }

    // Ids are added and never taken out, not even on cancel, so a later start of the same id
    // reports it as already created.
    QSet<QString> m_sessions;
};

// The relay mode: the bytes between the pipe's first client and the relay
// pipe's server go through unchanged.
int Relay(QCoreApplication& app, const QString& path)
{
    const QString relayPath = KLPipeSession::SocketPath(qEnvironmentVariable("VARNEX_FAKE_SERVER_RELAY"));
    QLocalSocket relay;
    QLocalServer server;
    // Set once, by the first connection. The handlers below hold it by reference, and it also
    // tells them whether the relay is in use.
    QLocalSocket* client = nullptr;
    // The relay pipe's server comes up later: looked for whenever the folder
    // of the sockets changes, and again shortly after a refused attempt (a
    // socket is made before it listens).
    const auto attempt = [&relay, &relayPath]() {
        // The state check keeps a folder change from starting a second attempt while one is under
        // way or already connected.
        if (relay.state() == QLocalSocket::UnconnectedState && QFile::exists(relayPath))
            relay.connectToServer(relayPath);
    };
    // The folder is watched because the socket itself may not exist yet.
    QFileSystemWatcher watcher({QFileInfo(relayPath).absolutePath()});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &app, attempt);
    // Retries stop once a client is there; from then on a lost relay ends the process through
    // disconnected.
    QObject::connect(&relay, &QLocalSocket::errorOccurred, &app, [&]() {
        if (relay.state() == QLocalSocket::UnconnectedState && !client)
            QTimer::singleShot(20, &app, attempt);
    });
    // Listening starts only when the far side is reached, so a client that gets through has a
    // working relay behind it. A socket file left at the path would make listen fail, hence the
    // removal first.
    QObject::connect(&relay, &QLocalSocket::connected, &app, [&]() {
        QLocalServer::removeServer(path);
        if (!server.listen(path))
            QCoreApplication::exit(2);
    });
    QObject::connect(&relay, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
    QObject::connect(&server, &QLocalServer::newConnection, &app, [&]() {
        // Later connections are left pending and get no answer.
        if (client)
            return;
        client = server.nextPendingConnection();
        QObject::connect(client, &QLocalSocket::readyRead, &app, [&]() { relay.write(client->readAll()); });
        QObject::connect(&relay, &QLocalSocket::readyRead, &app, [&]() { client->write(relay.readAll()); });
        QObject::connect(client, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
        // Bytes that came before the readyRead handlers were connected raise no further signal by
        // themselves, so both directions are emptied once by hand.
        relay.write(client->readAll());
        client->write(relay.readAll());
    });
    // The watcher reports only changes, so a socket that is already there has to be tried now.
    attempt();
    const int code = app.exec();
    // The event loop has ended, so bytes still buffered would not be written without these
    // flushes.
    if (client)
        client->flush();
    relay.flush();
    return code;
}
} // namespace

// Picks the mode from the environment. The idle mode comes before the argument check, so it needs
// no pipe name. The exit code is 2 when the name is missing or the pipe cannot be listened on.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Note(QStringLiteral("start %1").arg(QCoreApplication::applicationPid()));
    if (qEnvironmentVariable("VARNEX_FAKE_SERVER_MODE") == QLatin1String("idle"))
    {
        const QString stop = qEnvironmentVariable("VARNEX_FAKE_SERVER_STOP");
        QFileSystemWatcher watcher({QFileInfo(stop).absolutePath()});
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &app, [stop]() {
            if (QFile::exists(stop))
                QCoreApplication::quit();
        });
        // Checked after the watcher is set, so a file made before that is not missed. quit() has
        // no effect before exec(), hence the plain return.
        if (QFile::exists(stop))
            return 0;
        return app.exec();
    }
    if (argc < 2)
        return 2;
    const QString path = KLPipeSession::SocketPath(QString::fromLocal8Bit(argv[1]));
    if (qEnvironmentVariable("VARNEX_FAKE_SERVER_MODE") == QLatin1String("relay"))
        return Relay(app, path);
    // A process that ended by abort leaves its socket file behind, and listen would fail on it.
    QLocalServer::removeServer(path);
    QLocalServer server;
    if (!server.listen(path))
        return 2;
    FakeServer fake;
    // The sessions still open. SessionDown takes a session out before it is deleted, so the final
    // qDeleteAll meets none twice.
    QSet<KLPipeSession*> pipes;
    QObject::connect(&server, &QLocalServer::newConnection, &app, [&]() {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QLocalSocket* socket = server.nextPendingConnection())
        {
            KLPipeSession* pipe = new KLPipeSession(socket, &app);
            pipes.insert(pipe);
            QObject::connect(pipe, &KLPipeSession::IncomingMessage, &app,
                             [&fake, pipe](QString name, QByteArray data) { fake.Handle(pipe, name, data); });
            QObject::connect(pipe, &KLPipeSession::SessionDown, &app, [&pipes, pipe]() {
                pipes.remove(pipe);
                // The signal comes from the session itself, which must outlive its own handler, so
                // deletion waits for the event loop.
                pipe->deleteLater();
            });
            // Reading starts after both handlers are connected, so the first message finds its
            // receiver.
            pipe->RunReadCycle();
        }
    });
    const int code = app.exec();
    // Frames still queued for writing go out before the sessions end.
    qDeleteAll(pipes);
    return code;
}
