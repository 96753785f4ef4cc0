// A pipe frame gives the heap's free memory back to the system once it has
// gone, but only when enough of its bytes really came: bytes that a peer
// only announced take no memory worth giving back.

#include "BatchTestSupport.h"
#include "KLPipeBudget.h"
#include "KLPipeSession.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

class tst_pipeheap : public QObject
{
    Q_OBJECT

private slots:
    void heapGivenBackForBytesReceived_data();
    void heapGivenBackForBytesReceived();
};

void tst_pipeheap::heapGivenBackForBytesReceived_data()
{
    // A frame of its payload's length, of which the peer sends that many
    // bytes and closes; with -1 it sends the whole frame, a message, and
    // stays.
    QTest::addColumn<qint32>("length");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("returns");
    const qint32 eight = 8 * 1024 * 1024;
    QTest::newRow("8 MiB announced, then closed") << eight << 0 << 0;
    QTest::newRow("half of 8 MiB sent, then closed") << eight << eight / 2 << 0;
    QTest::newRow("128 MiB announced, 1 MiB sent, then closed") << KLPipeSession::MaxFrameSize << 1024 * 1024 << 0;
    QTest::newRow("8 MiB of 12 MiB sent, then closed") << eight + eight / 2 << eight << 1;
    QTest::newRow("8 MiB sent whole") << eight << -1 << 1;
}

void tst_pipeheap::heapGivenBackForBytesReceived()
{
    QFETCH(qint32, length);
    QFETCH(int, sent);
    QFETCH(int, returns);
    const QString name = QStringLiteral("\\\\.\\pipe\\PipeHeap");
    BatchTest::RawServer server(name);
    QVERIFY(server.Listen());
    KLPipeSession session(name, nullptr);
    QVERIFY(session.WaitForConnected(30000));
    std::unique_ptr<QLocalSocket> peer(server.Accept(30000));
    QVERIFY(peer);
    QSignalSpy incoming(&session, &KLPipeSession::IncomingMessage);
    QSignalSpy down(&session, &KLPipeSession::SessionDown);
    const int before = KLPipeFrameBytes::HeapReturns();
    const qint64 held = KLPipeBudget::Process().Held();
    if (sent < 0)
    {
        // The name "5" and the data's length take 10 bytes of the payload.
        BatchTest::WriteAll(peer.get(), BatchTest::Frame(QStringLiteral("5"), QByteArray(length - 10, 'd')));
        QTRY_COMPARE(incoming.count(), 1);
        QCOMPARE(incoming.at(0).at(1).toByteArray().size(), length - 10);
        QTRY_COMPARE(KLPipeFrameBytes::HeapReturns() - before, returns);
    }
    else
    {
        BatchTest::WriteAll(peer.get(), BatchTest::LengthBytes(length) + QByteArray(sent, 'd'));
        peer->disconnectFromServer();
        // The session drops the frame before it reports its connection down.
        QTRY_COMPARE(down.count(), 1);
        QCOMPARE(incoming.count(), 0);
        QCOMPARE(KLPipeFrameBytes::HeapReturns() - before, returns);
    }
    QTRY_COMPARE(KLPipeBudget::Process().Held(), held);
}

VARNEX_TEST_MAIN(tst_pipeheap)
#include "tst_pipeheap.moc"
