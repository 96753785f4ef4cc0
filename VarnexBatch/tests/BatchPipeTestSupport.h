#pragma once
// Shared parts of the tests of the server program over its pipe: a server
// started directly with a bare client, round trips, its log and swap files,
// raw connections and an editor in a child process that can be killed.

#include "BatchServerTestSupport.h"
#include "BatchServerTree.h"
#include "KLPipeSession.h"
#include "KLPrivateFolder.h"
#include "VNApplication.h"

#include <QtCore/QDataStream>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BatchPipeTest
{
inline const QString pipeTestName = QStringLiteral("\\\\.\\pipe\\VarnexBatch");

inline QString PipeLogFolder()
{
    return VNApplication::GetUserDataFolder() + QStringLiteral("/batchlog");
}

inline QStringList PipeLogFiles()
{
    return QDir(PipeLogFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files);
}

inline QStringList PipeLogLines()
{
    const QStringList files = PipeLogFiles();
    if (files.size() != 1)
        return {};
    QFile file(PipeLogFolder() + QLatin1Char('/') + files.first());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

inline bool PipeLogHas(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines)
    {
        if (line.endsWith(text))
            return true;
    }
    return false;
}

// A file where the server's log folder goes, so that a server started
// meanwhile has no log file; the place is free again once it goes.
class PipeLogFolderBlocked
{
public:
    PipeLogFolderBlocked()
    {
        QDir(PipeLogFolder()).removeRecursively();
        made = BatchServerTest::WriteBytes(PipeLogFolder(), QByteArray());
    }
    ~PipeLogFolderBlocked() { QFile::remove(PipeLogFolder()); }
    PipeLogFolderBlocked(const PipeLogFolderBlocked&) = delete;
    PipeLogFolderBlocked& operator=(const PipeLogFolderBlocked&) = delete;

    bool made = false;
};

inline QString PipeFileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// True when a log of the folder, whichever server wrote it, has a line
// ending in text.
inline bool PipeAnyLogHas(const QString& text)
{
    for (const QString& file : PipeLogFiles())
    {
        if (PipeLogHas(PipeFileText(PipeLogFolder() + QLatin1Char('/') + file).split(QLatin1Char('\n')), text))
            return true;
    }
    return false;
}

template <class... Fields>
inline QByteArray PipeData(const Fields&... fields)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    (stream << ... << fields);
    return data;
}

// Children run without the leak report. The environment is set once, before
// any thread runs: changing it later races the threads that read it (the log
// reads the time zone).
inline void PipeChildSanitizer()
{
    qputenv("ASAN_OPTIONS", "detect_leaks=0");
}

// A child meant to crash also runs with the sanitizer's own signal handlers off.
inline QProcessEnvironment CrashingChildEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("detect_leaks=0:handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:"
                                      "handle_sigill=0:allow_user_segv_handler=1"));
    return environment;
}

// A child whose freed memory is given back at once rather than held by the
// sanitizer, so that its resident size shows what it holds.
inline QProcessEnvironment PromptFreeingEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:quarantine_size_mb=0"));
    return environment;
}

// The process of a server, which may run in a mount namespace of its own,
// where what it sees of the file system can be changed without touching the
// machine's, nicer than the test, or within a bound of address space.
class PipeServerProcess : public QProcess
{
public:
    bool ownMountNamespace = false;
    // The niceness that the server starts with; the test's when 0.
    int niceness = 0;
    // The server's bound of address space in bytes; none when 0.
    rlim_t addressSpace = 0;

protected:
    // In the child, before the program starts; the namespace stays the
    // parent's when the machine gives none.
    void setupChildProcess() override
    {
        if (ownMountNamespace)
            ::unshare(CLONE_NEWNS);
        if (niceness > 0)
            ::setpriority(PRIO_PROCESS, 0, niceness);
        if (addressSpace > 0)
        {
            const struct rlimit bound = {addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &bound);
        }
    }
};

