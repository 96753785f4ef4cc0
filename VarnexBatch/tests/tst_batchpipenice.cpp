// Other processes' work in a server started nice, as an editor started with
// "nice" starts it: the threads that run their work always run below the
// server's own, a niceness step above it or, where none is left, only on
// processors that the server's own threads leave.

#include "BatchPipeTestSupport.h"
#include "KLTaskManager.h"

#include <memory>
#include <vector>

using namespace BatchPipeTest;

class TestBatchPipeNice : public QObject
{
    Q_OBJECT
private slots:
    void othersWorkBelowTheServer_data();
    void othersWorkBelowTheServer();
    void editorAnsweredBesideOthersRuns_data();
    void editorAnsweredBesideOthersRuns();
};

namespace
{
// How long the editor's round trip may take beside others' runs, in
// nanoseconds.
constexpr qint64 othersAnswerBound = 1000 * 1000 * 1000;

// A thread's niceness and scheduling policy, as the system shows them.
struct NiceThread
{
    qint64 tid = 0;
    int niceness = 0;
    int policy = 0;
};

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
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 39)
            continue;
        threads.append({tid.toLongLong(), fields.at(16).toInt(), fields.at(38).toInt()});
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
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0 || own > niceness)
        QSKIP("The test runs nicer than the server it would start.");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    BatchServerTest::Tree tree;
    PipeServer server;
    server.process.niceness = niceness;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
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
    // Every thread of the pool for others holds a file.
    QTRY_VERIFY(NiceYielding(pid).size() >= othersThreads);
    const QList<NiceThread> yielding = NiceYielding(pid);
    for (const NiceThread& thread : NiceThreads(pid))
    {
        if (thread.tid == pid)
            QCOMPARE(thread.niceness, niceness);
    }
    qInfo("a server at niceness %d: %d threads run others' work", niceness, int(yielding.size()));
    for (const NiceThread& thread : yielding)
    {
        QCOMPARE(thread.niceness, othersNiceness);
        QCOMPARE(thread.policy, othersPolicy);
    }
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

void TestBatchPipeNice::editorAnsweredBesideOthersRuns_data()
{
    QTest::addColumn<int>("niceness");
    QTest::newRow("started at the normal niceness") << 0;
    QTest::newRow("started at niceness 10") << 10;
}

// A server started at a niceness serves as many connections of other
// processes as it takes, each running batches of 300 files that are not
// there, one after the other as fast as the server reports them. The
// editor's round trips on its open connection and on a new one are answered
// within a second all the same.
void TestBatchPipeNice::editorAnsweredBesideOthersRuns()
{
    QFETCH(int, niceness);
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0 || own > niceness)
        QSKIP("The test runs nicer than the server it would start.");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    BatchServerTest::Tree tree;
    PipeServer server;
    server.process.niceness = niceness;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);

    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), work.filePath(QStringLiteral("out")));
    for (int i = 0; i < 300; ++i)
        document.GetInputModel()->InsertBranch(
            BatchServerTest::FileNode(work.filePath(QStringLiteral("missing/p%1.png").arg(i, 3, 10, QLatin1Char('0')))),
            QModelIndex());
    const QString batch = document.Serialize();
    const int processes = KLTaskManager::MaxConnections / KLTaskManager::MaxConnectionsPerProcess;
    // Their batches all fit in the room of others' batches.
    const int sessions = 2;
    std::vector<std::unique_ptr<PipeOtherProcess>> others;
    for (int p = 0; p < processes; ++p)
    {
        std::vector<PipeOtherProcess::Connection> connections;
        for (int c = 0; c < KLTaskManager::MaxConnectionsPerProcess; ++c)
        {
            PipeOtherProcess::Connection connection;
            for (int i = 0; i < sessions; ++i)
            {
                const QString id = QStringLiteral("m%1-%2-%3").arg(p).arg(c).arg(i);
                // Files that cannot be read are skipped.
                connection.opening += PipeFrame(QStringLiteral("0"), PipeData(id))
                    + PipeFrame(QStringLiteral("5"),
                                PipeData(id, batch, qint32(0), qint32(2), qint32(2), qint32(0), qint32(2)));
            }
            connections.push_back(connection);
        }
        others.push_back(std::make_unique<PipeOtherProcess>());
        QVERIFY(others.back()->Start(KLPipeSession::SocketPath(server.name), connections));
    }
    const auto count = [&others](PipeOtherProcess::Report report) {
        int reported = 0;
        for (const auto& other : others)
            reported += other->Count(report);
        return reported;
    };
    QTRY_COMPARE(count(PipeOtherProcess::Answered), processes * KLTaskManager::MaxConnectionsPerProcess);

    const qint64 slowest = PipeSlowestPing(server.client, QStringLiteral("s"), 5);
    QElapsedTimer clock;
    clock.start();
    KLPipeSession editor(server.name, nullptr);
    QVERIFY(editor.WaitForConnected(30000));
    editor.Send(QStringLiteral("0"), PipeData(QStringLiteral("t")));
    const qint64 anew = PipePing(&editor, QStringLiteral("t"));
    const qint64 newConnection = clock.nsecsElapsed();
    qInfo("a server at niceness %d beside %d connections' runs: the editor's slowest round trip %.1f ms, a new "
          "connection's first %.1f ms",
          niceness, processes * KLTaskManager::MaxConnectionsPerProcess, slowest / 1e6, newConnection / 1e6);
    QVERIFY(slowest >= 0);
    QVERIFY(anew >= 0);
    QVERIFY2(slowest < othersAnswerBound, qPrintable(QString::number(slowest / 1e6)));
    QVERIFY2(newConnection < othersAnswerBound, qPrintable(QString::number(newConnection / 1e6)));
    QCOMPARE(count(PipeOtherProcess::Closed), 0);
    others.clear();
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeNice, PipeChildSanitizer)
#include "tst_batchpipenice.moc"
