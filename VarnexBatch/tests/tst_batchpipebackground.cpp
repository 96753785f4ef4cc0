// Other processes' batches whose output puts the pictures on a background
// picture: the picture is read on the pool, away from the thread that
// answers the editor, and what it holds takes room in the room of others'
// batches, so that one past it is never read and the runs that keep theirs
// hold no more than the room.

#include "BatchPipeTestSupport.h"
#include "KLBatchOutputSettings.h"
#include "KLTaskManager.h"

#include <memory>
#include <vector>

using namespace BatchPipeTest;

class TestBatchPipeBackground : public QObject
{
    Q_OBJECT
private slots:
    void editorAnsweredWhileOthersBackgroundIsRead();
    void othersBackgroundsTakeRoom_data();
    void othersBackgroundsTakeRoom();
    void roomGivenBackWhenRunsGo();
};

namespace
{
// The editor's slowest round trip beside others' work may take this many
// times its slowest alone, or one second where that is more: on a busy
// machine the time alone varies as much.
constexpr qint64 answerFactor = 10;
constexpr qint64 answerBoundMs = 1000;

// How many times the room the server's resident memory may grow by while
// others' runs hold their backgrounds: besides the pictures, it holds what
// read them, and a sanitizer's own share of every block.
constexpr qint64 heldFactor = 4;

// A batch of the inputs into the folder, each picture laid on the background
// picture inside a margin, where the background shows.
void BackgroundBatch(KLBatchDocument& document, const QStringList& inputs, const QString& out, const QString& picture)
{
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    KLBatchOutputSettings::Transformation t;
    t.state = true;
    t.margins = QMargins(4, 4, 4, 4);
    t.shadowEnabled = false;
    t.backgroundType = 2;
    t.backgroundImage = picture;
    t.backgroundOpacity = 1.0;
    document.GetOutputSettings()->SetTransformationSettings(t);
    for (const QString& path : inputs)
        document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(path), QModelIndex());
}

QByteArray BackgroundRun(const QString& id, const KLBatchDocument& document)
{
    return PipeData(id, document.Serialize(), qint32(2), qint32(2), qint32(2), qint32(0), qint32(2));
}

// A connection of another process that starts the session, runs the batch
// and pauses it at once, so that the run keeps what it has read; it awaits
// the pause when the run is taken, the cancellation when it is refused.
PipeOtherProcess::Connection BackgroundPausedRun(const QString& id, const KLBatchDocument& document, bool taken)
{
    PipeOtherProcess::Connection connection;
    connection.opening = PipeFrame(QStringLiteral("0"), PipeData(id))
        + PipeFrame(QStringLiteral("5"), BackgroundRun(id, document)) + PipeFrame(QStringLiteral("2"), PipeData(id));
    connection.awaited = PipeFrame(taken ? QStringLiteral("12") : QStringLiteral("14"), PipeData(id));
    return connection;
}

// The runs refused for their background pictures, as the server's log tells.
int BackgroundRefusedRuns()
{
    int refused = 0;
    for (const QString& line : PipeLogLines())
    {
        if (line.contains(QLatin1String(" refused: its background picture, ")))
            ++refused;
    }
    return refused;
}

// What a picture of side by side pixels holds in the server's tile store:
// tiles of 128 by 128 pixels of 4 bytes, in memory or in its swap.
qint64 BackgroundHeldBytes(int side)
{
    const qint64 tiles = (side + 127) / 128;
    return tiles * tiles * 128 * 128 * 4;
}

qint64 BackgroundBound(qint64 alone)
{
    return qMax<qint64>(answerBoundMs, answerFactor * alone / 1000000);
}
} // namespace

