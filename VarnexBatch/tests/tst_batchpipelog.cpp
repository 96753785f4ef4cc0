// The server's log under clients that send wrong messages as fast as the pipe
// carries them: what they sent is cut short, their repeated faults are summed
// up, and the lines they cause, whichever code writes them, stop at their
// bound while the editor's and the server's own lines go on. A second server
// leaves the log of a live one as it is.

#include "BatchPipeTestSupport.h"
#include "KLBatchServerLog.h"
#include "KLClientFaultLog.h"
#include "KLTaskManager.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>

using namespace BatchPipeTest;

class TestBatchPipeLog : public QObject
{
    Q_OBJECT
private slots:
    void faultFloodIsCutAndSummedUp();
    void clientLinesStopAtTheBound_data();
    void clientLinesStopAtTheBound();
    void secondServerKeepsTheLiveLog();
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

// Waits until the server's lines so far (output) hold the line that says the
// clients' lines stop, or have grown past a bound they should not reach
// without it.
bool PipeWaitForClientStop(const std::function<QByteArray()>& output, const QString& stopped)
{
    return QTest::qWaitFor(
        [&output, &stopped] {
            const QByteArray lines = output();
            return lines.size() > KLBatchServerLog::MaxClientLogBytes + 2 * 1024 * 1024
                || (lines.size() > KLBatchServerLog::MaxClientLogBytes / 2 && lines.contains(stopped.toUtf8()));
        },
        300000);
}

// Another process that starts a session "absent" and runs an empty batch
// text on it, which does not read as a batch, once it has been answered;
// false when it was not.
bool PipeOtherClientServed(const QString& name)
{
    const QString id = QStringLiteral("absent");
    PipeOtherProcess other;
    return other.Start(KLPipeSession::SocketPath(name),
                       {{PipeFrame(QStringLiteral("0"), PipeData(id))
                             + PipeFrame(QStringLiteral("5"), PipeData(id, QString(), qint32(2), qint32(2), qint32(2),
                                                                       qint32(0), qint32(2))),
                         0}})
        && QTest::qWaitFor([&other] { return other.Count(PipeOtherProcess::Answered) == 1; }, 60000);
}

const QString pipeClientsStopped = QStringLiteral("their faults and session starts are no longer logged in this run.");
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

void TestBatchPipeLog::clientLinesStopAtTheBound_data()
{
    QTest::addColumn<bool>("logFile");
    QTest::newRow("into the log file") << true;
    // A file stands where the log folder goes: the lines go onto the
    // server's standard error output.
    QTest::newRow("without a log folder") << false;
}

// Another process starts and ends sessions one after the other, each leaving
// a line: the lines of clients stop once they have reached the bound, which
// the log says once, and so do the lines that the reading of a later client's
// batch writes; the editor's session starts, its faults (summed up too) and
// the server's own lines go on. Without a log file, the same holds for the
// server's standard error output.
void TestBatchPipeLog::clientLinesStopAtTheBound()
{
    QFETCH(bool, logFile);
    std::unique_ptr<PipeLogFolderBlocked> blocked;
    if (!logFile)
    {
        blocked = std::make_unique<PipeLogFolderBlocked>();
        QVERIFY(blocked->made);
    }
    BatchServerTest::Tree tree;
    PipeServer server;
    QByteArray errors;
    // The server's lines so far.
    const auto output = [&]() -> QByteArray {
        if (!logFile)
            return errors += server.process.readAllStandardError();
        const QStringList files = PipeLogFiles();
        QFile file(PipeLogFolder() + QLatin1Char('/') + files.value(0));
        return files.size() == 1 && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    // A start line with an id cut short takes over 150 bytes.
    const qint64 most = KLBatchServerLog::MaxClientLogBytes / 150;
    const QString id = QString(KLClientFaultLog::MaxClientText, QLatin1Char('i'));
    QByteArray frames;
    for (qint64 i = 0; i < most; ++i)
    {
        const QByteArray session = PipeData(id + QString::number(i));
        frames += PipeFrame(QStringLiteral("0"), session) + PipeFrame(QStringLiteral("1"), session);
    }
    PipeOtherProcess flooder;
    QVERIFY(flooder.Start(KLPipeSession::SocketPath(server.name), {{frames, 0}}));
    QVERIFY(PipeWaitForClientStop(output, pipeClientsStopped));
    // Past the bound, another client's faults and starts are not logged,
    // while it is served; the editor's are.
    QVERIFY(PipeOtherClientServed(server.name));
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("late")));
    QVERIFY(PipePing(server.client, QStringLiteral("late")) >= 0);
    // The editor's repeated faults past the clients' bound: those over the
    // interval's share are summed up later, still as the editor's lines.
    const QString ghost = QStringLiteral("Error to process message 4 for the session ghost");
    const int ghosts = 3 * KLClientFaultLog::LinesPerInterval;
    for (int i = 0; i < ghosts; ++i)
        server.client->Send(QStringLiteral("4"), PipeData(QStringLiteral("ghost")));
    QVERIFY(PipePing(server.client, QStringLiteral("late")) >= 0);
    flooder.Kill();
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);

    const QByteArray all = output();
    const QStringList lines = QString::fromUtf8(all).split(QLatin1Char('\n'));
    QCOMPARE(PipeLogFiles().size(), logFile ? 1 : 0);
    QCOMPARE(PipeLinesWith(lines, pipeClientsStopped), 1);
    QCOMPARE(PipeLinesWith(lines, QStringLiteral("Start session: late")), 1);
    QCOMPARE(PipeLoggedFaults(lines, ghost), qint64(ghosts));
    QCOMPARE(PipeLinesWith(lines, QStringLiteral("absent")), 0);
    QCOMPARE(PipeLinesWith(lines, QStringLiteral("Error to parse a document content.")), 0);
    const int stop = int(std::find_if(lines.cbegin(), lines.cend(),
                                      [](const QString& line) { return line.contains(pipeClientsStopped); })
                         - lines.cbegin());
    QVERIFY(lines.mid(stop).join(QLatin1Char('\n')).contains(QStringLiteral("Close batch message.")));
    qint64 bytes = 0;
    for (const QString& line : lines.mid(0, stop))
        bytes += line.toUtf8().size() + 1;
    const qint64 size = all.size();
    qInfo("the stop after %lld bytes of lines, %lld bytes in all", bytes, size);
    QVERIFY(bytes <= KLBatchServerLog::MaxClientLogBytes + 64 * 1024);
    QVERIFY(size <= KLBatchServerLog::MaxClientLogBytes + 128 * 1024);
}

