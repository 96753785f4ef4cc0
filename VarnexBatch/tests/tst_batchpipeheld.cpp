// What other clients than the editor hold in the server: the batches of
// sessions whose runs have ended go, those of runs that go count against a
// room past which runs are refused, and replies left unread past the room of
// all close connections.

#include "BatchPipeTestSupport.h"
#include "KLBatchFootprint.h"
#include "KLTaskManager.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace BatchPipeTest;

class TestBatchPipeHeld : public QObject
{
    Q_OBJECT
private slots:
    void endedRunsLetTheirBatchesGo();
    void othersBatchesPastTheirRoomAreRefused_data();
    void othersBatchesPastTheirRoomAreRefused();
    void unreadRepliesPastTheRoomOfAllCloseConnections();
};

namespace
{
// The text of a batch whose run's data takes at least the given bytes: many
// inputs and no output folder, so that its run ends as soon as it has been
// read.
QString PipeLargeBatch(qint64 bytes)
{
    const auto batch = [](int inputs) {
        KLBatchDocument document(nullptr);
        const QString folder = QStringLiteral("/nowhere/") + QString(200, QLatin1Char('f')) + QLatin1Char('/');
        for (int i = 0; i < inputs; ++i)
            document.GetInputModel()->InsertBranch(
                BatchServerTest::FileNode(folder + QString(200, QLatin1Char('n')) + QString::number(i)), QModelIndex());
        return document.Serialize();
    };
    const qint64 sample = 2 * batch(100).size();
    return batch(int(100 * bytes / sample) + 1);
}

// The data of a run of the batch text on the session id.
QByteArray PipeRunData(const QString& id, const QString& batch)
{
    return PipeData(id, batch, qint32(2), qint32(2), qint32(2), qint32(0), qint32(2));
}
} // namespace

// Other processes open sessions one after the other, each on a connection of
// its own and running a large batch whose run ends at once, and keep them
// open: the sessions let go of their batches, and the server's memory grows
// by less than the batches over them.
void TestBatchPipeHeld::endedRunsLetTheirBatchesGo()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(PipeStartMeasuredServer(server, tree));
    // Small enough that the runs of a part, counted as the room counts them,
    // fit in the room of other clients together.
    const qint64 batchBytes = 1024 * 1024;
    const QString batch = PipeLargeBatch(batchBytes);
    // Three parts, each of another process: a steady growth per session shows
    // in both later steps, a one-off one in one only.
    const int perPart = 6;
    std::vector<std::unique_ptr<PipeOtherProcess>> parts;
    qint64 resident[3] = {0, 0, 0};
    for (int part = 0; part < 3; ++part)
    {
        std::vector<PipeOtherProcess::Connection> connections;
        for (int i = 0; i < perPart; ++i)
        {
            const QString id = QStringLiteral("b%1-%2").arg(part).arg(i);
            PipeOtherProcess::Connection connection;
            connection.opening = PipeFrame(QStringLiteral("0"), PipeData(id))
                + PipeFrame(QStringLiteral("5"), PipeRunData(id, batch));
            connection.awaited = PipeFrame(QStringLiteral("6"), PipeData(id));
            connections.push_back(connection);
        }
        parts.push_back(std::make_unique<PipeOtherProcess>());
        QVERIFY(parts.back()->Start(KLPipeSession::SocketPath(server.name), connections));
        QTRY_COMPARE_WITH_TIMEOUT(parts.back()->Count(PipeOtherProcess::Awaited), perPart, 120000);
        QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
        resident[part] = PipeResidentKb(server.process.processId());
        QVERIFY(resident[part] > 0);
    }
    qInfo("server resident %lld kB, then %lld kB, then %lld kB after %d sessions each, their batches of %lld kB",
          resident[0], resident[1], resident[2], perPart, batchBytes / 1024);
    // A session that held its batch took about three times the batch's
    // bytes; each connection's own thread and socket take some too.
    QVERIFY(std::min(resident[1] - resident[0], resident[2] - resident[1]) < 2 * perPart * batchBytes / 1024);
    for (const auto& part : parts)
        QCOMPARE(part->Count(PipeOtherProcess::Closed), 0);
    parts.clear();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

void TestBatchPipeHeld::othersBatchesPastTheirRoomAreRefused_data()
{
    QTest::addColumn<int>("connections");
    // Runs of each connection, less than its share or more.
    QTest::addColumn<int>("beyondShare");
    QTest::newRow("one connection past its share") << 1 << 2;
    QTest::newRow("five connections within their shares") << 5 << -1;
}

