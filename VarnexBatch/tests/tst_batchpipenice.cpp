// Other processes' work in a server started nice, as an editor started with
// "nice" starts it: the threads that run their work always run below the
// server's own, a niceness step above it or, where none is left, only on
// processors that the server's own threads leave.

#include "BatchPipeTestSupport.h"
#include "KLTaskManager.h"

#include <vector>

using namespace BatchPipeTest;

class TestBatchPipeNice : public QObject
{
    Q_OBJECT
private slots:
    void othersWorkBelowTheServer_data();
    void othersWorkBelowTheServer();
};

namespace
{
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
    // Every thread of the pool for others holds a file, its niceness and
    // its class both set (two calls, so a thread may be seen between them).
    const auto settled = [pid, othersNiceness, othersPolicy] {
        int threads = 0;
        for (const NiceThread& thread : NiceYielding(pid))
            threads += thread.niceness == othersNiceness && thread.policy == othersPolicy ? 1 : 0;
        return threads;
    };
    QTRY_VERIFY(settled() >= othersThreads);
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

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeNice, PipeChildSanitizer)
#include "tst_batchpipenice.moc"
