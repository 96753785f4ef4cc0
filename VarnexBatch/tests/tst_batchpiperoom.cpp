// Other clients' runs of batches whose entries take far more of the server's
// memory than their text: the room of others' batches counts what a batch
// holds once read, so paused runs hold no more than the room, a run past it
// is refused before it is read, and the server and its editor go on.

#include "BatchPipeTestSupport.h"
#include "KLBatchFootprint.h"
#include "KLTaskManager.h"

#include <vector>

using namespace BatchPipeTest;

class TestBatchPipeRoom : public QObject
{
    Q_OBJECT
private slots:
    void pausedRunsHeldWithinTheRoom_data();
    void pausedRunsHeldWithinTheRoom();
    void shapesHeldWithinTheirCount_data();
    void shapesHeldWithinTheirCount();
    void batchPastTheServersMemoryRefused();
};

namespace
{
// How many times the room the server's resident memory may grow by while
// others' batches are held: besides the batches, it holds the messages that
// brought them, and where a sanitizer stands in for the heap, its own share
// of every block and the memory freed by the readings, which it keeps.
constexpr qint64 roomResidentFactor = 4;

// A batch of bare file entries, without an output folder: its run ends
// nothing and, paused, holds its batch.
QString RoomBareBatch(int entries)
{
    QString batch = KLBatchDocument(nullptr).Serialize();
    const int input = batch.indexOf(QLatin1String("<input/>"));
    if (input < 0)
        return QString();
    return batch.replace(input, 8,
                         QStringLiteral("<input>") + QStringLiteral("<inputElement type=\"1\"/>").repeated(entries)
                             + QStringLiteral("</input>"));
}

// A batch of units of one shape into the output folder, which the server
// lays out as the input folders are.
QString RoomShapeBatch(const QString& shape, int units, const QString& out)
{
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    QString entries;
    const QString longName(250, QLatin1Char('n'));
    for (int u = 0; u < units; ++u)
    {
        if (shape == QLatin1String("many empty attributes"))
        {
            entries += QStringLiteral("<inputElement type=\"1\"");
            for (int a = 0; a < 2000; ++a)
                entries += QStringLiteral(" a%1=\"\"").arg(a);
            entries += QStringLiteral("/>");
        }
        else if (shape == QLatin1String("chains of folders"))
        {
            // 15 folders of 250-character names, one file at the end.
            QString path = QStringLiteral("/in/%1").arg(u, 250, 10, QLatin1Char('0'));
            for (int level = 0; level < 15; ++level)
            {
                entries += QStringLiteral("<inputElement type=\"0\" fileName=\"%1\">").arg(path);
                path += QLatin1Char('/') + longName;
            }
            entries += QStringLiteral("<inputElement type=\"1\" fileName=\"/in/a.png\"/>")
                + QStringLiteral("</inputElement>").repeated(15);
        }
        else if (shape == QLatin1String("file names"))
            entries += QStringLiteral("<inputElement inputText=\"p%1.png\" inputInfo=\"\" fileName=\"/in/photos/%2/p%1.png\" "
                                      "type=\"1\" lastModification=\"\"/>")
                           .arg(u)
                           .arg(longName);
        else if (shape == QLatin1String("long attribute values"))
            entries += QStringLiteral("<inputElement type=\"1\" inputInfo=\"%1\"/>").arg(QString(20000, QLatin1Char('v')));
        else
            entries += QStringLiteral("<inputElement type=\"1\"/>");
    }
    QString batch = document.Serialize();
    const int input = batch.indexOf(QLatin1String("<input/>"));
    if (input < 0)
        return QString();
    return batch.replace(input, 8, QStringLiteral("<input>") + entries + QStringLiteral("</input>"));
}

QByteArray RoomRunData(const QString& id, const QString& batch)
{
    return PipeData(id, batch, qint32(2), qint32(2), qint32(2), qint32(0), qint32(2));
}

// Connections of another process, each a session that runs the batch and
// pauses it at once, awaiting the run's pause when it is taken, its
// cancellation when refused.
std::vector<PipeOtherProcess::Connection> RoomPausedRuns(const QString& batch, int connections, bool taken)
{
    std::vector<PipeOtherProcess::Connection> runs;
    for (int c = 0; c < connections; ++c)
    {
        const QString id = QStringLiteral("p%1").arg(c);
        PipeOtherProcess::Connection run;
        run.opening = PipeFrame(QStringLiteral("0"), PipeData(id)) + PipeFrame(QStringLiteral("5"), RoomRunData(id, batch))
            + PipeFrame(QStringLiteral("2"), PipeData(id));
        run.awaited = PipeFrame(taken ? QStringLiteral("12") : QStringLiteral("14"), PipeData(id));
        runs.push_back(run);
    }
    return runs;
}

int RoomRefusedRuns()
{
    int refused = 0;
    for (const QString& line : PipeLogLines())
    {
        if (line.contains(QLatin1String("Run of the session p")) && line.contains(QLatin1String(" refused: ")))
            ++refused;
    }
    return refused;
}
} // namespace

