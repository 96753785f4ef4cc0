// The server's log under clients that send wrong messages as fast as the pipe
// carries them: what they sent is cut short, their repeated faults are summed
// up, and the lines they cause stop at the log's bound while the server's own
// lines go on.

#include "BatchPipeTestSupport.h"
#include "KLBatchServerLog.h"
#include "KLClientFaultLog.h"
#include "KLTaskManager.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <memory>

using namespace BatchPipeTest;

class TestBatchPipeLog : public QObject
{
    Q_OBJECT
private slots:
    void faultFloodIsCutAndSummedUp();
    void clientLinesStopAtTheBound();
};

namespace
{
// The lines that tell of a fault, whole or summed up: each line written for
// it counts one, each summing-up line the number it gives.
qint64 PipeLoggedFaults(const QStringList& lines, const QString& fault)
{
    static const QRegularExpression summed(
        QStringLiteral("\\. (\\d+) more lines like this from the same connection in \\d+ ms, the last of them: "));
    qint64 count = 0;
    for (const QString& line : lines)
    {
        if (!line.contains(fault))
            continue;
        const QRegularExpressionMatch match = summed.match(line);
        count += match.hasMatch() ? match.captured(1).toLongLong() : 1;
    }
    return count;
}

int PipeLinesWith(const QStringList& lines, const QString& text)
{
    return int(std::count_if(lines.cbegin(), lines.cend(), [&text](const QString& line) { return line.contains(text); }));
}
} // namespace

// One connection sends cancels of sessions that do not exist with ids of
// 30,000 characters, opens its bound of sessions and then asks for more: the
// log shows the ids cut, tells every fault once summed up, and stays small.
void TestBatchPipeLog::faultFloodIsCutAndSummedUp()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const int cancels = 1000;
    const int refused = 2000;
    const QString huge(30000, QLatin1Char('x'));
    const QString longer(200, QLatin1Char('r'));
    {
        KLPipeSession flooder(server.name, nullptr);
        QVERIFY(flooder.WaitForConnected(30000));
        for (int i = 0; i < cancels; ++i)
            flooder.Send(QStringLiteral("4"), PipeData(huge + QString::number(i)));
        QVERIFY(PipeOpenSessions(&flooder, QStringLiteral("o"), KLTaskManager::MaxSessionsPerConnection));
        for (int i = 0; i < refused; ++i)
            flooder.Send(QStringLiteral("0"), PipeData(longer + QString::number(i)));
        // Messages of one connection are handled in order.
        QVERIFY(PipePing(&flooder, QStringLiteral("o0")) >= 0);
    }
    // The connection has gone: what was counted for it is summed up.
    const QString cancelled = QStringLiteral("Error to process message 4 for the session ");
    const QString refusal = QStringLiteral(" refused: its connection holds %1 open sessions already.")
                                .arg(KLTaskManager::MaxSessionsPerConnection);
    QTRY_COMPARE(PipeLoggedFaults(PipeLogLines(), cancelled), qint64(cancels));
    QTRY_COMPARE(PipeLoggedFaults(PipeLogLines(), refusal), qint64(refused));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);

    const QStringList lines = PipeLogLines();
    const int cut = KLClientFaultLog::MaxClientText;
    QVERIFY(PipeLinesWith(lines, cancelled + QString(cut, QLatin1Char('x')) + QStringLiteral("... (30001 characters):."))
            > 0);
    QVERIFY(PipeLinesWith(lines, QStringLiteral("Session ") + longer.left(cut) + QStringLiteral("... (201 characters)")
                                     + refusal)
            > 0);
    // Each fault was written whole at most a few times per interval.
    QVERIFY(PipeLinesWith(lines, cancelled) < cancels / 2);
    QVERIFY(PipeLinesWith(lines, refusal) < refused / 2);
    int longest = 0;
    for (const QString& line : lines)
        longest = qMax(longest, int(line.size()));
    const qint64 size = QFileInfo(PipeLogFolder() + QLatin1Char('/') + PipeLogFiles().value(0)).size();
    qInfo("log of %lld bytes, %d lines, the longest %d characters", size, int(lines.size()), longest);
    QVERIFY(longest <= 4 * cut);
    QVERIFY(size < 1024 * 1024);
}

// Sessions started and ended one after the other, each leaving a line: the
// lines of clients stop once they have reached the bound, which the log says
// once, and the server's own lines go on.
void TestBatchPipeLog::clientLinesStopAtTheBound()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const QString stopped = QStringLiteral("their faults and session starts are no longer logged in this run.");
    // A start line with an id cut short takes over 150 bytes.
    const qint64 most = KLBatchServerLog::MaxClientLogBytes / 150;
    const QString id = QString(KLClientFaultLog::MaxClientText, QLatin1Char('i'));
    qint64 started = 0;
    const int part = 5000;
    while (PipeLinesWith(PipeLogLines(), stopped) == 0)
    {
        QVERIFY2(started < most, qPrintable(QStringLiteral("%1 sessions started").arg(started)));
        for (int i = 0; i < part; ++i, ++started)
        {
            const QString session = id + QString::number(started);
            server.client->Send(QStringLiteral("0"), PipeData(session));
            server.client->Send(QStringLiteral("1"), PipeData(session));
        }
        QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    }
    // Past the bound, a new client's faults and starts are not logged, while
    // it is served.
    const std::unique_ptr<KLPipeSession> later = PipeServedAnew(server.name, QStringLiteral("late"));
    QVERIFY(later);
    later->Send(QStringLiteral("2"), PipeData(QStringLiteral("absent")));
    QVERIFY(PipePing(later.get(), QStringLiteral("late")) >= 0);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);

    const QStringList lines = PipeLogLines();
    QCOMPARE(PipeLinesWith(lines, stopped), 1);
    QCOMPARE(PipeLinesWith(lines, QStringLiteral("Start session: late")), 0);
    QCOMPARE(PipeLinesWith(lines, QStringLiteral("absent")), 0);
    const int stop = int(std::find_if(lines.cbegin(), lines.cend(),
                                      [&stopped](const QString& line) { return line.contains(stopped); })
                         - lines.cbegin());
    QVERIFY(lines.mid(stop).join(QLatin1Char('\n')).contains(QStringLiteral("Close batch message.")));
    qint64 bytes = 0;
    for (const QString& line : lines.mid(0, stop))
        bytes += line.toUtf8().size() + 1;
    qInfo("%lld sessions started; the stop after %lld bytes of log", started, bytes);
    QVERIFY(bytes <= KLBatchServerLog::MaxClientLogBytes + 64 * 1024);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeLog, PipeChildSanitizer)
#include "tst_batchpipelog.moc"
