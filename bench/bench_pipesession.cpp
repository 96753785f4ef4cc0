// Frames of 1 KB and 10 MB between two pipe sessions (a client end and a
// server end in one process), against a bare QLocalSocket pair writing and
// reading the same length-prefixed frames on the main thread. "Throughput"
// sends a burst of frames per iteration; "RoundTrip" sends one frame that the
// other end sends back.

#include "KLPipeSession.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
// Keeps the work of an iteration measurable without piling up too much data: 1024 bytes gives 256
// frames, so 256 KiB per burst, while 10 MiB gives 4 frames, so 40 MiB.
int BenchBurst(qint64 size)
{
    return size <= 1024 ? 256 : 4;
}

// A client session and the server session over its accepted socket.
struct SessionPair
{
    SessionPair()
    {
        const QString name = QStringLiteral("\\\\.\\pipe\\BenchPipe");
        // A socket file left behind by a run that crashed would make listen fail on Unix, so the
        // name is cleared first.
        QLocalServer::removeServer(KLPipeSession::SocketPath(name));
        server.listen(KLPipeSession::SocketPath(name));
        client.reset(new KLPipeSession(name, nullptr));
        client->WaitForConnected(5000);
        // No event loop runs during set-up, so the blocking wait is what lets the server pick up
        // the connection before nextPendingConnection is asked for it.
        server.waitForNewConnection(5000);
        accepted.reset(new KLPipeSession(server.nextPendingConnection(), nullptr));
        accepted->RunReadCycle();
    }
    // Declared first so that it is destroyed last: the accepted socket is a child of the server,
    // and both sessions are gone before the server deletes its children.
    QLocalServer server;
    std::unique_ptr<KLPipeSession> client;
    std::unique_ptr<KLPipeSession> accepted;
};


void BM_SessionThroughput(benchmark::State& state)
{
    SessionPair pair;
    const QByteArray data(int(state.range(0)), 'x');
    const int burst = BenchBurst(state.range(0));
    for (auto _ : state)
    {
        QEventLoop loop;
        int seen = 0;
        // With loop as the context object the lambda runs in this thread even if the signal comes
        // from another one, so seen needs no lock.
        auto connection = QObject::connect(pair.accepted.get(), &KLPipeSession::IncomingMessage, &loop, [&]() {
            if (++seen == burst)
                loop.quit();
        });
        for (int i = 0; i < burst; ++i)
            pair.client->Send(QStringLiteral("7"), data);
        loop.exec();
        // The lambda refers to seen, which dies before loop does, so the connection is cut while
        // both still exist.
        QObject::disconnect(connection);
    }
    // Counts payload in one direction only: at 1024 bytes, 256 * 1024 = 262144 bytes per
    // iteration.
    state.SetBytesProcessed(state.iterations() * burst * state.range(0));
}

void BM_SessionRoundTrip(benchmark::State& state)
{
    SessionPair pair;
    const QByteArray data(int(state.range(0)), 'x');
    // The echo is connected once and serves all iterations; it sends the name back unchanged with
    // the payload.
    QObject::connect(pair.accepted.get(), &KLPipeSession::IncomingMessage, pair.accepted.get(),
                     [&pair](QString name, QByteArray payload) { pair.accepted->Send(name, payload); });
    for (auto _ : state)
    {
        QEventLoop loop;
        // Connected before the send, so the reply cannot arrive unnoticed.
        auto connection = QObject::connect(pair.client.get(), &KLPipeSession::IncomingMessage, &loop, &QEventLoop::quit);
        pair.client->Send(QStringLiteral("7"), data);
        loop.exec();
        QObject::disconnect(connection);
    }
}

// The bare pair: length-prefixed frames on two sockets of the main thread.
class BareEnd : public QObject
{
public:
    explicit BareEnd(QLocalSocket* socket)
        : m_socket(socket)
    {
        connect(socket, &QLocalSocket::readyRead, this, &BareEnd::Read);
    }
    // Writes a 4-byte big-endian length, then the payload: 1024 bytes go out as 00 00 04 00 and
    // the data. The length is a qint32, which bounds the payload size.
    void Send(const QByteArray& payload)
    {
        uchar length[4];
        qToBigEndian<qint32>(payload.size(), length);
        m_socket->write(reinterpret_cast<const char*>(length), 4);
        m_socket->write(payload);
    }
    // Must be set before a full frame arrives, since calling an empty std::function throws. The
    // throughput run leaves the client's unset because nothing is sent back to it.
    std::function<void(const QByteArray&)> onFrame;

private:
    // One readyRead may bring part of a frame or several, so bytes gather in m_buffer and every
    // complete frame is handed on. With 1500 bytes buffered and frames of 1024, the first takes
    // 1028 and the other 472 wait for more.
    void Read()
    {
        m_buffer += m_socket->readAll();
        while (m_buffer.size() >= 4)
        {
            const qint32 length = qFromBigEndian<qint32>(m_buffer.constData());
            if (m_buffer.size() < 4 + length)
                return;
            const QByteArray frame = m_buffer.mid(4, length);
            // The frame leaves the buffer before the callback runs, so the buffer already starts
            // at the next prefix whatever the callback does.
            m_buffer.remove(0, 4 + length);
            onFrame(frame);
        }
    }
    QLocalSocket* m_socket;
    QByteArray m_buffer;
};

struct BarePair
{
    BarePair()
    {
        const QString path = KLPipeSession::SocketPath(QStringLiteral("BenchBare"));
        QLocalServer::removeServer(path);
        server.listen(path);
        client.connectToServer(path);
        client.waitForConnected(5000);
        server.waitForNewConnection(5000);
        accepted = server.nextPendingConnection();
        clientEnd.reset(new BareEnd(&client));
        serverEnd.reset(new BareEnd(accepted));
    }
    QLocalServer server;
    QLocalSocket client;
    // Owned by server as its child; the two ends only borrow their sockets and are destroyed
    // before them.
    QLocalSocket* accepted = nullptr;
    std::unique_ptr<BareEnd> clientEnd;
    std::unique_ptr<BareEnd> serverEnd;
};

void BM_BareThroughput(benchmark::State& state)
{
    BarePair pair;
    const QByteArray data(int(state.range(0)), 'x');
    const int burst = BenchBurst(state.range(0));
    for (auto _ : state)
    {
        QEventLoop loop;
        int seen = 0;
        // Replaced in each iteration before anything is sent, because it refers to that
        // iteration's loop and seen.
        pair.serverEnd->onFrame = [&](const QByteArray&) {
            if (++seen == burst)
                loop.quit();
        };
        for (int i = 0; i < burst; ++i)
            pair.clientEnd->Send(data);
        loop.exec();
    }
    state.SetBytesProcessed(state.iterations() * burst * state.range(0));
}

void BM_BareRoundTrip(benchmark::State& state)
{
    BarePair pair;
    const QByteArray data(int(state.range(0)), 'x');
    pair.serverEnd->onFrame = [&pair](const QByteArray& frame) { pair.serverEnd->Send(frame); };
    for (auto _ : state)
    {
        QEventLoop loop;
        pair.clientEnd->onFrame = [&loop](const QByteArray&) { loop.quit(); };
        pair.clientEnd->Send(data);
        loop.exec();
    }
}

// Real time is used because the main thread's processor time would leave out waiting in the event
// loop and work done on other threads.
BENCHMARK(BM_SessionThroughput)->Arg(1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareThroughput)->Arg(1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SessionRoundTrip)->Arg(1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareRoundTrip)->Arg(1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, as their event loops and socket notifications depend
    // on it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