void TestBatchPipeRoom::pausedRunsHeldWithinTheRoom_data()
{
    QTest::addColumn<int>("entries");
    // A bare entry's text is 24 characters; the batch around them counts
    // too.
    const qint64 perEntry = KLBatchFootprint::HeldBytes(RoomBareBatch(1001)) - KLBatchFootprint::HeldBytes(RoomBareBatch(1));
    const qint64 share = KLTaskManager::MaxConnectionBatchBytes;
    // Each message inside a connection's share of the room as bytes of text
    // went, and the four inside the room of all.
    QTest::newRow("four runs, each past a connection's share") << int(3 * share / 2 * 1000 / perEntry);
    QTest::newRow("four runs of 15 MB of text") << 320000;
    QTest::newRow("four runs within the room") << int(share * 7 / 8 * 1000 / perEntry);
}

// Another process's four connections each run a batch of bare entries and
// pause it, so that the run holds its batch. Runs whose batches would pass
// the room once read are refused and answered as cancelled; those that fit
// are paused, and the server's memory grows by no more than the room takes,
// and the editor is served.
void TestBatchPipeRoom::pausedRunsHeldWithinTheRoom()
{
    QFETCH(int, entries);
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(PipeStartMeasuredServer(server, tree));
    const QString batch = RoomBareBatch(entries);
    QVERIFY(!batch.isEmpty());
    const int connections = 4;
    const qint64 message = RoomRunData(QStringLiteral("p0"), batch).size();
    const qint64 held = KLBatchFootprint::HeldBytes(batch);
    QVERIFY(message <= KLTaskManager::MaxConnectionBatchBytes);
    QVERIFY(connections * message <= KLTaskManager::MaxOthersBatchBytes);
    const bool taken = held <= KLTaskManager::MaxConnectionBatchBytes;
    QVERIFY(!taken || connections * held <= KLTaskManager::MaxOthersBatchBytes);
    const qint64 before = PipeResidentKb(server.process.processId());
    QVERIFY(before > 0);

    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), RoomPausedRuns(batch, connections, taken)));
    QTRY_COMPARE_WITH_TIMEOUT(others.Count(PipeOtherProcess::Awaited), connections, 120000);
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const qint64 after = PipeResidentKb(server.process.processId());
    qInfo("%d paused runs of %lld message bytes, %lld bytes once read: %s; the server's resident memory %lld kB "
          "before, %lld kB after",
          connections, message, held, taken ? "taken" : "refused", before, after);
    QCOMPARE(RoomRefusedRuns(), taken ? 0 : connections);
    QVERIFY2(after - before < roomResidentFactor * KLTaskManager::MaxOthersBatchBytes / 1024,
             qPrintable(QStringLiteral("%1 kB").arg(after - before)));
    QCOMPARE(others.Count(PipeOtherProcess::Closed), 0);
    others.Kill();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

