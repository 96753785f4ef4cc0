// Frames that hold the server's pipes: connections that announce large
// frames, stall inside them or send them all at once fill its room, while the
// connection being served and new ones are still answered.

#include "BatchPipeTestSupport.h"

#include <QtNetwork/QLocalSocket>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>

using namespace BatchPipeTest;

namespace
{
// A peer in a thread of its own that starts its session on a connection and
// runs an empty batch on it through one frame of the largest size (the
// batch's fields, then padding from a shared block), then reads until the
// batch's end comes back. Socket calls and value types only.
class LargeFramePeer
{
public:
    LargeFramePeer(int fd, const QString& id, const QByteArray& fields, const QByteArray& block,
                   const QElapsedTimer& clock)
        : m_fd(fd)
        , m_start(PipeFrame(QStringLiteral("0"), PipeData(id)))
        , m_fields(fields)
        , m_block(block)
        , m_clock(clock)
    {
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    }
    ~LargeFramePeer()
    {
        // Wakes a peer still waiting for the server.
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    void Start()
    {
        m_thread = std::thread([this] { m_answered = Run(); });
    }
    // Nanoseconds from the clock's start to the batch's end; 0 while it has
    // not come, -1 once the connection was lost.
    qint64 Answered() const { return m_answered; }

private:
    qint64 Run()
    {
        // The name "5" (4 + 2 bytes) and the data's length (4) fill the rest
        // of the payload.
        const quint32 dataSize = quint32(KLPipeSession::MaxFrameSize - 10);
        QByteArray head;
        {
            QDataStream stream(&head, QIODevice::WriteOnly);
            stream << qint32(KLPipeSession::MaxFrameSize) << QStringLiteral("5") << dataSize;
        }
        if (!Send(m_start.constData(), m_start.size()) || !Send(head.constData(), head.size())
            || !Send(m_fields.constData(), m_fields.size()))
            return -1;
        for (qint64 left = qint64(dataSize) - m_fields.size(); left > 0; left -= m_block.size())
        {
            if (!Send(m_block.constData(), qMin<qint64>(left, m_block.size())))
                return -1;
        }
        for (;;)
        {
            uchar length[4];
            if (!Receive(reinterpret_cast<char*>(length), 4))
                return -1;
            const qint32 size = qFromBigEndian<qint32>(length);
            if (size < 0)
                return -1;
            QByteArray payload(size, Qt::Uninitialized);
            if (!Receive(payload.data(), size))
                return -1;
            QDataStream stream(payload);
            QString name;
            stream >> name;
            if (name == QLatin1String("6"))
                return m_clock.nsecsElapsed();
        }
    }
    bool Send(const char* bytes, qint64 size)
    {
        while (size > 0)
        {
            const ssize_t written = ::send(m_fd, bytes, size_t(size), MSG_NOSIGNAL);
            if (written <= 0 && errno != EINTR)
                return false;
            if (written > 0)
            {
                bytes += written;
                size -= written;
            }
        }
        return true;
    }
    bool Receive(char* bytes, qint64 size)
    {
        while (size > 0)
        {
            const ssize_t read = ::recv(m_fd, bytes, size_t(size), 0);
            if (read <= 0 && (read == 0 || errno != EINTR))
                return false;
            if (read > 0)
            {
                bytes += read;
                size -= read;
            }
        }
        return true;
    }

    const int m_fd;
    const QByteArray m_start;
    const QByteArray m_fields;
    const QByteArray m_block;
    const QElapsedTimer& m_clock;
    std::thread m_thread;
    std::atomic<qint64> m_answered{0};
};
} // namespace

class TestBatchPipeFrames : public QObject
{
    Q_OBJECT
private slots:
    void announcedFramesLeaveOthersServed();
    void stalledFramesLeaveOthersServed_data();
    void stalledFramesLeaveOthersServed();
    void largeFramesAtOnceAllAnswered_data();
    void largeFramesAtOnceAllAnswered();
    void framesPassTricklingOnes_data();
    void framesPassTricklingOnes();
};

void TestBatchPipeFrames::announcedFramesLeaveOthersServed()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer server;
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    QByteArray start(4, '\0');
    qToBigEndian<qint32>(KLPipeSession::MaxFrameSize, start.data());
    start += QByteArray(1024, 'x');
    std::vector<std::unique_ptr<QLocalSocket>> holders;
    for (int i = 0; i < 2; ++i)
    {
        holders.push_back(std::make_unique<QLocalSocket>());
        holders.back()->connectToServer(KLPipeSession::SocketPath(server.name));
        QVERIFY(holders.back()->waitForConnected(30000));
        holders.back()->write(start);
        QVERIFY(holders.back()->waitForBytesWritten(30000));
        QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    }
    KLPipeSession later(server.name, nullptr);
    QVERIFY(later.WaitForConnected(30000));
    later.Send(QStringLiteral("0"), PipeData(QStringLiteral("t")));
    QVERIFY(PipePing(&later, QStringLiteral("t")) >= 0);
    for (const auto& holder : holders)
        QCOMPARE(holder->state(), QLocalSocket::ConnectedState);
    holders.clear();
    QVERIFY(PipeServedToTheEnd(server, &later, QStringLiteral("t")));
}