// A server of the tree started directly, and a bare client connected to it.
struct PipeServer
{
    bool Start(BatchServerTest::Tree& tree, bool crashes = false, const QStringList& more = {})
    {
        if (crashes)
            process.setProcessEnvironment(CrashingChildEnvironment());
        process.setProgram(tree.Program());
        process.setArguments(QStringList{name} + more);
        process.start();
        return process.waitForStarted(30000);
    }
    // Makes the tree, starts the server and connects the client.
    bool StartConnected(BatchServerTest::Tree& tree)
    {
        return tree.Make() && Start(tree) && QTest::qWaitFor([this] { return TryConnect(); }, 60000);
    }
    // Makes the tree, starts the server, connects the client and starts the
    // client's session of that id.
    bool StartServing(BatchServerTest::Tree& tree, const QString& id)
    {
        if (!StartConnected(tree))
            return false;
        client->Send(QStringLiteral("0"), PipeData(id));
        return true;
    }
    // One connection attempt once the server's socket is there; each attempt
    // is heard out before the next, as a new one would drop a connection
    // being made.
    bool TryConnect()
    {
        if (process.state() != QProcess::Running || !QFileInfo::exists(KLPipeSession::SocketPath(name)))
            return false;
        if (!client)
            client = new KLPipeSession(name, nullptr);
        else if (!client->IsConnected())
            client->Reconnect(name);
        return client->WaitForConnected(10000) || client->IsConnected();
    }
    ~PipeServer()
    {
        delete client;
        if (process.state() != QProcess::NotRunning)
        {
            process.kill();
            process.waitForFinished(30000);
        }
    }

    QString name = pipeTestName;
    PipeServerProcess process;
    KLPipeSession* client = nullptr;
};

// One round trip on a started session: the run of an empty batch, from its
// message to its end (message 6), in nanoseconds; -1 when no end came.
inline qint64 PipePing(KLPipeSession* client, const QString& id)
{
    static const QString emptyBatch = KLBatchDocument(nullptr).Serialize();
    QSignalSpy replies(client, &KLPipeSession::IncomingMessage);
    QElapsedTimer timer;
    timer.start();
    client->Send(QStringLiteral("5"),
                 PipeData(id, emptyBatch, qint32(2), qint32(2), qint32(2), qint32(0), qint32(2)));
    while (replies.isEmpty() || replies.last().at(0).toString() != QLatin1String("6"))
    {
        if (!replies.wait(60000))
            return -1;
    }
    return timer.nsecsElapsed();
}

// The fastest of a few round trips, so that a busy machine's delays count less.
inline qint64 PipeFastestPing(KLPipeSession* client, const QString& id)
{
    qint64 fastest = -1;
    for (int i = 0; i < 15; ++i)
    {
        const qint64 time = PipePing(client, id);
        if (time < 0)
            return -1;
        fastest = fastest < 0 ? time : qMin(fastest, time);
    }
    return fastest;
}

