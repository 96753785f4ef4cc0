// A server that the system does not show its descriptors, as in a sandbox
// without a readable /proc: its editor's connections are served in the room
// kept for them all the same; past that room, and for other processes, a
// connection whose descriptors cannot be counted is closed.

#include "BatchPipeTestSupport.h"
#include "KLTaskManager.h"

#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace BatchPipeTest;

class TestBatchPipeUncounted : public QObject
{
    Q_OBJECT
private slots:
    void editorServedInItsRoom_data();
    void editorServedInItsRoom();
};

namespace
{
// What hiding /proc from a process came to.
enum UncountedHiding
{
    UncountedHidden,
    // The process runs in the test's own mount namespace: the machine gave
    // it none of its own, and the test's must stay as it is.
    UncountedSharedNamespace,
    UncountedNotPermitted
};

// Mounts an empty folder over /proc in the mount namespace of the process,
// from a child of ours: joining a namespace takes a single thread. The
// namespace's mounts are made private first, so that nothing reaches the
// machine's.
UncountedHiding UncountedHideProc(qint64 pid)
{
    const QByteArray target = QStringLiteral("/proc/%1/ns/mnt").arg(pid).toLatin1();
    struct stat own;
    struct stat theirs;
    if (::stat("/proc/self/ns/mnt", &own) != 0 || ::stat(target.constData(), &theirs) != 0)
        return UncountedNotPermitted;
    if (own.st_ino == theirs.st_ino && own.st_dev == theirs.st_dev)
        return UncountedSharedNamespace;
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int ns = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
        if (ns < 0 || ::setns(ns, CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
            ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return UncountedNotPermitted;
    return UncountedHidden;
}

// Raw connections of the test, the server's editor, closed with it.
struct UncountedConnections
{
    ~UncountedConnections()
    {
        for (int fd : fds)
            ::close(fd);
    }
    // Whether the server serves a new connection: its session start and run
    // are answered, or it is closed. False when neither comes.
    bool Served(const QString& name, const QString& id, bool& served)
    {
        const int fd = PipeRawConnection(name);
        if (fd < 0)
            return false;
        fds.push_back(fd);
        const QByteArray frames =
            PipeFrame(QStringLiteral("0"), PipeData(id))
            + PipeFrame(QStringLiteral("5"), PipeData(id, QString(), qint32(2), qint32(2), qint32(2), qint32(0), qint32(2)));
        // A connection closed at once may be closed before the frames go.
        if (::send(fd, frames.constData(), size_t(frames.size()), MSG_NOSIGNAL) != frames.size())
        {
            served = false;
            return PipeRawClosed(fd);
        }
        const auto answered = [fd] {
            char byte;
            return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
        };
        if (!QTest::qWaitFor([&] { return answered() || PipeRawClosed(fd); }, 60000))
            return false;
        served = answered();
        return true;
    }

    std::vector<int> fds;
};
} // namespace

void TestBatchPipeUncounted::editorServedInItsRoom_data()
{
    // New connections of the editor, besides the one it has, and how many
    // of them are served.
    QTest::addColumn<int>("editors");
    QTest::addColumn<int>("served");
    // Whether another process connects too.
    QTest::addColumn<bool>("other");
    const int room = KLTaskManager::KeptEditorConnections - 1;
    QTest::newRow("the editor's kept room") << room << room << false;
    QTest::newRow("the editor past its kept room") << room + 1 << room << false;
    QTest::newRow("another process") << 0 << 0 << true;
}

void TestBatchPipeUncounted::editorServedInItsRoom()
{
    QFETCH(int, editors);
    QFETCH(int, served);
    QFETCH(bool, other);
    BatchServerTest::Tree tree;
    PipeServer server;
    server.process.ownMountNamespace = true;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    switch (UncountedHideProc(server.process.processId()))
    {
    case UncountedSharedNamespace:
        QSKIP("The machine gives the server no mount namespace of its own.");
    case UncountedNotPermitted:
        QSKIP("The machine does not let the test mount over /proc in the server's mount namespace.");
    case UncountedHidden:
        break;
    }

    UncountedConnections connections;
    for (int i = 0; i < editors; ++i)
    {
        bool isServed = false;
        QVERIFY(connections.Served(server.name, QStringLiteral("e%1").arg(i), isServed));
        QCOMPARE(isServed, i < served);
    }
    if (other)
    {
        PipeOtherProcess others;
        PipeOtherProcess::Connection connection;
        connection.opening = PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("o")));
        QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), {connection}));
        QTRY_VERIFY(others.Reported(0, PipeOtherProcess::Closed));
        QVERIFY(!others.Reported(0, PipeOtherProcess::Answered));
    }
    const bool refused = other || editors > served;
    QCOMPARE(PipeLogHas(PipeLogLines(),
                        QStringLiteral("Connections refused: the descriptors left to the server cannot be counted.")),
             refused);
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeUncounted, PipeChildSanitizer)
#include "tst_batchpipeuncounted.moc"