// Another process's run names a background picture whose read the test
// holds. The editor's round trips are answered while it is held, within the
// bound of their time alone; once it goes on, the other's picture is written
// on that background.
void TestBatchPipeBackground::editorAnsweredWhileOthersBackgroundIsRead()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const qint64 alone = PipeSlowestPing(server.client, QStringLiteral("s"), 5);
    QVERIFY(alone >= 0);

    const QString picture = work.filePath(QStringLiteral("bg/b-gate-here.png"));
    const QString input = work.filePath(QStringLiteral("in/a.png"));
    QVERIFY(BatchServerTest::WritePicture(picture, 40, 30, qRgba(0, 255, 0, 255)));
    QVERIFY(BatchServerTest::WritePicture(input, 30, 20, qRgba(255, 0, 0, 255)));
    KLBatchDocument document(nullptr);
    BackgroundBatch(document, {input}, work.filePath(QStringLiteral("out")), picture);
    PipeOtherProcess::Connection connection;
    connection.opening = PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("b")))
        + PipeFrame(QStringLiteral("5"), BackgroundRun(QStringLiteral("b"), document));
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), {connection}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(picture + QStringLiteral(".waiting")), 60000);

    const qint64 held = PipeSlowestPing(server.client, QStringLiteral("s"), 5);
    qInfo("the editor's slowest round trip: %.1f ms alone, %.1f ms while another process's background picture is "
          "read",
          alone / 1e6, held / 1e6);
    QVERIFY(held >= 0);
    QVERIFY2(held / 1000000 < BackgroundBound(alone), qPrintable(QString::number(held / 1e6)));

    QVERIFY(BatchServerTest::Tree::Write(picture + QStringLiteral(".go"), QByteArray()));
    const QString output = work.filePath(QStringLiteral("out/a.png"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(output) && !QImage(output).isNull(), 60000);
    const QImage written(output);
    QCOMPARE(written.size(), QSize(30, 20));
    QCOMPARE(written.pixel(0, 0), qRgba(0, 255, 0, 255));
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    others.Kill();
    QVERIFY(PipeServedToTheEnd(server, server.client, QStringLiteral("s")));
}

void TestBatchPipeBackground::othersBackgroundsTakeRoom_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("connections");
    QTest::addColumn<bool>("taken");
    // A picture past a connection's share: four connections' runs refused,
    // none of them read.
    QTest::newRow("four pictures, each past a connection's share") << 4200 << 4 << false;
    // Four pictures just inside a connection's share, the four just inside
    // the room of all.
    QTest::newRow("four pictures within the room") << 1900 << 4 << true;
}

// Another process's connections each run a batch on a large background
// picture, made here, and pause the run at once. Beside them the editor's
// round trips are answered within the bound of their time alone. Runs whose
// picture does not fit in the room are refused before it is read; those that
// fit keep their pictures, and the server's memory grows by no more than the
// room counts for them.
void TestBatchPipeBackground::othersBackgroundsTakeRoom()
{
    QFETCH(int, side);
    QFETCH(int, connections);
    QFETCH(bool, taken);
    const qint64 counted = BackgroundHeldBytes(side);
    QCOMPARE(counted <= KLTaskManager::MaxConnectionBatchBytes, taken);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(PipeStartMeasuredServer(server, tree));
    const qint64 alone = PipeSlowestPing(server.client, QStringLiteral("s"), 5);
    QVERIFY(alone >= 0);
    const qint64 before = PipeResidentKb(server.process.processId());
    QVERIFY(before > 0);

    // A refused picture would wait at its gate if it were read.
    const QString picture = work.filePath(taken ? QStringLiteral("bg/large.png") : QStringLiteral("bg/large-gate-here.png"));
    const QString input = work.filePath(QStringLiteral("in/a.png"));
    QVERIFY(BatchServerTest::WritePicture(picture, side, side, qRgba(0, 255, 0, 255)));
    QVERIFY(BatchServerTest::WritePicture(input, 30, 20, qRgba(255, 0, 0, 255)));
    std::vector<PipeOtherProcess::Connection> runs;
    for (int c = 0; c < connections; ++c)
    {
        KLBatchDocument document(nullptr);
        BackgroundBatch(document, {input}, work.filePath(QStringLiteral("out%1").arg(c)), picture);
        runs.push_back(BackgroundPausedRun(QStringLiteral("p%1").arg(c), document, taken));
    }
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), runs));
    qint64 beside = 0;
    const QDeadlineTimer deadline(120000);
    while (others.Count(PipeOtherProcess::Awaited) < connections)
    {
        QVERIFY2(!deadline.hasExpired(), "the runs were neither taken nor refused as expected");
        const qint64 time = PipePing(server.client, QStringLiteral("s"));
        QVERIFY(time >= 0);
        beside = qMax(beside, time);
        QVERIFY2(others.Count(PipeOtherProcess::Closed) == 0, "a connection of the other process was closed");
    }
    const qint64 after = PipeResidentKb(server.process.processId());
    qInfo("%d runs on a %dx%d background picture (%lld bytes counted each): %s; the editor's slowest round trip %.1f "
          "ms alone, %.1f ms beside; the server's resident memory %lld kB before, %lld kB after",
          connections, side, side, counted, taken ? "taken" : "refused", alone / 1e6, beside / 1e6, before, after);
    QCOMPARE(BackgroundRefusedRuns(), taken ? 0 : connections);
    QVERIFY(!QFileInfo::exists(picture + QStringLiteral(".waiting")));
    QVERIFY2(beside / 1000000 < BackgroundBound(alone), qPrintable(QString::number(beside / 1e6)));
    QVERIFY2(after - before < heldFactor * qMax<qint64>(counted * connections * int(taken), counted) / 1024,
             qPrintable(QStringLiteral("%1 kB").arg(after - before)));
    others.Kill();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

