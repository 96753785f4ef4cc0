// One pipe name, one server: while a server runs, a second server of its name
// does not listen, not even when the first one's socket has gone, and the
// first one listens again without removing a socket that is not its own. A
// lock file that no live process holds does not keep the name, whatever it
// holds; one that is no regular file of this user is named for what it is.

#include "BatchPipeTestSupport.h"

#include <pwd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>

using namespace BatchPipeTest;

class TestBatchPipeName : public QObject
{
    Q_OBJECT
private slots:
    void secondServerNeverListens();
    void othersSocketStays();
    void leftLockFileIsTaken_data();
    void leftLockFileIsTaken();
    void unusableLockFileIsNamed_data();
    void unusableLockFileIsNamed();
};

namespace
{
// How long the second server waits for its first connection, in milliseconds:
// it ends by itself then, which ends the look at the socket path.
constexpr int nameSecondServerWait = 5000;

// Every creation and removal of the file at a path, as the system reports
// them: none is missed between two looks.
class NameFileEvents
{
public:
    explicit NameFileEvents(const QString& path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_name(QFile::encodeName(QFileInfo(path).fileName()))
    {
        if (m_fd >= 0
            && ::inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).path()).constData(),
                                   IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)
                < 0)
        {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~NameFileEvents()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool IsValid() const { return m_fd >= 0; }
    // Reads what has come since the last look.
    void Read()
    {
        alignas(struct inotify_event) char buffer[4096];
        for (;;)
        {
            const ssize_t got = ::read(m_fd, buffer, sizeof(buffer));
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event) + event->len);
                if (event->len == 0 || m_name != event->name)
                    continue;
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    ++created;
                if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                    ++removed;
            }
        }
    }
    // Forgets what has been read.
    void Reset()
    {
        Read();
        created = 0;
        removed = 0;
    }

    int created = 0;
    int removed = 0;

private:
    int m_fd;
    QByteArray m_name;
};

// A socket of this process listening at path; -1 when it cannot be made.
int NameOwnSocket(const QString& path)
{
    struct sockaddr_un address;
    if (!PipeSocketAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0
        && (::bind(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(fd, 4) != 0))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A stopped server whose socket has gone, as when its accepting failed: it
// listens again once it goes on (NameServerGoesOn), not before.
bool NameServerWithoutSocket(BatchServerTest::Tree& tree, PipeServer& server)
{
    return server.StartServing(tree, QStringLiteral("s")) && PipePing(server.client, QStringLiteral("s")) >= 0
        && ::kill(pid_t(server.process.processId()), SIGSTOP) == 0
        && QFile::remove(KLPipeSession::SocketPath(server.name));
}

bool NameServerGoesOn(PipeServer& server)
{
    return ::kill(pid_t(server.process.processId()), SIGCONT) == 0;
}
} // namespace

// A second server starts while the first one's socket is gone, as when an
// editor is started again while its old server still waits for it: the
// second does not listen, and the first, going on while the second runs,
// listens again and keeps its socket until the second has ended by itself.
void TestBatchPipeName::secondServerNeverListens()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    const QString socket = KLPipeSession::SocketPath(server.name);
    QVERIFY(NameServerWithoutSocket(tree, server));
    NameFileEvents events(socket);
    QVERIFY(events.IsValid());

    PipeServer second;
    QVERIFY(second.Start(tree, false, {QString::number(nameSecondServerWait)}));
    // It has found the name taken, or taken it.
    QTRY_VERIFY(PipeAnyLogHas(QStringLiteral("(another server of this name runs)")) || QFileInfo::exists(socket));
    QVERIFY(NameServerGoesOn(server));
    QTRY_COMPARE(PipeListener(server.name), server.process.processId());
    events.Read();
    QCOMPARE(events.removed, 0);
    QCOMPARE(events.created, 1);
    events.Reset();
    QVERIFY(second.process.waitForFinished(60000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    events.Read();
    qInfo("While both servers ran: the socket made %d times and removed %d times", events.created, events.removed);
    QCOMPARE(events.removed, 0);
    QCOMPARE(events.created, 0);
    const std::unique_ptr<KLPipeSession> later = PipeServedAnew(server.name, QStringLiteral("t"));
    QVERIFY(later);
    QCOMPARE(PipeListener(server.name), server.process.processId());
    QVERIFY(PipeServedToTheEnd(server, later.get(), QStringLiteral("t")));
}

// Another process's socket takes the path while the server's is gone: the
// server leaves it there, with a log line, and listens again once it has gone.
void TestBatchPipeName::othersSocketStays()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    const QString socket = KLPipeSession::SocketPath(server.name);
    QVERIFY(NameServerWithoutSocket(tree, server));
    const int own = NameOwnSocket(socket);
    QVERIFY(own >= 0);
    NameFileEvents events(socket);
    QVERIFY(events.IsValid());

    QVERIFY(NameServerGoesOn(server));
    // The server has looked at the path and left the socket there, or taken
    // the path.
    QTRY_VERIFY(PipeAnyLogHas(QStringLiteral("the server listens again once it has gone.")) || [&events] {
        events.Read();
        return events.removed > 0;
    }());
    events.Read();
    QCOMPARE(events.removed, 0);
    QCOMPARE(events.created, 0);
    QCOMPARE(PipeListener(server.name), qint64(::getpid()));
    ::close(own);
    QVERIFY(QFile::remove(socket));

    QTRY_COMPARE(PipeListener(server.name), server.process.processId());
    const std::unique_ptr<KLPipeSession> later = PipeServedAnew(server.name, QStringLiteral("t"));
    QVERIFY(later);
    QCOMPARE(PipeListener(server.name), server.process.processId());
    QVERIFY(PipeServedToTheEnd(server, later.get(), QStringLiteral("t")));
}

void TestBatchPipeName::leftLockFileIsTaken_data()
{
    // What the lock file beside the socket holds, and whether another live
    // process holds its lock when the server starts.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("held");
    // A run that ended between making the lock file and writing it.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("no lock") << QByteArray("not a lock\n\x01\xff\n") << false;
    QTest::newRow("a killed server's") << QByteArray("2147483646\nVarnexBatch\n\n") << false;
    QTest::newRow("empty, held") << QByteArray() << true;
    QTest::newRow("no lock, held") << QByteArray("not a lock\n") << true;
}

// A lock file left beside the socket is taken by the next server, which
// listens and serves; while another process holds its lock, the server waits
// for the name and listens once that process has let it go.
void TestBatchPipeName::leftLockFileIsTaken()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, held);
    // Only this row's server logs.
    QVERIFY(QDir(PipeLogFolder()).removeRecursively());
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer server;
    const QString socket = KLPipeSession::SocketPath(server.name);
    const QString lock = socket + QStringLiteral(".lock");
    QVERIFY(BatchServerTest::Tree::Write(lock, contents));
    int holder = -1;
    if (held)
    {
        holder = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QVERIFY(::flock(holder, LOCK_EX | LOCK_NB) == 0);
    }
    QVERIFY(server.Start(tree));
    if (held)
    {
        QTRY_VERIFY(PipeAnyLogHas(QStringLiteral("(another server of this name runs)")));
        QVERIFY(!QFileInfo::exists(socket));
        ::close(holder);
    }
    QVERIFY(QTest::qWaitFor([&server] { return server.TryConnect(); }, VARNEX_TRY_TIMEOUT_MS));
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    QCOMPARE(PipeFileText(lock).section(QLatin1Char('\n'), 0, 0).toLongLong(), server.process.processId());
    QCOMPARE(PipeAnyLogHas(QStringLiteral("is listened on.")), held);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(lock));
}

