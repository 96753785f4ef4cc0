// Other processes' work in a server started nice, as an editor started with
// "nice" starts it: the threads that run their work and serve their
// connections always run below the server's own, a niceness step above it
// or, where none is left, only on processors that the server's own threads
// leave; the editor is answered and its batch runs beside them as alone.

#include "BatchPipeTestSupport.h"
#include "KLTaskManager.h"

#include <algorithm>
#include <vector>

using namespace BatchPipeTest;

class TestBatchPipeNice : public QObject
{
    Q_OBJECT
private slots:
    void othersWorkBelowTheServer_data();
    void othersWorkBelowTheServer();
    void othersConnectionsBelowTheServer_data();
    void othersConnectionsBelowTheServer();
    void editorBatchBesideLargeSessions_data();
    void editorBatchBesideLargeSessions();
};

namespace
{
// A thread's niceness and scheduling policy, as the system shows them, and
// its name.
struct NiceThread
{
    qint64 tid = 0;
    int niceness = 0;
    int policy = 0;
    QByteArray name;
};

// The editor's round trips beside others' work may take this many times the
// slowest alone, or one second where that is more; its batch this many times
// its time alone, and a second more, as the load of a busy machine changes
// between the two.
constexpr qint64 niceAnswerFactor = 20;
constexpr qint64 niceAnswerBoundMs = 1000;
constexpr double niceBatchFactor = 1.5;
constexpr qint64 niceBatchSlackMs = 1000;

// The name that a connection's thread has.
const QByteArray niceConnectionThread = QByteArrayLiteral("KLPipeSession");

QList<NiceThread> NiceThreads(qint64 pid)
{
    QList<NiceThread> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the command's name, which may hold anything,
        // start with the third: the niceness is the 19th, the policy the
        // 41st.
        const int nameEnd = line.lastIndexOf(')');
        const int nameStart = line.indexOf('(') + 1;
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        if (fields.size() < 39 || nameStart <= 0)
            continue;
        threads.append(
            {tid.toLongLong(), fields.at(16).toInt(), fields.at(38).toInt(), line.mid(nameStart, nameEnd - nameStart)});
    }
    return threads;
}

// The threads of the server that run below its main thread.
QList<NiceThread> NiceYielding(qint64 pid)
{
    const QList<NiceThread> threads = NiceThreads(pid);
    int own = 0;
    for (const NiceThread& thread : threads)
    {
        if (thread.tid == pid)
            own = thread.niceness;
    }
    QList<NiceThread> yielding;
    for (const NiceThread& thread : threads)
    {
        if (thread.niceness > own || thread.policy == SCHED_IDLE)
            yielding.append(thread);
    }
    return yielding;
}

// The connections' threads of the server, other processes' below the main
// thread or not as asked.
QList<NiceThread> NiceConnections(qint64 pid, bool yielding)
{
    const QList<NiceThread> below = NiceYielding(pid);
    QList<NiceThread> connections;
    for (const NiceThread& thread : NiceThreads(pid))
    {
        const bool isBelow = std::any_of(below.cbegin(), below.cend(),
                                         [&thread](const NiceThread& other) { return other.tid == thread.tid; });
        if (thread.name == niceConnectionThread && isBelow == yielding)
            connections.append(thread);
    }
    return connections;
}

// Round trips on the session, in nanoseconds, sorted; empty when one got no
// end.
QList<qint64> NicePings(KLPipeSession* client, const QString& id, int count)
{
    QList<qint64> times;
    for (int i = 0; i < count; ++i)
    {
        const qint64 time = PipePing(client, id);
        if (time < 0)
            return {};
        times.append(time);
    }
    std::sort(times.begin(), times.end());
    return times;
}

// Starts the tree's server at the niceness, serving the session "s" once a
// round trip on it has been answered.
bool NiceStartServing(PipeServer& server, BatchServerTest::Tree& tree, int niceness)
{
    server.process.niceness = niceness;
    return server.StartServing(tree, QStringLiteral("s")) && PipePing(server.client, QStringLiteral("s")) >= 0;
}

