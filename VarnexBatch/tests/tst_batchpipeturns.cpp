// The server's time for its editor beside other processes' connections: the
// editor's messages are answered however fast others send theirs, its files
// go ahead of others' in the pool and never wait for others' long tasks, a
// new batch after a cancel does not wait for the cancelled file, and a
// connection whose session start waits in the server is not taken for an
// idle one.

#include "BatchPipeTestSupport.h"
#include "KLTaskManager.h"

#include <vector>

using namespace BatchPipeTest;

class TestBatchPipeTurns : public QObject
{
    Q_OBJECT
private slots:
    void editorAnsweredUnderFlood_data();
    void editorAnsweredUnderFlood();
    void editorFilesGoFirst();
    void editorBatchBesideLongTasks();
    void newBatchDoesNotWaitForCancelledFile();
    void waitingSessionStartIsNotIdle();
};

namespace
{
// How long the editor's round trip may take under a flood of others'
// messages, in milliseconds: many times what it takes on a loaded machine,
// and a small part of what the flood's messages take to handle.
constexpr qint64 floodAnswerBound = 5000;

// The sessions of other processes that run batches beside the editor's.
constexpr int otherConnections = 8;
constexpr int sessionsPerConnection = 16;

// How many replies of that message have come for the session.
int TurnsReplies(const QSignalSpy& replies, const QString& message, const QString& id)
{
    int count = 0;
    for (const QList<QVariant>& reply : replies)
    {
        if (reply.at(0).toString() == message && PipeReplyId(reply) == id)
            ++count;
    }
    return count;
}

// A run of the document's batch on the session, with the policies of a run
// that stops on nothing.
QByteArray TurnsRun(const QString& id, const KLBatchDocument& document)
{
    return PipeData(id, document.Serialize(), qint32(2), qint32(2), qint32(2), qint32(0), qint32(2));
}

// A batch of the given pictures into the folder.
void TurnsBatch(KLBatchDocument& document, const QStringList& inputs, const QString& out)
{
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    for (const QString& path : inputs)
        document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(path), QModelIndex());
}

// Forty pictures in work's "in" folder; none when one cannot be written.
QStringList TurnsFortyPictures(const QTemporaryDir& work)
{
    QStringList inputs;
    for (int i = 0; i < 40; ++i)
    {
        inputs << work.filePath(QStringLiteral("in/p%1.png").arg(i, 2, 10, QLatin1Char('0')));
        if (!BatchServerTest::WritePicture(inputs.last(), 300, 200, qRgba(i, 0, 0, 255)))
            return {};
    }
    return inputs;
}

int TurnsFilesIn(const QStringList& folders)
{
    int files = 0;
    for (const QString& folder : folders)
        files += QDir(folder).entryList(QDir::Files).size();
    return files;
}
} // namespace

void TestBatchPipeTurns::editorAnsweredUnderFlood_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("perProcess");
    QTest::addColumn<int>("frames");
    QTest::newRow("one connection") << 1 << 1 << 400000;
    QTest::newRow("sixty-four connections") << KLTaskManager::MaxConnections / KLTaskManager::MaxConnectionsPerProcess
                                            << KLTaskManager::MaxConnectionsPerProcess << 25000;
}

// Other processes start a session on each of their connections and then send
// runs of a text that is no batch as fast as they can. The editor's round
// trips are answered within a few seconds all the same, while their messages
// take the server far longer.
void TestBatchPipeTurns::editorAnsweredUnderFlood()
{
    QFETCH(int, processes);
    QFETCH(int, perProcess);
    QFETCH(int, frames);
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);

    PipeFlood others;
    QVERIFY(others.Start(server.name, processes, perProcess, [frames](const QString& id) {
        return PipeFrame(QStringLiteral("5"), PipeData(id, QStringLiteral("not a batch"), qint32(2), qint32(2),
                                                       qint32(2), qint32(0), qint32(2)))
            .repeated(frames);
    }));
    // Every connection's runs are being answered.
    QTRY_COMPARE(others.Count(PipeOtherProcess::Answered), processes * perProcess);

    const qint64 slowest = PipeSlowestPing(server.client, QStringLiteral("s"), 3);
    qInfo("%d connections flooding: the editor's slowest round trip took %.1f ms", processes * perProcess,
          slowest / 1e6);
    QVERIFY(slowest >= 0);
    QVERIFY2(slowest / 1000000 < floodAnswerBound, qPrintable(QString::number(slowest / 1e6)));
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    others.Kill();
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