void TestBatchPipeName::unusableLockFileIsNamed_data()
{
    // What takes the lock file's place, and the words naming it.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("kind");
    QTest::newRow("link") << QStringLiteral("link") << QStringLiteral("a symbolic link");
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("a FIFO");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("a folder");
    QTest::newRow("another user's file") << QStringLiteral("others") << QStringLiteral("a regular file");
}

// Something that is no regular file of this user lies where the lock file of
// the pipe's name goes: the server never takes the name, leaves the thing as
// it is, and logs what it is, where and whose, not that another server runs.
void TestBatchPipeName::unusableLockFileIsNamed()
{
    QFETCH(QString, object);
    QFETCH(QString, kind);
    QVERIFY(QDir(PipeLogFolder()).removeRecursively());
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    PipeServer server;
    const QString socket = KLPipeSession::SocketPath(server.name);
    const QString lock = socket + QStringLiteral(".lock");
    const QByteArray native = QFile::encodeName(lock);
    // Whatever an earlier row left goes.
    QFile::remove(lock);
    QDir().rmdir(lock);
    const struct passwd* user = ::getpwuid(::geteuid());
    QVERIFY(user);
    QString owner = QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(user->pw_name)).arg(::geteuid());
    if (object == QLatin1String("link"))
    {
        QVERIFY(BatchServerTest::Tree::Write(work.filePath(QStringLiteral("target")), "x"));
        QVERIFY(QFile::link(work.filePath(QStringLiteral("target")), lock));
    }
    else if (object == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (object == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(lock));
    else
    {
        if (::geteuid() != 0)
            QSKIP("Giving a file to another user needs root.");
        uid_t other = 54321;
        while (::getpwuid(other))
            ++other;
        QVERIFY(BatchServerTest::Tree::Write(lock, QByteArray()));
        QCOMPARE(::chown(native.constData(), other, other), 0);
        owner = QStringLiteral("uid %1").arg(other);
    }
    struct stat before;
    QCOMPARE(::lstat(native.constData(), &before), 0);
    // Without a connection the server ends by itself a second later.
    QVERIFY(server.Start(tree, false, {QStringLiteral("1000")}));
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
    const QString words = QStringLiteral("Error to listen pipe: %1: The lock file %2 is %3 owned by %4, not a regular file "
                                         "of this user; it is not used.")
                              .arg(server.name, lock, kind, owner);
    const QStringList lines = PipeLogLines();
    QVERIFY2(PipeLogHas(lines, words), qPrintable(lines.join('\n')));
    QVERIFY(!PipeLogHas(lines, QStringLiteral("(another server of this name runs)")));
    QVERIFY(!QFileInfo::exists(socket));
    struct stat after;
    QCOMPARE(::lstat(native.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    if (object == QLatin1String("folder"))
        QVERIFY(QDir().rmdir(lock));
    else
        QVERIFY(QFile::remove(lock));
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeName, PipeChildSanitizer)
#include "tst_batchpipename.moc"