// Skips a row whose server the test cannot start, as it runs nicer.
bool NiceMayStart(int niceness)
{
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    return errno == 0 && own <= niceness;
}

// A batch of the pictures into the folder, with the policies of a run that
// skips a file it cannot read.
QByteArray NiceRun(const QString& id, const QStringList& inputs, const QString& out)
{
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    for (const QString& path : inputs)
        document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(path), QModelIndex());
    return PipeData(id, document.Serialize(), qint32(0), qint32(2), qint32(2), qint32(0), qint32(2));
}

int NiceFilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files).size();
}

// The processors that the test, and so its server, may run on.
int NiceProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : QThread::idealThreadCount();
}
} // namespace

void TestBatchPipeNice::othersWorkBelowTheServer_data()
{
    QTest::addColumn<int>("niceness");
    QTest::addColumn<int>("othersNiceness");
    QTest::addColumn<int>("othersPolicy");
    QTest::newRow("started at the normal niceness") << 0 << 10 << int(SCHED_OTHER);
    QTest::newRow("started at niceness 5") << 5 << 15 << int(SCHED_OTHER);
    QTest::newRow("started at niceness 10") << 10 << 19 << int(SCHED_IDLE);
    QTest::newRow("started at the nicest niceness") << 19 << 19 << int(SCHED_IDLE);
}

// A server started at a niceness gets another process's sessions, each with
// a file held at work, more than its pool for others has threads. Every
// thread that runs their files runs below the server's main thread: at the
// niceness a step above the server's, or in the idle class where that step
// would pass the nicest niceness. The main thread keeps its own, and the
// editor is served.
void TestBatchPipeNice::othersWorkBelowTheServer()
{
    QFETCH(int, niceness);
    QFETCH(int, othersNiceness);
    QFETCH(int, othersPolicy);
    if (!NiceMayStart(niceness))
        QSKIP("The test runs nicer than the server it would start.");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(NiceStartServing(server, tree, niceness));
    const qint64 pid = server.process.processId();

    const int othersThreads = qMax(1, NiceProcessors() - KLTaskManager::KeptEditorProcessors);
    const int held = othersThreads + 2;
    QStringList gates;
    QStringList outs;
    PipeOtherProcess::Connection connection;
    for (int i = 0; i < held; ++i)
    {
        const QString id = QStringLiteral("n%1").arg(i);
        gates << work.filePath(QStringLiteral("held/%1-gate-here.png").arg(id));
        outs << work.filePath(QStringLiteral("out-") + id);
        QVERIFY(BatchServerTest::WritePicture(gates.last(), 30, 20, qRgba(i, 0, 0, 255)));
        KLBatchDocument document(nullptr);
        BatchServerTest::PlainOutput(document.GetOutputSettings(), outs.last());
        document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(gates.last()), QModelIndex());
        connection.opening += PipeFrame(QStringLiteral("0"), PipeData(id))
            + PipeFrame(QStringLiteral("5"), PipeData(id, document.Serialize(), qint32(2), qint32(2), qint32(2),
                                                      qint32(0), qint32(2)));
    }
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), {connection}));
    // Every thread of the pool for others holds a file, its niceness and
    // its class both set. A thread takes them in two calls, and threads of
    // others' connections and helpers start yielding beside the pool's, so
    // one may be seen between the calls: the threads are taken at a moment
    // when every yielding one has both.
    QList<NiceThread> yielding;
    const auto settled = [&yielding, pid, othersThreads, othersNiceness, othersPolicy] {
        yielding = NiceYielding(pid);
        return yielding.size() >= othersThreads
            && std::all_of(yielding.cbegin(), yielding.cend(), [othersNiceness, othersPolicy](const NiceThread& thread) {
                   return thread.niceness == othersNiceness && thread.policy == othersPolicy;
               });
    };
    QVERIFY(QTest::qWaitFor(settled, VARNEX_TRY_TIMEOUT_MS));
    for (const NiceThread& thread : NiceThreads(pid))
    {
        if (thread.tid == pid)
            QCOMPARE(thread.niceness, niceness);
    }
    qInfo("a server at niceness %d: %d threads run others' work", niceness, int(yielding.size()));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);

    for (const QString& gate : gates)
        QVERIFY(BatchServerTest::Tree::Write(gate + QStringLiteral(".go"), QByteArray()));
    const auto written = [&outs] {
        int files = 0;
        for (const QString& out : outs)
            files += QDir(out).entryList(QDir::Files).size();
        return files;
    };
    QTRY_COMPARE(written(), held);
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    others.Kill();
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

