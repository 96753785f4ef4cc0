// The close message ends the server only when its editor sends it: from
// another process it is refused with a log line, and the editor's batch runs
// on to its end.

#include "BatchPipeTestSupport.h"

#include <algorithm>

using namespace BatchPipeTest;

class TestBatchPipeClose : public QObject
{
    Q_OBJECT
private slots:
    void othersCloseRefused_data();
    void othersCloseRefused();
};

void TestBatchPipeClose::othersCloseRefused_data()
{
    // What the other process sends on its connection.
    QTest::addColumn<QByteArray>("sent");
    const QByteArray close = PipeFrame(QStringLiteral("21"), QByteArray());
    QTest::newRow("the close message alone") << close;
    QTest::newRow("after a session start of its own")
        << PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("o"))) + close;
}

// While the editor's batch of 40 photos runs, a child of the editor, which
// is not the editor, sends the close message. The server runs on and says
// so in its log; the editor's batch writes and reports every photo, and the
// editor's own close message ends the server.
void TestBatchPipeClose::othersCloseRefused()
{
    QFETCH(QByteArray, sent);
    BatchServerTest::Tree tree;
    QTemporaryDir work;
    PipeServer server;
    const std::unique_ptr<QSignalSpy> replies = PipeRunUntilFirstWritten(server, tree, work);
    QVERIFY(replies);

    PipeOtherProcess other;
    PipeOtherProcess::Connection connection;
    connection.opening = sent;
    QVERIFY(other.Start(KLPipeSession::SocketPath(server.name), {connection}));
    const QString refused = QStringLiteral("Close message refused: process %1 is not the editor that started the server.");
    QTRY_VERIFY(PipeLogHas(PipeLogLines(), refused.arg(other.Pid())) || server.process.state() != QProcess::Running);
    QCOMPARE(server.process.state(), QProcess::Running);

    QTRY_COMPARE_WITH_TIMEOUT(PipeReplyCount(*replies, "6"), 1, 120000);
    QCOMPARE(PipeReplyCount(*replies, "9"), 40);
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 40);
    other.Kill();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
    const QStringList lines = PipeLogLines();
    QCOMPARE(std::count_if(lines.cbegin(), lines.cend(),
                           [](const QString& line) { return line.endsWith(QLatin1String("Close batch message.")); }),
             1);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeClose, PipeChildSanitizer)
#include "tst_batchpipeclose.moc"
