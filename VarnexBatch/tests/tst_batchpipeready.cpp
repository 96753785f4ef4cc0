// A fresh server and its editor: other processes that connect and close again
// and again, as a status check does, never end the server; the editor's batch
// manager connects as soon as its server listens, and a batch asked for
// before then waits for the connection, is created and runs to its end.

#include "BatchPipeTestSupport.h"
#include "KLBatchManager.h"

using namespace BatchPipeTest;

class TestBatchPipeReady : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void othersComingAndGoingLeaveTheServer();
    void batchAskedAtOnceRuns_data();
    void batchAskedAtOnceRuns();
};

namespace
{
// Another process that connects to the server's socket, asks something and
// closes the connection once an answer has come, over and over, until it is
// ended, as a status check does: each connection answered and closed is told
// on its report pipe. Before the socket is there, it keeps trying. It asks
// to start the same session twice, which the server answers.
class ReadyKnocker
{
public:
    bool Start(const QString& socketPath)
    {
        const QByteArray ask = PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("k")))
            + PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("k")));
        struct sockaddr_un address;
        if (!PipeSocketAddress(socketPath, address))
            return false;
        int reports[2];
        if (::pipe(reports) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::alarm(300);
            ::close(reports[0]);
            // The pace of a busy status check; it only spares the processors.
            const struct timespec pause = {0, 5 * 1000 * 1000};
            for (;;)
            {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (fd < 0)
                    ::_exit(3);
                char answer = 0;
                const bool answered =
                    ::connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) == 0
                    && ::write(fd, ask.constData(), size_t(ask.size())) == ask.size() && ::read(fd, &answer, 1) == 1;
                ::close(fd);
                if (answered && ::write(reports[1], "k", 1) != 1)
                    ::_exit(4);
                ::nanosleep(&pause, nullptr);
            }
        }
        ::close(reports[1]);
        if (m_pid < 0)
        {
            ::close(reports[0]);
            return false;
        }
        m_reports = reports[0];
        return ::fcntl(m_reports, F_SETFL, ::fcntl(m_reports, F_GETFL) | O_NONBLOCK) == 0;
    }
    // The connections answered and closed so far.
    int Knocks()
    {
        char bytes[256];
        ssize_t read = 0;
        while ((read = ::read(m_reports, bytes, sizeof(bytes))) > 0)
            m_knocks += int(read);
        return m_knocks;
    }
    ~ReadyKnocker()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_reports >= 0)
            ::close(m_reports);
    }

private:
    pid_t m_pid = -1;
    int m_reports = -1;
    int m_knocks = 0;
};
} // namespace

void TestBatchPipeReady::init()
{
    // Each test counts the servers it started by their logs.
    QVERIFY(QDir(PipeLogFolder()).removeRecursively());
}

void TestBatchPipeReady::cleanup()
{
    KLBatchManager::ReleaseInstance();
    KLBatchManager::SetServerProgramForTesting(QString(), 0);
}

// The server has not served its editor yet while another process connects and
// closes many times: it goes on, and then serves its editor's session.
void TestBatchPipeReady::othersComingAndGoingLeaveTheServer()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer server;
    ReadyKnocker knocker;
    QVERIFY(knocker.Start(KLPipeSession::SocketPath(server.name)));
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(knocker.Knocks() >= 20 || server.process.state() != QProcess::Running);
    QCOMPARE(server.process.state(), QProcess::Running);
    QVERIFY(QTest::qWaitFor([&server] { return server.TryConnect(); }, VARNEX_TRY_TIMEOUT_MS));
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const int before = knocker.Knocks();
    QTRY_VERIFY(knocker.Knocks() >= before + 20);
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    QCOMPARE(PipeLogFiles().size(), 1);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

void TestBatchPipeReady::batchAskedAtOnceRuns_data()
{
    QTest::addColumn<bool>("knocked");
    QTest::newRow("alone") << false;
    QTest::newRow("others connect and close meanwhile") << true;
}

// The manager starts its server and is asked for a batch at once, before the
// server listens. The batch waits for the connection, which comes as soon as
// the server listens: the manager's own reconnection is set far beyond the
// test's wait, so only the server's word can bring it. The one server started
// runs the whole batch, however often others connect and close meanwhile.
void TestBatchPipeReady::batchAskedAtOnceRuns()
{
    QFETCH(bool, knocked);
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    QVERIFY(PipeFortyPhotos(document, work));
    ReadyKnocker knocker;
    if (knocked)
        QVERIFY(knocker.Start(KLPipeSession::SocketPath(pipeTestName)));

    KLBatchManager::SetServerProgramForTesting(tree.Program(), 600000);
    KLBatchManager::InitInstance(work.filePath(QStringLiteral("manager")));
    KLBatchManager::KLBatchSession* session = KLBatchManager::Instance()->CreateBatchSession();
    QVERIFY(session);
    QSignalSpy finished(session, &KLBatchManager::KLBatchSession::Finished);
    QSignalSpy aborted(session, &KLBatchManager::KLBatchSession::Aborted);
    QSignalSpy written(session, &KLBatchManager::KLBatchSession::FileProcessed);
    session->Process(document.Serialize());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !aborted.isEmpty(), 120000);
    QCOMPARE(aborted.size(), 0);
    QCOMPARE(written.size(), 40);
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 40);
    if (knocked)
    {
        const int before = knocker.Knocks();
        QTRY_VERIFY(knocker.Knocks() >= before + 20);
    }
    // One server was started, and it still serves.
    QCOMPARE(PipeLogFiles().size(), 1);
    KLBatchManager::KLBatchSession* next = KLBatchManager::Instance()->CreateBatchSession();
    QVERIFY(next);
    QSignalSpy nextFinished(next, &KLBatchManager::KLBatchSession::Finished);
    next->Process(KLBatchDocument(nullptr).Serialize());
    QTRY_COMPARE(nextFinished.size(), 1);
    QCOMPARE(PipeLogFiles().size(), 1);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeReady, PipeChildSanitizer)
#include "tst_batchpipeready.moc"