void TestBatchPipeNice::othersConnectionsBelowTheServer_data()
{
    QTest::addColumn<int>("niceness");
    QTest::addColumn<int>("othersNiceness");
    QTest::addColumn<int>("othersPolicy");
    QTest::newRow("started at the normal niceness") << 0 << 10 << int(SCHED_OTHER);
    QTest::newRow("started at niceness 10") << 10 << 19 << int(SCHED_IDLE);
}

// A server started at a niceness serves the editor beside four other
// processes, sixteen connections each, every one sending runs of batches of
// 300 files that are not there, some 60 to 80 KiB each, as fast as it can. The
// threads of their connections run below the server's main thread, as those
// of the pool for others do; the editor's connection runs at the server's
// own. The editor's round trips are answered within the bound of their time
// alone.
void TestBatchPipeNice::othersConnectionsBelowTheServer()
{
    QFETCH(int, niceness);
    QFETCH(int, othersNiceness);
    QFETCH(int, othersPolicy);
    if (!NiceMayStart(niceness))
        QSKIP("The test runs nicer than the server it would start.");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(NiceStartServing(server, tree, niceness));
    const qint64 pid = server.process.processId();
    const QList<qint64> alone = NicePings(server.client, QStringLiteral("s"), 20);
    QVERIFY(!alone.isEmpty());

    // Names as long as make the run at least 60 KiB.
    QStringList missing;
    for (int length = 1; NiceRun(QStringLiteral("f0-0"), missing, work.path()).size() < 60 * 1024; ++length)
    {
        missing.clear();
        for (int i = 0; i < 300; ++i)
            missing << QStringLiteral("/varnex-missing/%1-%2.png").arg(i).arg(QString(length, QLatin1Char('m')));
    }
    const int processes = KLTaskManager::MaxConnections / KLTaskManager::MaxConnectionsPerProcess;
    const int perProcess = KLTaskManager::MaxConnectionsPerProcess;
    PipeFlood others;
    QVERIFY(others.Start(server.name, processes, perProcess, [&missing, &work](const QString& id) {
        return PipeFrame(QStringLiteral("5"), NiceRun(id, missing, work.filePath(QStringLiteral("out-") + id)))
            .repeated(20);
    }));
    // Each connection's thread has both its niceness and its class (two
    // calls, so a thread may be seen between them).
    const auto settled = [pid, othersNiceness, othersPolicy] {
        int threads = 0;
        for (const NiceThread& thread : NiceConnections(pid, true))
            threads += thread.niceness == othersNiceness && thread.policy == othersPolicy ? 1 : 0;
        return threads;
    };
    QTRY_COMPARE_WITH_TIMEOUT(settled(), processes * perProcess, 120000);
    const QList<NiceThread> editors = NiceConnections(pid, false);
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors.first().niceness, niceness);
    QVERIFY(editors.first().policy != SCHED_IDLE);

    const QList<qint64> beside = NicePings(server.client, QStringLiteral("s"), 20);
    QVERIFY(!beside.isEmpty());
    qInfo("a server at niceness %d: the editor's round trips took %.1f ms (median), %.1f ms (slowest) alone, "
          "%.1f ms and %.1f ms beside %d connections sending runs of %d bytes",
          niceness, alone.at(alone.size() / 2) / 1e6, alone.last() / 1e6, beside.at(beside.size() / 2) / 1e6,
          beside.last() / 1e6, processes * perProcess,
          int(NiceRun(QStringLiteral("f0-0"), missing, work.filePath(QStringLiteral("out-f0-0"))).size()));
    const qint64 bound = qMax<qint64>(niceAnswerBoundMs, niceAnswerFactor * alone.last() / 1000000);
    QVERIFY2(beside.last() / 1000000 < bound, qPrintable(QString::number(beside.last() / 1e6)));
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    others.Kill();
    const QList<qint64> after = NicePings(server.client, QStringLiteral("s"), 5);
    QVERIFY(!after.isEmpty());
    qInfo("the editor's slowest round trip as the 64 connections went: %.1f ms", after.last() / 1e6);
    // Runs past the room of other clients are refused, as the room's tests
    // check; the editor is served to the end all the same.
    QVERIFY(server.process.state() == QProcess::Running);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

