// Connections of other processes than the editor that started the server:
// however many of them are held, the editor's connections are served; one
// process holds at most its share of the room, and a connection that starts
// no session, trickles a frame or stops inside a frame's length is closed.

#include "BatchPipeTestSupport.h"
#include "KLTaskManager.h"

#include <memory>
#include <vector>

using namespace BatchPipeTest;

class TestBatchPipeAdmission : public QObject
{
    Q_OBJECT
private slots:
    void editorServedPastOthersConnections_data();
    void editorServedPastOthersConnections();
};

namespace
{
// What each connection of the other processes sends.
enum AdmissionHolder
{
    HolderSilent,
    HolderSession,
    HolderSessionAndPartOfALength,
    // The length of a small frame, then its bytes one a second.
    HolderTricklingFrame
};

bool AdmissionLogContains(const QString& text)
{
    for (const QString& line : PipeLogLines())
    {
        if (line.contains(text))
            return true;
    }
    return false;
}
} // namespace

void TestBatchPipeAdmission::editorServedPastOthersConnections_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("perProcess");
    QTest::addColumn<int>("holder");
    // The log line of the server closing the connections that are served;
    // empty when they stay.
    QTest::addColumn<QString>("closing");
    QTest::newRow("one process, sending nothing")
        << 1 << KLTaskManager::MaxConnections + 16 << int(HolderSilent)
        << QStringLiteral("Connection closed: it started no session within %1 ms.")
               .arg(KLTaskManager::IdleConnectionWait);
    QTest::newRow("five processes, a session start each")
        << 5 << KLTaskManager::MaxConnectionsPerProcess << int(HolderSession) << QString();
    QTest::newRow("one process, a frame trickling")
        << 1 << KLTaskManager::MaxConnections + 16 << int(HolderTricklingFrame)
        << QStringLiteral("Connection closed: it started no session within %1 ms.")
               .arg(KLTaskManager::IdleConnectionWait);
    QTest::newRow("one process, a session start and two bytes of a length")
        << 1 << KLTaskManager::MaxConnections + 16 << int(HolderSessionAndPartOfALength)
        << QStringLiteral("2 bytes of a frame's length have waited");
}

// Other processes open more connections than the server serves besides its
// editor's. A new connection of the editor is served at once all the same,
// and so is its quiet one that started no session; the connections of one
// process past its share are closed at once; those that start no session,
// trickle a frame instead or stop inside a frame's length are closed a while
// later, with a log line.
void TestBatchPipeAdmission::editorServedPastOthersConnections()
{
    QFETCH(int, processes);
    QFETCH(int, perProcess);
    QFETCH(int, holder);
    QFETCH(QString, closing);
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    KLPipeSession quiet(server.name, nullptr);
    QVERIFY(quiet.WaitForConnected(30000));
    QSignalSpy quietDown(&quiet, &KLPipeSession::SessionDown);

    const QString socket = KLPipeSession::SocketPath(server.name);
    std::vector<std::unique_ptr<PipeOtherProcess>> others;
    for (int p = 0; p < processes; ++p)
    {
        std::vector<PipeOtherProcess::Connection> connections;
        for (int i = 0; i < perProcess; ++i)
        {
            PipeOtherProcess::Connection connection;
            if (holder == HolderSession || holder == HolderSessionAndPartOfALength)
                connection.opening = PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("h%1-%2").arg(p).arg(i)));
            if (holder == HolderSessionAndPartOfALength)
                connection.opening += QByteArray(2, '\0');
            if (holder == HolderTricklingFrame)
            {
                connection.opening = QByteArray(4, '\0');
                qToBigEndian<qint32>(1000, connection.opening.data());
                connection.following = 1000;
            }
            connections.push_back(connection);
        }
        others.push_back(std::make_unique<PipeOtherProcess>());
        // A trickling frame moves on every second, far from a stall.
        QVERIFY(others.back()->Start(socket, connections, 0, holder == HolderTricklingFrame ? 1 : 0));
    }
    const auto count = [&others](PipeOtherProcess::Report report) {
        int reported = 0;
        for (const auto& other : others)
            reported += other->Count(report);
        return reported;
    };
    const int opened = processes * perProcess;
    QTRY_COMPARE(count(PipeOtherProcess::Opened), opened);

    // The server takes the connections in the order they came: the editor's
    // new one after all of the others.
    QElapsedTimer clock;
    clock.start();
    KLPipeSession editor(server.name, nullptr);
    QVERIFY(editor.WaitForConnected(30000));
    QSignalSpy editorDown(&editor, &KLPipeSession::SessionDown);
    editor.Send(QStringLiteral("0"), PipeData(QStringLiteral("t")));
    const qint64 editorPing = PipePing(&editor, QStringLiteral("t"));
    qInfo("%d connections of %d processes held: the editor's new connection answered after %.1f ms", opened, processes,
          clock.nsecsElapsed() / 1e6);
    QVERIFY(editorPing >= 0);
    QVERIFY(editorDown.isEmpty());
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const int served = qMin(KLTaskManager::MaxConnections,
                            processes * qMin(perProcess, KLTaskManager::MaxConnectionsPerProcess));
    QTRY_VERIFY2(count(PipeOtherProcess::Closed) >= opened - served,
                 qPrintable(QStringLiteral("%1 of %2 connections closed").arg(count(PipeOtherProcess::Closed)).arg(opened)));

    if (!closing.isEmpty())
    {
        QTRY_COMPARE(count(PipeOtherProcess::Closed), opened);
        QVERIFY(AdmissionLogContains(closing));
    }
    // The editor's quiet connection, older than all of them, is still served.
    quiet.Send(QStringLiteral("0"), PipeData(QStringLiteral("q")));
    QVERIFY(PipePing(&quiet, QStringLiteral("q")) >= 0);
    QVERIFY(quietDown.isEmpty());
    QVERIFY(PipePing(&editor, QStringLiteral("t")) >= 0);
    others.clear();
    QCOMPARE(server.process.state(), QProcess::Running);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeAdmission, PipeChildSanitizer)
#include "tst_batchpipeadmission.moc"
