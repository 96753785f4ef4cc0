// The server's bounded wait for its editor: an editor stopped past it finds
// its batches run on a new server, and another program's run in work when it
// ends is not cut off.

#include "BatchPipeTestSupport.h"
#include "KLBatchManager.h"

#include <sys/syscall.h>

using namespace BatchPipeTest;

class TestBatchPipeWait : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editorStoppedPastTheWait();
    void othersRunOutlastsTheWait();
};

namespace
{
// A batch of count photos in work's folder "in<tag>", written into its
// folder "out<tag>".
QString WaitBatch(const QTemporaryDir& work, const QString& tag, int count)
{
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), work.filePath(QStringLiteral("out") + tag));
    for (int i = 0; i < count; ++i)
    {
        const QString path = work.filePath(QStringLiteral("in%1/p%2.png").arg(tag).arg(i, 2, 10, QLatin1Char('0')));
        if (!BatchServerTest::WritePicture(path, 300, 200, qRgba(i, 0, 0, 255)))
            return QString();
        document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(path), QModelIndex());
    }
    return document.Serialize();
}

// The tree's server as the manager starts it, waiting waitMs for its editor.
QString WaitingServerProgram(const BatchServerTest::Tree& tree, int waitMs)
{
    const QString path = tree.Path(QStringLiteral("bin/VarnexBatchWaiting"));
    const QString script = QStringLiteral("#!/bin/sh\nexec '%1' \"$1\" %2\n").arg(tree.Program()).arg(waitMs);
    if (!BatchServerTest::Tree::Write(path, script.toUtf8()))
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Waits until the process has ended without letting this thread's events
// run, as a stopped editor does; false when the system cannot tell.
bool EndedWhileStopped(qint64 pid)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return false;
    struct pollfd ended = {fd, POLLIN, 0};
    const int ready = ::poll(&ended, 1, VARNEX_TRY_TIMEOUT_MS);
    ::close(fd);
    return ready == 1;
}
} // namespace

void TestBatchPipeWait::init()
{
    QVERIFY(QDir(PipeLogFolder()).removeRecursively());
}

void TestBatchPipeWait::cleanup()
{
    KLBatchManager::ReleaseInstance();
    KLBatchManager::SetServerProgramForTesting(QString(), 0);
}

// The editor asks for three batches while its server starts and is stopped
// (its events do not run) until the server, never connected to within its
// wait, has ended. The batches then run, whole, on a new server.
void TestBatchPipeWait::editorStoppedPastTheWait()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    const QString program = WaitingServerProgram(tree, 2000);
    QVERIFY(!program.isEmpty());
    // Only the server's word that it listens connects the manager.
    KLBatchManager::SetServerProgramForTesting(program, 600000);
    KLBatchManager::InitInstance(work.filePath(QStringLiteral("manager")));
    KLBatchManager* manager = KLBatchManager::Instance();
    QVERIFY(manager);
    struct Run
    {
        std::unique_ptr<QSignalSpy> finished;
        std::unique_ptr<QSignalSpy> aborted;
        std::unique_ptr<QSignalSpy> written;
    };
    std::vector<Run> runs;
    for (int i = 0; i < 3; ++i)
    {
        const QString batch = WaitBatch(work, QString::number(i), 2);
        QVERIFY(!batch.isEmpty());
        KLBatchManager::KLBatchSession* session = manager->CreateBatchSession();
        QVERIFY(session);
        runs.push_back({std::make_unique<QSignalSpy>(session, &KLBatchManager::KLBatchSession::Finished),
                        std::make_unique<QSignalSpy>(session, &KLBatchManager::KLBatchSession::Aborted),
                        std::make_unique<QSignalSpy>(session, &KLBatchManager::KLBatchSession::FileProcessed)});
        session->Process(batch);
    }
    QProcess* first = manager->findChild<QProcess*>();
    QVERIFY(first);
    const qint64 firstPid = first->processId();
    QVERIFY(firstPid > 0);
    if (!EndedWhileStopped(firstPid))
        QSKIP("The system gives no descriptor of a process to wait on.");

    for (const Run& run : runs)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!run.finished->isEmpty() || !run.aborted->isEmpty(), 120000);
        QCOMPARE(run.aborted->size(), 0);
        QCOMPARE(run.written->size(), 2);
    }
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QDir(work.filePath(QStringLiteral("out%1").arg(i))).entryList(QDir::Files).size(), 2);
    QProcess* next = manager->findChild<QProcess*>();
    QVERIFY(next);
    QVERIFY(next->processId() != firstPid);
}

// Another program's run is in work (paused) when the server's wait for its
// editor, who never connects, ends: the server goes on, the run ends whole
// once resumed, and then the server ends by itself. The server's parent, its
// editor, is a shell; this process is the other program. A machine too slow
// to start the run within the wait is given a longer one.
void TestBatchPipeWait::othersRunOutlastsTheWait()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    const QString batch = WaitBatch(work, QString(), 12);
    QVERIFY(!batch.isEmpty());
    const QString id = QStringLiteral("o");
    for (int wait = 2000;; wait *= 2)
    {
        PipeServer server;
        server.process.setProgram(QStringLiteral("/bin/sh"));
        server.process.setArguments({QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\" & wait $!"), tree.Program(),
                                     server.name, QString::number(wait)});
        server.process.start();
        QVERIFY(server.process.waitForStarted(30000));
        QVERIFY(QTest::qWaitFor([&server] { return server.TryConnect(); }, VARNEX_TRY_TIMEOUT_MS));
        QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
        QSignalSpy down(server.client, &KLPipeSession::SessionDown);
        server.client->Send(QStringLiteral("0"), PipeData(id));
        server.client->Send(QStringLiteral("5"),
                            PipeData(id, batch, qint32(2), qint32(2), qint32(2), qint32(3), qint32(2)));
        server.client->Send(QStringLiteral("2"), PipeData(id));
        QVERIFY(QTest::qWaitFor([&] { return PipeReplyCount(replies, "12") > 0 || !down.isEmpty(); },
                                VARNEX_TRY_TIMEOUT_MS));
        if (PipeReplyCount(replies, "12") == 0)
        {
            QVERIFY2(wait < 64000, "the run never started within the server's wait");
            QVERIFY(server.process.waitForFinished(60000));
            continue;
        }
        const QString overdue =
            QStringLiteral("No connection within %1 ms; the server ends once the runs in work have ended.").arg(wait);
        QVERIFY(QTest::qWaitFor(
            [&] { return PipeLogHas(PipeLogLines(), overdue) || server.process.state() != QProcess::Running; },
            VARNEX_TRY_TIMEOUT_MS));
        QCOMPARE(server.process.state(), QProcess::Running);
        QVERIFY(down.isEmpty());
        server.client->Send(QStringLiteral("3"), PipeData(id));
        QTRY_VERIFY(PipeReplyCount(replies, "6") > 0 || !down.isEmpty());
        QCOMPARE(PipeReplyCount(replies, "6"), 1);
        QCOMPARE(PipeReplyCount(replies, "9"), 12);
        QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 12);
        QVERIFY(server.process.waitForFinished(60000));
        QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.process.exitCode(), 0);
        QVERIFY(PipeLogHas(PipeLogLines(), QStringLiteral("The runs in work have ended and the editor has not "
                                                          "connected; the server ends.")));
        break;
    }
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeWait, PipeChildSanitizer)
#include "tst_batchpipewait.moc"