// A second server of another name starts while the first runs: the first
// one's log stays and takes its later lines. A server that starts once both
// have ended deletes their logs.
void TestBatchPipeLog::secondServerKeepsTheLiveLog()
{
    BatchServerTest::Tree tree;
    PipeServer first;
    QVERIFY(first.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(first.client, QStringLiteral("s")) >= 0);
    QCOMPARE(PipeLogFiles().size(), 1);
    const QString firstLog = PipeLogFolder() + QLatin1Char('/') + PipeLogFiles().first();

    const auto startOn = [&tree](PipeServer& server, const QString& name) {
        server.name = name;
        return server.Start(tree) && QTest::qWaitFor([&server] { return server.TryConnect(); }, 60000);
    };
    const auto end = [](PipeServer& server) {
        server.client->Send(QStringLiteral("21"), QByteArray());
        return server.process.waitForFinished(60000) && server.process.exitCode() == 0;
    };
    PipeServer second;
    QVERIFY(startOn(second, pipeTestName + QStringLiteral("Second")));
    second.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("t")));
    QVERIFY(PipePing(second.client, QStringLiteral("t")) >= 0);
    QVERIFY(QFileInfo::exists(firstLog));
    first.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("after")));
    QVERIFY(PipePing(first.client, QStringLiteral("after")) >= 0);
    QVERIFY(end(first));
    QVERIFY(end(second));
    // Started in the same second, the two write into one file.
    const QStringList logs = PipeLogFiles();
    QVERIFY2(logs.size() == 1 || logs.size() == 2, qPrintable(logs.join(QLatin1Char(' '))));
    const QString firstText = PipeFileText(firstLog);
    // Its lines from before the second started, and after.
    QVERIFY(firstText.contains(QStringLiteral("Start session: s\n")));
    QVERIFY(firstText.contains(QStringLiteral("Start session: after")));
    QString all;
    for (const QString& log : logs)
        all += PipeFileText(PipeLogFolder() + QLatin1Char('/') + log);
    QVERIFY(all.contains(QStringLiteral("Start session: t")));

    PipeServer third;
    QVERIFY(startOn(third, pipeTestName));
    QTRY_COMPARE(PipeLogFiles().size(), 1);
    QVERIFY(!PipeLogLines().join(QLatin1Char('\n')).contains(QStringLiteral("Start session: after")));
    QVERIFY(end(third));
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeLog, PipeChildSanitizer)
#include "tst_batchpipelog.moc"