void TestBatchPipeFrames::stalledFramesLeaveOthersServed_data()
{
    QTest::addColumn<int>("stalled");
    QTest::newRow("4 connections") << 4;
    QTest::newRow("8 connections") << 8;
}

// Connections that each send 127 MiB of a 128 MiB frame and stop fill the
// room of the pipes: a connection that was being served goes on being served
// throughout, a new one is too, and the server stays up after they close.
void TestBatchPipeFrames::stalledFramesLeaveOthersServed()
{
    QFETCH(int, stalled);
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(PipeStartMeasuredServer(server, tree));

    const QByteArray length = [] {
        QByteArray bytes(4, '\0');
        qToBigEndian<qint32>(KLPipeSession::MaxFrameSize, bytes.data());
        return bytes;
    }();
    const qint64 frameBytes = 4 + KLPipeSession::MaxFrameSize - 1024 * 1024;
    // Every connection writes from the same block, as far as the server reads.
    const QByteArray block(1024 * 1024, 'x');
    std::vector<int> connections;
    std::vector<qint64> sent(size_t(stalled), 0);
    const auto closeAll = [&connections] {
        for (const int fd : connections)
            ::close(fd);
        connections.clear();
    };
    for (int i = 0; i < stalled; ++i)
    {
        connections.push_back(PipeRawConnection(server.name));
        if (connections.back() < 0)
        {
            closeAll();
            QFAIL("no raw connection");
        }
    }
    // However the room is shared out, the server takes four connections'
    // frames' worth before every connection waits.
    const qint64 taken = qMin(stalled, 4) * frameBytes;
    qint64 total = 0;
    qint64 nextPing = 64 * 1024 * 1024;
    qint64 slowestPing = 0;
    while (total < taken)
    {
        std::vector<struct pollfd> polled;
        for (int i = 0; i < stalled; ++i)
        {
            if (sent[size_t(i)] < frameBytes)
                polled.push_back({connections[size_t(i)], POLLOUT, 0});
        }
        if (polled.empty() || ::poll(polled.data(), polled.size(), 60000) <= 0)
            break;
        for (int i = 0, p = 0; i < stalled; ++i)
        {
            qint64& done = sent[size_t(i)];
            if (done >= frameBytes || !(polled[size_t(p++)].revents & POLLOUT))
                continue;
            const char* from = done < 4 ? length.constData() + done : block.constData();
            const qint64 size = done < 4 ? 4 - done : qMin<qint64>(block.size(), frameBytes - done);
            const ssize_t written = ::send(connections[size_t(i)], from, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0)
            {
                done += written;
                total += written;
            }
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
            {
                closeAll();
                QFAIL(qPrintable(QStringLiteral("connection %1 was closed after %2 bytes").arg(i).arg(done)));
            }
        }
        if (total >= nextPing)
        {
            nextPing += 64 * 1024 * 1024;
            const qint64 time = PipePing(server.client, QStringLiteral("s"));
            if (time < 0)
                break;
            slowestPing = qMax(slowestPing, time);
        }
    }
    if (total < taken)
    {
        closeAll();
        QFAIL(qPrintable(QStringLiteral("the server took %1 bytes, not %2").arg(total).arg(taken)));
    }

    // The room is full now: the served connection and new ones are answered.
    const qint64 resident = PipeResidentKb(server.process.processId());
    std::vector<std::unique_ptr<KLPipeSession>> later;
    qint64 slowestNew = 0;
    for (int i = 0; i < 3; ++i)
    {
        const qint64 served = PipeSlowestPing(server.client, QStringLiteral("s"), 5);
        later.push_back(std::make_unique<KLPipeSession>(server.name, nullptr));
        const bool connected = later.back()->WaitForConnected(30000);
        const QString id = QStringLiteral("t%1").arg(i);
        if (connected)
            later.back()->Send(QStringLiteral("0"), PipeData(id));
        const qint64 fresh = connected ? PipeSlowestPing(later.back().get(), id, 5) : -1;
        if (served < 0 || fresh < 0)
        {
            closeAll();
            QFAIL(qPrintable(QStringLiteral("round %1: served %2 ns, new %3 ns").arg(i).arg(served).arg(fresh)));
        }
        slowestPing = qMax(slowestPing, served);
        slowestNew = qMax(slowestNew, fresh);
    }
    qInfo("%d stalled connections, %lld bytes written: server resident %lld MiB; slowest round trip of the "
          "served connection %.1f ms, of a new one %.1f ms",
          stalled, total, resident / 1024, slowestPing / 1e6, slowestNew / 1e6);

    closeAll();
    QVERIFY(PipeServedToTheEnd(server, later.back().get(), QStringLiteral("t2")));
}