void TestBatchPipeRoom::shapesHeldWithinTheirCount_data()
{
    QTest::addColumn<QString>("shape");
    for (const char* shape : {"bare entries", "file names", "long attribute values", "many empty attributes",
                              "chains of folders"})
        QTest::newRow(shape) << QString::fromLatin1(shape);
}

// Another process's four connections each run a batch of one shape, counted
// just under a connection's share, and pause it: the server's resident
// memory grows by no more than about what the four are counted at, nor by
// far less.
void TestBatchPipeRoom::shapesHeldWithinTheirCount()
{
    QFETCH(QString, shape);
    BatchServerTest::Tree tree;
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString out = work.filePath(QStringLiteral("out"));
    const qint64 share = KLTaskManager::MaxConnectionBatchBytes;
    const qint64 one = KLBatchFootprint::HeldBytes(RoomShapeBatch(shape, 1, out));
    const qint64 unit = (KLBatchFootprint::HeldBytes(RoomShapeBatch(shape, 11, out)) - one) / 10;
    QVERIFY(unit > 0);
    const QString batch = RoomShapeBatch(shape, int((share * 15 / 16 - one) / unit) + 1, out);
    const qint64 counted = KLBatchFootprint::HeldBytes(batch);
    QVERIFY2(counted <= share && counted > share * 7 / 8, qPrintable(QString::number(counted)));
    const int connections = 4;
    QVERIFY(connections * RoomRunData(QStringLiteral("p0"), batch).size() <= KLTaskManager::MaxOthersBatchBytes);

    PipeServer server;
    QVERIFY(PipeStartMeasuredServer(server, tree));
    const qint64 before = PipeResidentKb(server.process.processId());
    QVERIFY(before > 0);
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), RoomPausedRuns(batch, connections, true)));
    QTRY_COMPARE_WITH_TIMEOUT(others.Count(PipeOtherProcess::Awaited), connections, 120000);
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const qint64 grown = 1024 * (PipeResidentKb(server.process.processId()) - before);
    qInfo("%s: %d paused runs of %lld bytes of text, each counted at %lld bytes; the server grew by %lld bytes, "
          "%.2f times the count",
          qPrintable(shape), connections, 2 * qint64(batch.size()), counted, grown,
          double(grown) / double(connections * counted));
    QCOMPARE(RoomRefusedRuns(), 0);
    QVERIFY2(2 * grown <= 3 * connections * counted, qPrintable(QStringLiteral("%1 bytes").arg(grown)));
    // Nor does the count keep others' batches far smaller than the room.
    QVERIFY2(4 * grown >= connections * counted, qPrintable(QStringLiteral("%1 bytes").arg(grown)));
    others.Kill();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

// A server whose address space is bounded (where the build lets it run so:
// a sanitizer's shadow memory takes terabytes of it) gets another process's
// run of a batch of bare entries whose text takes 15 MB, below a
// connection's share as bytes of text and far past the server's memory once
// read: the run is refused, the editor's session is served, the server runs
// on and writes no crash dump.
void TestBatchPipeRoom::batchPastTheServersMemoryRefused()
{
    BatchServerTest::Tree tree;
    PipeServer server;
#if !defined(__SANITIZE_ADDRESS__)
    server.process.addressSpace = rlim_t(2) * 1024 * 1024 * 1024;
#endif
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const QString batch = RoomBareBatch(320000);
    QVERIFY(RoomRunData(QStringLiteral("p0"), batch).size() < KLTaskManager::MaxConnectionBatchBytes);
    PipeOtherProcess others;
    QVERIFY(others.Start(KLPipeSession::SocketPath(server.name), RoomPausedRuns(batch, 1, false)));
    QTRY_COMPARE_WITH_TIMEOUT(others.Count(PipeOtherProcess::Awaited), 1, 120000);
    QCOMPARE(RoomRefusedRuns(), 1);
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    QCOMPARE(server.process.state(), QProcess::Running);
    QVERIFY(QDir(VNApplication::GetUserDataFolder() + QStringLiteral("/dumps")).entryList(QDir::Files).isEmpty());
    others.Kill();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeRoom, PipeChildSanitizer)
#include "tst_batchpiperoom.moc"