// Another process's connections run large batches and pause them, so that
// the runs hold their batches: the runs whose batches, once read, would pass
// a connection's share of the room or the room of all are refused, answered
// as cancelled, and the editor's run is served all the same.
void TestBatchPipeHeld::othersBatchesPastTheirRoomAreRefused()
{
    QFETCH(int, connections);
    QFETCH(int, beyondShare);
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(PipeStartMeasuredServer(server, tree));
    const QString batch = PipeLargeBatch(1024 * 1024);
    // What each run's batch takes of the room once read.
    const qint64 size = KLBatchFootprint::HeldBytes(batch);
    const int fitting = int(KLTaskManager::MaxConnectionBatchBytes / size);
    const int runs = fitting + beyondShare;
    // Each connection's last session runs a text that is no batch, whose
    // cancellation comes once its connection's runs before have been taken
    // or refused.
    std::vector<PipeOtherProcess::Connection> holders;
    for (int c = 0; c < connections; ++c)
    {
        PipeOtherProcess::Connection holder;
        for (int i = 0; i < runs; ++i)
        {
            const QString id = QStringLiteral("r%1-%2").arg(c).arg(i, 2, 10, QLatin1Char('0'));
            holder.opening += PipeFrame(QStringLiteral("0"), PipeData(id))
                + PipeFrame(QStringLiteral("5"), PipeRunData(id, batch))
                + PipeFrame(QStringLiteral("2"), PipeData(id));
        }
        const QString last = QStringLiteral("z%1").arg(c);
        holder.opening += PipeFrame(QStringLiteral("0"), PipeData(last))
            + PipeFrame(QStringLiteral("5"), PipeRunData(last, QString()));
        // Cancelled, whether refused for room or not read as a batch.
        holder.awaited = PipeFrame(QStringLiteral("14"), PipeData(last));
        holders.push_back(holder);
    }
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), holders));
    QTRY_COMPARE_WITH_TIMEOUT(others.Count(PipeOtherProcess::Awaited), connections, 120000);
    const int taken = qMin(connections * qMin(runs, fitting), int(KLTaskManager::MaxOthersBatchBytes / size));
    const auto refused = [] {
        int lines = 0;
        for (const QString& line : PipeLogLines())
        {
            if (line.contains(QLatin1String("Run of the session r")) && line.contains(QLatin1String(" refused: ")))
                ++lines;
        }
        return lines;
    };
    // The batches are read on the pool, the last run's among them.
    QTRY_COMPARE(refused(), connections * runs - taken);
    qInfo("%d runs of %lld bytes once read: %d refused", connections * runs, size, refused());
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    // The editor's batches take no room: one above a connection's share runs.
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    const QString editorBatch = PipeLargeBatch(KLTaskManager::MaxConnectionBatchBytes + 1024 * 1024);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("e")));
    server.client->Send(QStringLiteral("5"), PipeRunData(QStringLiteral("e"), editorBatch));
    // The session "s" runs nothing: the end is that of the run of "e".
    QTRY_COMPARE_WITH_TIMEOUT(PipeReplyCount(replies, "6"), 1, 120000);
    QCOMPARE(PipeReplyCount(replies, "14"), 0);
    QCOMPARE(refused(), connections * runs - taken);
    others.Kill();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

// Connections of another process start a session whose long id is taken,
// each start answered with the id twice, and read none of the answers: each
// connection's unread replies stay well below its own bound, but together
// they pass the bound of all, and connections are closed, with a log line,
// while the editor is served.
void TestBatchPipeHeld::unreadRepliesPastTheRoomOfAllCloseConnections()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const QString id(60000, QLatin1Char('u'));
    const qint64 answered = 4 * qint64(id.size());
    const int starts = int(KLPipeSession::MaxUnsentReplyBytes * 3 / 4 / answered);
    const int connections = int(KLPipeSession::MaxUnsentRepliesBytes * 3 / 2 / (starts * answered)) + 1;
    QVERIFY(connections <= KLTaskManager::MaxConnectionsPerProcess);
    QByteArray taken;
    for (int i = 0; i < starts; ++i)
        taken += PipeFrame(QStringLiteral("0"), PipeData(id));
    // Each starts a session of its own first, so as not to be idle.
    std::vector<PipeOtherProcess::Connection> unread;
    for (int c = 0; c < connections; ++c)
    {
        unread.emplace_back(PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("own%1").arg(c))) + taken);
        unread.back().reading = false;
    }
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), unread));
    const QString closing = QStringLiteral("Connection closed: its peer has left");
    QTRY_VERIFY(others.Count(PipeOtherProcess::Closed) > 0);
    QTRY_VERIFY(PipeLogLines().filter(closing).size() > 0);
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    qInfo("%d of %d connections closed", others.Count(PipeOtherProcess::Closed), connections);
    others.Kill();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeHeld, PipeChildSanitizer)
#include "tst_batchpipeheld.moc"