void TestBatchPipeFrames::largeFramesAtOnceAllAnswered_data()
{
    QTest::addColumn<int>("senders");
    QTest::newRow("5 frames") << 5;
    QTest::newRow("8 frames") << 8;
}

// Connections that each send one whole frame of the largest size at the same
// moment are all answered as the room comes free, none dropped for waiting,
// while the connection being served is answered throughout. The server's
// memory stays within the room of its pipes and goes back once the frames
// have been handled.
void TestBatchPipeFrames::largeFramesAtOnceAllAnswered()
{
    QFETCH(int, senders);
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(PipeStartMeasuredServer(server, tree));
    const qint64 pid = server.process.processId();

    const QString emptyBatch = KLBatchDocument(nullptr).Serialize();
    const QByteArray block(1024 * 1024, '\0');
    QElapsedTimer clock;
    std::vector<std::unique_ptr<LargeFramePeer>> peers;
    for (int i = 0; i < senders; ++i)
    {
        const int fd = PipeRawConnection(server.name);
        QVERIFY(fd >= 0);
        const QString id = QStringLiteral("b%1").arg(i);
        peers.push_back(std::make_unique<LargeFramePeer>(
            fd, id, PipeData(id, emptyBatch, qint32(2), qint32(2), qint32(2), qint32(0), qint32(2)), block, clock));
    }
    QVERIFY(PipeResetPeakResident(pid));
    const qint64 baseline = PipeResidentKb(pid);
    clock.start();
    for (const auto& peer : peers)
        peer->Start();
    const auto finished = [&peers] {
        for (const auto& peer : peers)
        {
            if (peer->Answered() == 0)
                return false;
        }
        return true;
    };
    qint64 worstPing = 0;
    while (!finished())
    {
        const qint64 ping = PipePing(server.client, QStringLiteral("s"));
        QVERIFY2(ping >= 0, "the served connection was not answered");
        worstPing = qMax(worstPing, ping);
    }
    const qint64 peak = PipeResidentKb(pid, QByteArrayLiteral("VmHWM:"));
    QStringList times;
    for (const auto& peer : peers)
        times << (peer->Answered() < 0 ? QStringLiteral("dropped") : QString::number(peer->Answered() / 1e9, 'f', 1));
    qInfo("%d frames of %d bytes: answered after %s s; slowest round trip of the served connection %.1f ms; server "
          "resident %lld MiB before, peak %lld MiB",
          senders, KLPipeSession::MaxFrameSize, qPrintable(times.join(QStringLiteral(", "))), worstPing / 1e6,
          baseline / 1024, peak / 1024);
    for (const auto& peer : peers)
        QVERIFY2(peer->Answered() > 0, qPrintable(times.join(QStringLiteral(", "))));

    // The frames' room is the most they hold at once; the sanitizer's shadow
    // adds an eighth of what is held.
    qint64 allowedKb = (KLPipeSession::MaxBufferedBytes + 32 * 1024 * 1024) / 1024;
#ifdef __SANITIZE_ADDRESS__
    allowedKb += allowedKb / 8;
#endif
    QVERIFY2(peak - baseline <= allowedKb, qPrintable(QString::number((peak - baseline) / 1024)));
    // Once handled, the frames' memory goes back to the system.
    QTRY_VERIFY_WITH_TIMEOUT(PipeResidentKb(pid) - baseline <= 32 * 1024, 30000);
    qInfo("server resident %lld MiB after the frames", PipeResidentKb(pid) / 1024);
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

void TestBatchPipeFrames::framesPassTricklingOnes_data()
{
    QTest::addColumn<int>("tricklingMiB");
    QTest::addColumn<bool>("fromEditor");
    // The trickling frames fill all the room of other clients' frames.
    QTest::newRow("the editor's frame") << 128 << true;
    // The trickling frames leave room beside them, in which another client's
    // frame fits.
    QTest::newRow("another client's frame that fits the free room") << 120 << false;
}

// Frames of another process that arrive just inside the rate rule fill the
// room of other clients' frames, and one more of them waits for room. A frame
// of 2 MiB of the editor, or of another client when it fits in the room left,
// is answered while all of them are still arriving.
void TestBatchPipeFrames::framesPassTricklingOnes()
{
    QFETCH(int, tricklingMiB);
    QFETCH(bool, fromEditor);
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const qint32 length = tricklingMiB * 1024 * 1024;
    const int admitted = PipeOthersAdmitted(length);
    // One more than are admitted, which waits for room; each of them takes over
    // a minute and a half to arrive whole.
    PipeOtherProcess others;
    QVERIFY(PipeStartTricklingRuns(others, server.name, length, admitted + 1));
    QTRY_COMPARE(others.Count(PipeOtherProcess::Flowing), admitted);

    const int probeSize = 2 * 1024 * 1024;
    QElapsedTimer clock;
    clock.start();
    PipeOtherProcess client;
    if (fromEditor)
    {
        QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
        server.client->Send(QStringLiteral("5"), PipePaddedRun(QStringLiteral("s"), probeSize));
        QTRY_VERIFY(!replies.isEmpty() && replies.last().at(0).toString() == QLatin1String("6"));
    }
    else
    {
        const QString id = QStringLiteral("p");
        QVERIFY(client.Start(KLPipeSession::SocketPath(server.name),
                             {{PipeFrame(QStringLiteral("0"), PipeData(id))
                                   + PipeFrame(QStringLiteral("5"), PipePaddedRun(id, probeSize)),
                               0}}));
        QTRY_VERIFY(client.Reported(0, PipeOtherProcess::Answered));
    }
    qInfo("%d frames of %d MiB arriving, one more waiting: a frame of 2 MiB answered after %.1f ms", admitted,
          tricklingMiB, clock.nsecsElapsed() / 1e6);
    QCOMPARE(others.Count(PipeOtherProcess::Answered), 0);
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    QCOMPARE(others.Count(PipeOtherProcess::Flowing), admitted);
    client.Kill();
    others.Kill();
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeFrames, PipeChildSanitizer)
#include "tst_batchpipeframes.moc"