// Four paused runs of another process keep background pictures that fill
// the room of others' batches nearly whole. A run of a fifth connection on a
// smaller picture, which alone would fit in its share, is refused; once the
// four have gone, the same run is taken.
void TestBatchPipeBackground::roomGivenBackWhenRunsGo()
{
    const qint64 held = BackgroundHeldBytes(1900);
    const qint64 smaller = BackgroundHeldBytes(1500);
    QVERIFY(4 * held <= KLTaskManager::MaxOthersBatchBytes);
    QVERIFY(4 * held + smaller > KLTaskManager::MaxOthersBatchBytes);
    QVERIFY(smaller < KLTaskManager::MaxConnectionBatchBytes);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);

    const QString large = work.filePath(QStringLiteral("bg/large.png"));
    const QString small = work.filePath(QStringLiteral("bg/small.png"));
    const QString input = work.filePath(QStringLiteral("in/a.png"));
    QVERIFY(BatchServerTest::WritePicture(large, 1900, 1900, qRgba(0, 255, 0, 255)));
    QVERIFY(BatchServerTest::WritePicture(small, 1500, 1500, qRgba(0, 0, 255, 255)));
    QVERIFY(BatchServerTest::WritePicture(input, 30, 20, qRgba(255, 0, 0, 255)));
    std::vector<PipeOtherProcess::Connection> four;
    for (int c = 0; c < 4; ++c)
    {
        KLBatchDocument document(nullptr);
        BackgroundBatch(document, {input}, work.filePath(QStringLiteral("out%1").arg(c)), large);
        four.push_back(BackgroundPausedRun(QStringLiteral("p%1").arg(c), document, true));
    }
    PipeOtherProcess holding;
    QVERIFY(holding.Start(KLPipeSession::SocketPath(server.name), four));
    QTRY_COMPARE_WITH_TIMEOUT(holding.Count(PipeOtherProcess::Awaited), 4, 120000);

    KLBatchDocument document(nullptr);
    BackgroundBatch(document, {input}, work.filePath(QStringLiteral("fifth")), small);
    auto fifth = std::make_unique<PipeOtherProcess>();
    QVERIFY(fifth->Start(KLPipeSession::SocketPath(server.name),
                         {BackgroundPausedRun(QStringLiteral("f"), document, false)}));
    QTRY_COMPARE_WITH_TIMEOUT(fifth->Count(PipeOtherProcess::Awaited), 1, 120000);
    QCOMPARE(BackgroundRefusedRuns(), 1);
    fifth.reset();

    holding.Kill();
    // The four sessions go with their connections, and their room with them;
    // a lost connection's thread ends once its sessions have gone.
    QTRY_COMPARE_WITH_TIMEOUT(PipeConnectionThreads(server.process.processId()), 1, 60000);
    PipeOtherProcess again;
    QVERIFY(again.Start(KLPipeSession::SocketPath(server.name),
                        {BackgroundPausedRun(QStringLiteral("g"), document, true)}));
    QTRY_COMPARE_WITH_TIMEOUT(again.Count(PipeOtherProcess::Awaited), 1, 120000);
    QCOMPARE(BackgroundRefusedRuns(), 1);
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    again.Kill();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeBackground, PipeChildSanitizer)
#include "tst_batchpipebackground.moc"
