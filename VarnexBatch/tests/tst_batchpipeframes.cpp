// Frames that hold the server's pipes: connections that announce large
// frames or stall inside them fill its room, while the connection being
// served and new ones are still answered.

#include "BatchPipeTestSupport.h"

#include <QtNetwork/QLocalSocket>

#include <cerrno>
#include <memory>
#include <vector>

#include <poll.h>

using namespace BatchPipeTest;

class TestBatchPipeFrames : public QObject
{
    Q_OBJECT
private slots:
    void announcedFramesLeaveOthersServed();
    void stalledFramesLeaveOthersServed_data();
    void stalledFramesLeaveOthersServed();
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
    server.process.setProcessEnvironment(PromptFreeingEnvironment());
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);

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

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeFrames, PipeChildSanitizer)
#include "tst_batchpipeframes.moc"