// The resident memory of a process in kB, or with "VmHWM:" its peak; -1 when
// unknown.
inline qint64 PipeResidentKb(qint64 pid, const QByteArray& field = QByteArrayLiteral("VmRSS:"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
    {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// How many threads of the server serve a connection; -1 when unknown.
inline int PipeConnectionThreads(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (!tasks.exists())
        return -1;
    int threads = 0;
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        QFile name(tasks.filePath(tid + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "KLPipeSession")
            ++threads;
    }
    return threads;
}

// The lowest descriptor number that a process has free, which is the one its
// next descriptor takes; -1 when unknown.
inline int PipeLowestFreeDescriptor(qint64 pid)
{
    const QDir folder(QStringLiteral("/proc/%1/fd").arg(pid));
    if (!folder.exists())
        return -1;
    QSet<int> open;
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        open.insert(name.toInt());
    int lowest = 0;
    while (open.contains(lowest))
        ++lowest;
    return lowest;
}

// Starts the peak resident memory of a process of ours again from what it
// holds now.
inline bool PipeResetPeakResident(qint64 pid)
{
    QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Starts serving the session "s" on a server whose freed memory goes back at
// once, so that its resident size shows what it holds, and waits until a
// round trip on the session has been answered.
inline bool PipeStartMeasuredServer(PipeServer& server, BatchServerTest::Tree& tree)
{
    server.process.setProcessEnvironment(PromptFreeingEnvironment());
    return server.StartServing(tree, QStringLiteral("s")) && PipePing(server.client, QStringLiteral("s")) >= 0;
}

// The swap folder of the tests' servers, in the private folder of the
// temporary folder, which need not be that of their sockets.
inline QString PipeSwapFolder()
{
    return KLPrivateFolder::PrepareTemporary(QDir::tempPath());
}

// The swap files whose lock names the process pid.
inline QStringList PipeSwapFilesOf(qint64 pid)
{
    QStringList found;
    const QDir folder(PipeSwapFolder());
    for (const QString& lock : folder.entryList({QStringLiteral("*.swap.lock")}, QDir::Files))
    {
        QFile file(folder.filePath(lock));
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed().toLongLong() == pid)
            found << folder.filePath(lock.chopped(5));
    }
    return found;
}

// A batch of 40 photos in work's "in" folder, written into its "out" folder.
inline bool PipeFortyPhotos(KLBatchDocument& document, const QTemporaryDir& work)
{
    BatchServerTest::PlainOutput(document.GetOutputSettings(), work.filePath(QStringLiteral("out")));
    for (int i = 0; i < 40; ++i)
    {
        const QString path = work.filePath(QStringLiteral("in/p%1.png").arg(i, 2, 10, QLatin1Char('0')));
        if (!BatchServerTest::WritePicture(path, 300, 200, qRgba(i, 0, 0, 255)))
            return false;
        document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(path), QModelIndex());
    }
    return true;
}

// How many of the replies are the message.
inline int PipeReplyCount(const QSignalSpy& replies, const char* message)
{
    return int(std::count_if(replies.cbegin(), replies.cend(), [message](const QList<QVariant>& reply) {
        return reply.at(0).toString() == QLatin1String(message);
    }));
}

// Makes the tree, starts the server and connects its client, starts a run of
// 40 photos into work's "out" folder on the session "s" and waits until the
// first of them has been written: the replies to the client from the
// session's start on, or null when no photo was written.
inline std::unique_ptr<QSignalSpy> PipeRunUntilFirstWritten(PipeServer& server, BatchServerTest::Tree& tree,
                                                            const QTemporaryDir& work)
{
    KLBatchDocument document(nullptr);
    if (!server.StartConnected(tree) || !PipeFortyPhotos(document, work))
        return nullptr;
    std::unique_ptr<QSignalSpy> replies(new QSignalSpy(server.client, &KLPipeSession::IncomingMessage));
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("5"), PipeData(QStringLiteral("s"), document.Serialize(), qint32(2), qint32(2),
                                                      qint32(2), qint32(3), qint32(2)));
    if (!QTest::qWaitFor([&replies] { return PipeReplyCount(*replies, "9") > 0; }, 60000))
        return nullptr;
    return replies;
}

// Opens count sessions on the client, named by the prefix and their number,
// and waits until the server has taken them: a run on the last one ends after
// every start before it.
inline bool PipeOpenSessions(KLPipeSession* client, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        client->Send(QStringLiteral("0"), PipeData(prefix + QString::number(i)));
    return PipePing(client, prefix + QString::number(count - 1)) >= 0;
}

// A reply's session id and, for a log message, its text.
inline QString PipeReplyId(const QList<QVariant>& reply, QString* text = nullptr)
{
    QDataStream stream(reply.at(1).toByteArray());
    QString id;
    stream >> id;
    if (text)
        stream >> *text;
    return id;
}

// The slowest of a few round trips, in nanoseconds; -1 when one got no end.
inline qint64 PipeSlowestPing(KLPipeSession* client, const QString& id, int count)
{
    qint64 slowest = 0;
    for (int i = 0; i < count; ++i)
    {
        const qint64 time = PipePing(client, id);
        if (time < 0)
            return -1;
        slowest = qMax(slowest, time);
    }
    return slowest;
}

// The address of the socket file at path, for a plain connect or bind; false
// when the path does not fit in one.
inline bool PipeSocketAddress(const QString& path, struct sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// A raw connection to the server's socket that writes without waiting; -1
// when it cannot connect.
inline int PipeRawConnection(const QString& name)
{
    struct sockaddr_un address;
    if (!PipeSocketAddress(KLPipeSession::SocketPath(name), address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) != 0
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The process listening on the pipe's socket: the peer of a new connection
// to it; -1 without one.
inline qint64 PipeListener(const QString& name)
{
    const int fd = PipeRawConnection(name);
    if (fd < 0)
        return -1;
    struct ucred peer = {};
    socklen_t size = sizeof(peer);
    const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    ::close(fd);
    return known ? qint64(peer.pid) : -1;
}

// True when the server has closed its end of a raw connection.
inline bool PipeRawClosed(int fd)
{
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// A new client that the server serves: its start and run of the session id
// are answered. A connection that the server closes at once is tried again
// until the deadline.
inline std::unique_ptr<KLPipeSession> PipeServedAnew(const QString& name, const QString& id)
{
    const QDeadlineTimer deadline(VARNEX_TRY_TIMEOUT_MS);
    while (!deadline.hasExpired())
    {
        std::unique_ptr<KLPipeSession> client(new KLPipeSession(name, nullptr));
        if (!client->WaitForConnected(30000))
            continue;
        QSignalSpy replies(client.get(), &KLPipeSession::IncomingMessage);
        QSignalSpy down(client.get(), &KLPipeSession::SessionDown);
        client->Send(QStringLiteral("0"), PipeData(id));
        client->Send(QStringLiteral("5"), PipeData(id, QString(), qint32(2), qint32(2), qint32(2), qint32(0), qint32(2)));
        (void)QTest::qWaitFor([&] { return !down.isEmpty() || !replies.isEmpty(); }, 60000);
        if (!replies.isEmpty() && down.isEmpty())
            return client;
    }
    return nullptr;
}

// Once other connections have gone: the server's own client (session "s")
// and a later one are still answered, the server ends on the close message,
// and its log refuses no one.
inline bool PipeServedToTheEnd(PipeServer& server, KLPipeSession* later, const QString& laterId)
{
    if (PipePing(server.client, QStringLiteral("s")) < 0 || PipePing(later, laterId) < 0
        || server.process.state() != QProcess::Running)
        return false;
    server.client->Send(QStringLiteral("21"), QByteArray());
    if (!server.process.waitForFinished(60000) || server.process.exitCode() != 0)
        return false;
    for (const QString& line : PipeLogLines())
    {
        if (line.contains(QLatin1String("refused")))
        {
            qWarning("%s", qPrintable(line));
            return false;
        }
    }
    return true;
}

// Inputs in.../A/a.png, A/bad.png, A/B/b.png and c.png, as the input model
// holds them.
inline void PipeNestedInputs(KLBatchDocument& document, const QString& root)
{
    using namespace BatchServerTest;
    WritePicture(root + QStringLiteral("/A/a.png"), 5, 4, qRgba(10, 0, 0, 255));
    WriteBytes(root + QStringLiteral("/A/bad.png"), "broken");
    WritePicture(root + QStringLiteral("/A/B/b.png"), 6, 4, qRgba(20, 0, 0, 255));
    WritePicture(root + QStringLiteral("/c.png"), 7, 4, qRgba(30, 0, 0, 255));
    document.GetInputModel()->InsertBranch(
        FolderNode(root + QStringLiteral("/A"),
                   {FileNode(root + QStringLiteral("/A/a.png")), FileNode(root + QStringLiteral("/A/bad.png")),
                    FolderNode(root + QStringLiteral("/A/B"), {FileNode(root + QStringLiteral("/A/B/b.png"))})}),
        QModelIndex());
    document.GetInputModel()->InsertBranch(FileNode(root + QStringLiteral("/c.png")), QModelIndex());
}

// A frame as the pipe carries it: the payload's length, then the message name
// and the data block.
inline QByteArray PipeFrame(const QString& message, const QByteArray& data)
{
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream << message << data;
    }
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<qint32>(qint32(payload.size()), frame.data());
    return frame + payload;
}

// The data of a run of an empty batch on the session id, padded with zeros
// to the given size.
inline QByteArray PipePaddedRun(const QString& id, int size)
{
    static const QString emptyBatch = KLBatchDocument(nullptr).Serialize();
    const QByteArray fields = PipeData(id, emptyBatch, qint32(2), qint32(2), qint32(2), qint32(0), qint32(2));
    return fields + QByteArray(qMax(0, size - fields.size()), '\0');
}

// Connections of another process than the one that started the server: a
// child that opens them all, writes each its opening bytes and then the zeros
// that follow them, a first burst at once and the rest at a steady rate,
// reads and drops whatever comes (unless told not to read), and reports
// through a pipe what becomes of each connection. Plain system calls only, as
// befits a child of a threaded process; whatever it uses is made before it is
// forked.
class PipeOtherProcess
{
public:
    enum Report
    {
        // Connected.
        Opened,
        // More of its bytes taken than the server holds of a frame that it
        // has not admitted: the server reads them.
        Flowing,
        // Something came back.
        Answered,
        // The server closed the connection.
        Closed,
        // The awaited bytes came back.
        Awaited,
        Reports
    };
    struct Connection
    {
        Connection(const QByteArray& opening = QByteArray(), qint64 following = 0,
                   const QByteArray& awaited = QByteArray())
            : opening(opening)
            , following(following)
            , awaited(awaited)
        {
        }

        QByteArray opening;
        qint64 following;
        // Bytes to be told of when they come back, such as a reply's frame;
        // at most AwaitedBytes of them.
        QByteArray awaited;
        // False for a connection that leaves whatever comes unread.
        bool reading = true;
    };
    static constexpr int AwaitedBytes = 64;

    // True once the child runs; its reports come as they happen.
    bool Start(const QString& socketPath, const std::vector<Connection>& connections, qint64 burst = 0,
               qint64 rate = 0)
    {
        struct sockaddr_un address;
        if (!PipeSocketAddress(socketPath, address) || connections.size() > 255)
            return false;
        for (const Connection& connection : connections)
        {
            if (connection.awaited.size() > AwaitedBytes)
                return false;
        }
        int reports[2];
        if (::pipe(reports) != 0)
            return false;
        m_seen.assign(connections.size(), 0);
        std::vector<State> states(connections.size());
        std::vector<struct pollfd> polled(connections.size());
        const QByteArray zeros(1024 * 1024, '\0');
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::alarm(300);
            ::close(reports[0]);
            const auto report = [&reports](size_t connection, Report what) {
                const char bytes[2] = {char(what), char(connection)};
                if (::write(reports[1], bytes, 2) != 2)
                    ::_exit(5);
            };
            for (size_t i = 0; i < connections.size(); ++i)
            {
                states[i].fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (states[i].fd < 0
                    || ::connect(states[i].fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) != 0
                    || ::fcntl(states[i].fd, F_SETFL, ::fcntl(states[i].fd, F_GETFL) | O_NONBLOCK) != 0)
                    ::_exit(3);
                report(i, Opened);
            }
            for (;;)
            {
                struct timespec now;
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                const qint64 ms = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
                size_t open = 0;
                for (size_t i = 0; i < connections.size(); ++i)
                {
                    State& state = states[i];
                    const Connection& connection = connections[i];
                    // One that reads nothing learns from the last poll that
                    // the server has closed it.
                    bool closed = (polled[i].revents & (POLLHUP | POLLERR)) != 0;
                    polled[i] = {state.fd, short(connection.reading ? POLLIN : 0), 0};
                    if (state.fd < 0)
                        continue;
                    char buffer[4096];
                    ssize_t got = 0;
                    if (connection.reading)
                    {
                        got = ::recv(state.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
                        closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
                    }
                    if (got > 0 && !state.answered)
                    {
                        state.answered = true;
                        report(i, Answered);
                    }
                    // The last bytes that came, as many as are awaited.
                    const int awaited = connection.awaited.size();
                    for (ssize_t b = 0; b < got && awaited > 0 && !state.awaitedSeen; ++b)
                    {
                        if (state.lastSize == awaited)
                            std::memmove(state.last, state.last + 1, size_t(--state.lastSize));
                        state.last[state.lastSize++] = buffer[b];
                        if (state.lastSize == awaited
                            && std::memcmp(state.last, connection.awaited.constData(), size_t(awaited)) == 0)
                        {
                            state.awaitedSeen = true;
                            report(i, Awaited);
                        }
                    }
                    const qint64 opening = connection.opening.size();
                    if (!closed && state.sent < opening + connection.following)
                    {
                        if (state.sent == opening && state.followingSince < 0)
                            state.followingSince = ms;
                        const qint64 due = state.sent < opening
                            ? opening
                            : opening
                                + qMin(connection.following, burst + (ms - state.followingSince) * rate / 1000);
                        const char* from = state.sent < opening ? connection.opening.constData() + state.sent
                                                                : zeros.constData();
                        const qint64 size = qMin<qint64>(due - state.sent, state.sent < opening ? opening - state.sent
                                                                                               : zeros.size());
                        const ssize_t written =
                            size > 0 ? ::send(state.fd, from, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT) : 0;
                        if (written > 0)
                            state.sent += written;
                        else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                            closed = true;
                    }
                    if (state.sent > FlowingBytes && !state.flowing)
                    {
                        state.flowing = true;
                        report(i, Flowing);
                    }
                    if (closed)
                    {
                        ::close(state.fd);
                        state.fd = -1;
                        report(i, Closed);
                        continue;
                    }
                    ++open;
                }
                if (open == 0)
                    ::_exit(0);
                ::poll(polled.data(), polled.size(), 10);
            }
        }
        ::close(reports[1]);
        m_reports = reports[0];
        ::fcntl(m_reports, F_SETFL, ::fcntl(m_reports, F_GETFL) | O_NONBLOCK);
        return m_pid > 0;
    }
    // How many connections have made that report.
    int Count(Report report)
    {
        ReadReports();
        return int(std::count_if(m_seen.cbegin(), m_seen.cend(), [report](int seen) { return seen & (1 << report); }));
    }
    bool Reported(int connection, Report report)
    {
        ReadReports();
        return (m_seen.at(size_t(connection)) & (1 << report)) != 0;
    }
    pid_t Pid() const { return m_pid; }
    // Ends the child, which closes its connections.
    void Kill()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_reports >= 0)
            ::close(m_reports);
        m_reports = -1;
    }
    ~PipeOtherProcess() { Kill(); }

    // What the server holds at most of a frame's bytes before it admits the
    // frame: the socket's buffer and the system's, with room to spare.
    static constexpr qint64 FlowingBytes = 4 * 1024 * 1024;

private:
    struct State
    {
        int fd = -1;
        qint64 sent = 0;
        qint64 followingSince = -1;
        bool flowing = false;
        bool answered = false;
        char last[AwaitedBytes];
        int lastSize = 0;
        bool awaitedSeen = false;
    };
    void ReadReports()
    {
        char bytes[2];
        while (m_reports >= 0 && ::read(m_reports, bytes, 2) == 2)
            m_seen.at(size_t(uchar(bytes[1]))) |= 1 << bytes[0];
    }

    pid_t m_pid = -1;
    int m_reports = -1;
    std::vector<int> m_seen;
};

// Other processes, each of which starts a session on each of its
// connections and then sends the frames that followingFor gives for the
// session's id as fast as it can; the sessions are named "f" and the numbers
// of the process and the connection, as "f0-1".
class PipeFlood
{
public:
    bool Start(const QString& name, int processes, int perProcess,
               const std::function<QByteArray(const QString&)>& followingFor)
    {
        for (int p = 0; p < processes; ++p)
        {
            std::vector<PipeOtherProcess::Connection> connections;
            for (int i = 0; i < perProcess; ++i)
            {
                const QString id = QStringLiteral("f%1-%2").arg(p).arg(i);
                PipeOtherProcess::Connection connection;
                connection.opening = PipeFrame(QStringLiteral("0"), PipeData(id)) + followingFor(id);
                connections.push_back(connection);
            }
            m_processes.push_back(std::make_unique<PipeOtherProcess>());
            if (!m_processes.back()->Start(KLPipeSession::SocketPath(name), connections))
                return false;
        }
        return true;
    }
    // How many connections of all processes have made that report.
    int Count(PipeOtherProcess::Report report)
    {
        int reported = 0;
        for (const auto& process : m_processes)
            reported += process->Count(report);
        return reported;
    }
    // Ends the processes, which closes their connections.
    void Kill() { m_processes.clear(); }

private:
    std::vector<std::unique_ptr<PipeOtherProcess>> m_processes;
};

// How many frames of the given length from clients other than the editor
// the server admits at once: the room it keeps for them.
inline int PipeOthersAdmitted(qint64 length)
{
    const qint64 othersRoom =
        KLPipeSession::MaxBufferedBytes - KLPipeSession::KeptSmallFrameBytes - KLPipeSession::ReservedBytes;
    return int(othersRoom / length);
}

// Starts count connections of others on the server named, each the session
// start of "h" and its number and then a run frame of the given length: its
// head and the run's fields at once, the zeros that pad it in a first burst
// and then a little above the lowest rate, so that each takes long to arrive
// whole.
inline bool PipeStartTricklingRuns(PipeOtherProcess& others, const QString& name, qint32 length, int count)
{
    std::vector<PipeOtherProcess::Connection> trickling;
    for (int i = 0; i < count; ++i)
    {
        const QString id = QStringLiteral("h%1").arg(i);
        // The name "5" (4 + 2 bytes) and the data's length (4) come first.
        QByteArray head;
        {
            QDataStream stream(&head, QIODevice::WriteOnly);
            stream << length << QStringLiteral("5") << quint32(length - 10);
        }
        const QByteArray fields = PipePaddedRun(id, 0);
        PipeOtherProcess::Connection connection;
        connection.opening = PipeFrame(QStringLiteral("0"), PipeData(id)) + head + fields;
        connection.following = length - 10 - fields.size();
        trickling.push_back(connection);
    }
    return others.Start(KLPipeSession::SocketPath(name), trickling, 2 * PipeOtherProcess::FlowingBytes,
                        KLPipeSession::MinFrameRate * 5 / 4);
}

// How far an editor got before it was killed.
enum PipeEditorStage
{
    PipeNoEditor,
    PipeEditorConnected,
    PipeEditorSession
};

// An editor in a child process of its own, so that it can be killed as an
// editor is: it connects to the server's socket, writes its frames, tells the
// parent so and reads whatever comes until it is killed. Plain system calls
// only, as befits a child of a threaded process.
class PipeEditorProcess
{
public:
    // True once the child has connected and written the bytes.
    bool Start(const QString& socketPath, const QByteArray& bytes)
    {
        struct sockaddr_un address;
        if (!PipeSocketAddress(socketPath, address))
            return false;
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::alarm(120);
            ::close(ready[0]);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) != 0)
                ::_exit(3);
            for (qint64 written = 0; written < bytes.size();)
            {
                const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
                if (n <= 0)
                    ::_exit(4);
                written += n;
            }
            const char signal = 1;
            if (::write(ready[1], &signal, 1) != 1)
                ::_exit(5);
            char buffer[4096];
            while (::read(fd, buffer, sizeof(buffer)) > 0)
            {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char signal = 0;
        const bool connected = m_pid > 0 && ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        return connected;
    }
    // Kills the child as a killed editor is killed; true when it was still
    // there to be killed.
    bool Kill()
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        const bool killed = ::waitpid(m_pid, &status, 0) == m_pid && WIFSIGNALED(status)
            && WTERMSIG(status) == SIGKILL;
        m_pid = -1;
        return killed;
    }
    ~PipeEditorProcess() { Kill(); }

private:
    pid_t m_pid = -1;
};
} // namespace BatchPipeTest