// Other processes run many sessions' batches, one file task at work or
// queued each. The editor's batch is not queued behind theirs: while its files
// are processed, other sessions' files go on only on the pool's other
// threads, however many of their tasks wait.
void TestBatchPipeTurns::editorFilesGoFirst()
{
    const int threads = QThread::idealThreadCount();
    const int sessions = otherConnections * sessionsPerConnection;
    // Beside each of the editor's files, the others' files on every thread
    // for the time of up to three of them.
    const int perEditorFile = 3 * (threads + 1);
    if (2 * perEditorFile > sessions)
        QSKIP("The machine runs too many threads for the sessions that one process may hold to fill its pool.");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QStringList inputs = TurnsFortyPictures(work);
    QVERIFY(!inputs.isEmpty());
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);

    QStringList othersOut;
    std::vector<PipeOtherProcess::Connection> connections;
    for (int c = 0; c < otherConnections; ++c)
    {
        PipeOtherProcess::Connection connection;
        for (int i = 0; i < sessionsPerConnection; ++i)
        {
            const QString id = QStringLiteral("o%1-%2").arg(c).arg(i);
            othersOut << work.filePath(QStringLiteral("out-") + id);
            KLBatchDocument document(nullptr);
            TurnsBatch(document, inputs, othersOut.last());
            connection.opening += PipeFrame(QStringLiteral("0"), PipeData(id))
                + PipeFrame(QStringLiteral("5"), TurnsRun(id, document));
        }
        connections.push_back(connection);
    }
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), connections));
    // Every session's files are at work.
    QTRY_VERIFY(TurnsFilesIn(othersOut) >= sessions);

    const int editorFiles = 10;
    KLBatchDocument document(nullptr);
    TurnsBatch(document, inputs.mid(0, editorFiles), work.filePath(QStringLiteral("out")));
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    QElapsedTimer clock;
    clock.start();
    const int before = TurnsFilesIn(othersOut);
    server.client->Send(QStringLiteral("5"), TurnsRun(QStringLiteral("s"), document));
    QTRY_VERIFY(TurnsReplies(replies, QStringLiteral("6"), QStringLiteral("s")) == 1);
    const int beside = TurnsFilesIn(othersOut) - before;
    qInfo("%d sessions of another process at work on %d threads: the editor's %d files took %.1f ms, beside %d of "
          "theirs",
          sessions, threads, editorFiles, clock.nsecsElapsed() / 1e6, beside);
    QCOMPARE(TurnsReplies(replies, QStringLiteral("9"), QStringLiteral("s")), editorFiles);
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), editorFiles);
    QVERIFY2(beside <= editorFiles * perEditorFile, qPrintable(QString::number(beside)));
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    others.Kill();
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

// Other processes' sessions each hold a file task at work for as long as the
// test keeps it, more of them than the pool has threads. The editor's batch
// of 40 photos runs through beside them within a few times its time alone:
// none of its tasks waits for a thread that theirs hold.
void TestBatchPipeTurns::editorBatchBesideLongTasks()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QStringList inputs = TurnsFortyPictures(work);
    QVERIFY(!inputs.isEmpty());
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    const auto runEditorBatch = [&](const QString& out) {
        KLBatchDocument document(nullptr);
        TurnsBatch(document, inputs, work.filePath(out));
        server.client->Send(QStringLiteral("5"), TurnsRun(QStringLiteral("s"), document));
    };
    QElapsedTimer clock;
    clock.start();
    runEditorBatch(QStringLiteral("alone"));
    QTRY_COMPARE(TurnsReplies(replies, QStringLiteral("6"), QStringLiteral("s")), 1);
    const qint64 alone = clock.elapsed();

    // Each of the others' sessions holds its one file. A start of a session
    // that is open already, refused at once, follows their runs: once it is
    // logged, the server has taken every run.
    const int held = QThread::idealThreadCount() + 2;
    QStringList othersOut;
    QStringList gates;
    std::vector<PipeOtherProcess::Connection> connections(1);
    for (int i = 0; i < held; ++i)
    {
        const QString id = QStringLiteral("l%1").arg(i);
        othersOut << work.filePath(QStringLiteral("out-") + id);
        gates << work.filePath(QStringLiteral("held/%1-gate-here.png").arg(id));
        QVERIFY(BatchServerTest::WritePicture(gates.last(), 30, 20, qRgba(i, 0, 0, 255)));
        KLBatchDocument document(nullptr);
        TurnsBatch(document, {gates.last()}, othersOut.last());
        connections.front().opening += PipeFrame(QStringLiteral("0"), PipeData(id))
            + PipeFrame(QStringLiteral("5"), TurnsRun(id, document));
    }
    connections.front().opening += PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("l0")));
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), connections));
    QTRY_VERIFY(PipeLogHas(PipeLogLines(), QStringLiteral("Session already created: l0")));

    // The held tasks end only once their gates open, below, or once the
    // gates give up, long after this wait: a batch that waited behind them
    // could not end in it, however busy the machine. No other process's
    // file is written meanwhile.
    const auto besideEnded = [&replies] {
        return TurnsReplies(replies, QStringLiteral("6"), QStringLiteral("s")) == 2;
    };
    clock.restart();
    runEditorBatch(QStringLiteral("beside"));
    QTRY_VERIFY_WITH_TIMEOUT(besideEnded(), FixtureGateWait / 2);
    const qint64 beside = clock.elapsed();
    qInfo("the editor's 40 photos took %lld ms alone, %lld ms beside %d held tasks of another process", alone, beside,
          held);
    QCOMPARE(QDir(work.filePath(QStringLiteral("beside"))).entryList(QDir::Files).size(), inputs.size());
    QCOMPARE(TurnsFilesIn(othersOut), 0);

    for (const QString& gate : gates)
        QVERIFY(BatchServerTest::Tree::Write(gate + QStringLiteral(".go"), QByteArray()));
    QTRY_COMPARE(TurnsFilesIn(othersOut), held);
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    others.Kill();
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