void TestBatchPipeNice::editorBatchBesideLargeSessions_data()
{
    QTest::addColumn<int>("niceness");
    QTest::newRow("started at the normal niceness") << 0;
    QTest::newRow("started at niceness 10") << 10;
}

// A server started at a niceness runs the editor's batch of 40 photos alone,
// then beside eight sessions of another process that run batches of large
// pictures: beside them it takes no more than half as long again as alone.
void TestBatchPipeNice::editorBatchBesideLargeSessions()
{
    QFETCH(int, niceness);
    if (!NiceMayStart(niceness))
        QSKIP("The test runs nicer than the server it would start.");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QStringList photos;
    for (int i = 0; i < 40; ++i)
    {
        photos << work.filePath(QStringLiteral("in/p%1.png").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(BatchServerTest::WritePicture(photos.last(), 300, 200, qRgba(i, 0, 0, 255)));
    }
    QStringList large;
    for (int i = 0; i < 6; ++i)
    {
        large << work.filePath(QStringLiteral("large/l%1.png").arg(i));
        QVERIFY(BatchServerTest::WritePicture(large.last(), 2500, 2000, qRgba(0, i, 0, 255)));
    }
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(NiceStartServing(server, tree, niceness));
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    const auto editorBatch = [&](const QString& out) {
        const int before = PipeReplyCount(replies, "6");
        QElapsedTimer clock;
        clock.start();
        server.client->Send(QStringLiteral("5"), NiceRun(QStringLiteral("s"), photos, work.filePath(out)));
        if (!QTest::qWaitFor([&] { return PipeReplyCount(replies, "6") > before; }, 300000))
            return qint64(-1);
        return clock.elapsed();
    };
    const qint64 alone = editorBatch(QStringLiteral("alone"));
    QVERIFY(alone >= 0);

    std::vector<PipeOtherProcess::Connection> connections;
    for (int i = 0; i < 8; ++i)
    {
        const QString id = QStringLiteral("l%1").arg(i);
        PipeOtherProcess::Connection connection;
        connection.opening = PipeFrame(QStringLiteral("0"), PipeData(id))
            + PipeFrame(QStringLiteral("5"), NiceRun(id, large, work.filePath(QStringLiteral("out-") + id)));
        connections.push_back(connection);
    }
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), connections));
    QTRY_COMPARE_WITH_TIMEOUT(others.Count(PipeOtherProcess::Answered), 8, 120000);
    const qint64 beside = editorBatch(QStringLiteral("beside"));
    int othersWritten = 0;
    for (int i = 0; i < 8; ++i)
        othersWritten += NiceFilesIn(work.filePath(QStringLiteral("out-l%1").arg(i)));
    qInfo("a server at niceness %d: the editor's 40 photos took %lld ms alone, %lld ms beside 8 sessions of "
          "another process's 2500x2000 pictures, of which %d were written meanwhile",
          niceness, alone, beside, othersWritten);
    QVERIFY(beside >= 0);
    QCOMPARE(NiceFilesIn(work.filePath(QStringLiteral("beside"))), photos.size());
    QVERIFY2(beside < niceBatchFactor * alone + niceBatchSlackMs, qPrintable(QString::number(beside)));
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    others.Kill();
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeNice, PipeChildSanitizer)
#include "tst_batchpipenice.moc"