// A session's file is at work and held there; the session is paused and
// cancelled and gets a new batch. Meanwhile another session of the editor is
// answered; the new batch runs once the cancelled file has stopped, which
// writes nothing.
void TestBatchPipeTurns::newBatchDoesNotWaitForCancelledFile()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString held = work.filePath(QStringLiteral("in/a-gate-here.png"));
    const QString next = work.filePath(QStringLiteral("in/b.png"));
    QVERIFY(BatchServerTest::WritePicture(held, 30, 20, qRgba(1, 0, 0, 255)));
    QVERIFY(BatchServerTest::WritePicture(next, 30, 20, qRgba(2, 0, 0, 255)));
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("t")));
    QVERIFY(PipePing(server.client, QStringLiteral("t")) >= 0);

    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    KLBatchDocument first(nullptr);
    TurnsBatch(first, {held, next}, work.filePath(QStringLiteral("out")));
    server.client->Send(QStringLiteral("5"), TurnsRun(QStringLiteral("s"), first));
    QTRY_COMPARE(TurnsReplies(replies, QStringLiteral("8"), QStringLiteral("s")), 1);
    server.client->Send(QStringLiteral("2"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("4"), PipeData(QStringLiteral("s")));
    KLBatchDocument second(nullptr);
    TurnsBatch(second, {next}, work.filePath(QStringLiteral("again")));
    server.client->Send(QStringLiteral("5"), TurnsRun(QStringLiteral("s"), second));

    // Answered while the cancelled file is still held.
    const qint64 other = PipePing(server.client, QStringLiteral("t"));
    qInfo("another session's round trip while the cancelled file is held: %.1f ms", other / 1e6);
    QVERIFY(other >= 0);
    QCOMPARE(TurnsReplies(replies, QStringLiteral("14"), QStringLiteral("s")), 1);
    QCOMPARE(TurnsReplies(replies, QStringLiteral("6"), QStringLiteral("s")), 0);

    QVERIFY(BatchServerTest::Tree::Write(held + QStringLiteral(".go"), QByteArray()));
    QTRY_COMPARE(TurnsReplies(replies, QStringLiteral("6"), QStringLiteral("s")), 1);
    QVERIFY(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files).isEmpty());
    QCOMPARE(QDir(work.filePath(QStringLiteral("again"))).entryList(QDir::Files), QStringList{"b.png"});
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

// Frames of another process that arrive just inside the rate rule fill the
// room of others' large frames. A connection's session start, a large frame,
// waits for room past the idle time, in which a silent connection opened
// after it is closed; it is not closed, and once room is given back its
// session starts and its run is answered.
void TestBatchPipeTurns::waitingSessionStartIsNotIdle()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const qint32 length = KLPipeSession::MaxFrameSize;
    const int admitted = PipeOthersAdmitted(length);
    PipeOtherProcess others;
    QVERIFY(PipeStartTricklingRuns(others, server.name, length, admitted));
    QTRY_COMPARE(others.Count(PipeOtherProcess::Flowing), admitted);

    // A session start above the size of small frames, then a run.
    const QString id = QStringLiteral("w");
    const QByteArray start = PipeData(id) + QByteArray(2 * KLPipeSession::MaxSmallFrameSize, '\0');
    PipeOtherProcess waiting;
    QVERIFY(waiting.Start(KLPipeSession::SocketPath(server.name),
                          {{PipeFrame(QStringLiteral("0"), start)
                                + PipeFrame(QStringLiteral("5"), PipePaddedRun(id, 0)),
                            0},
                           {QByteArray(), 0}}));
    QTRY_VERIFY_WITH_TIMEOUT(waiting.Reported(1, PipeOtherProcess::Closed), 3 * KLTaskManager::IdleConnectionWait);
    QVERIFY(!waiting.Reported(0, PipeOtherProcess::Closed));
    QVERIFY(!waiting.Reported(0, PipeOtherProcess::Answered));
    others.Kill();
    QTRY_VERIFY(waiting.Reported(0, PipeOtherProcess::Answered) || waiting.Reported(0, PipeOtherProcess::Closed));
    QVERIFY(waiting.Reported(0, PipeOtherProcess::Answered));
    QVERIFY(!waiting.Reported(0, PipeOtherProcess::Closed));
    waiting.Kill();
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeTurns, PipeChildSanitizer)
#include "tst_batchpipeturns.moc"
