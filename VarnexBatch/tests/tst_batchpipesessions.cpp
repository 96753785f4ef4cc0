// The server program's pipe connections and sessions: odd messages, lost
// connections, many sessions, refused starts and peers, sessions of other
// connections, connections past what the server serves, peers that never
// read, and a squatted private folder.

#include "BatchPipeTestSupport.h"
#include "KLTaskManager.h"
#include "PipeFolderSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <cerrno>

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

using namespace BatchPipeTest;

class TestBatchPipeSessions : public QObject
{
    Q_OBJECT
private slots:
    void oddMessagesAreIgnored();
    void lostConnectionDropsItsSessionsReports();
    void endedSessionsKeepMessagesFast();
    void openSessionsKeepMessagesFast();
    void refusedSessionStartIsAnswered_data();
    void refusedSessionStartIsAnswered();
    void lostSessionsGoWithoutHoldingOthers();
    void squattedPrivateFolderIsRefused_data();
    void squattedPrivateFolderIsRefused();
    void socketWithoutPlaceIsLogged();
    void refusedPeerLeavesTheServerRunning();
    void sessionsObeyOnlyTheirConnection();
    void connectionsPastWhatIsServedAreRefused_data();
    void connectionsPastWhatIsServedAreRefused();
    void peerThatNeverReadsIsClosed();
};

namespace
{
// The descriptors that a process holds open; -1 when unknown.
int PipeOpenDescriptors(qint64 pid)
{
    const QDir folder(QStringLiteral("/proc/%1/fd").arg(pid));
    return folder.exists() ? int(folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size()) : -1;
}
} // namespace

void TestBatchPipeSessions::oddMessagesAreIgnored()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer server;
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    for (const QString& name : {QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                                QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("22"), QStringLiteral("abc")})
        server.client->Send(name, PipeData(QStringLiteral("s"), qint32(1), qint32(2)));
    // Ending a session that does not exist does nothing.
    server.client->Send(QStringLiteral("1"), PipeData(QStringLiteral("zz")));
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("2"), PipeData(QStringLiteral("zz")));
    // An ended session is gone: its id starts a new one.
    server.client->Send(QStringLiteral("1"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    // A real line feed breaks the log line; a backslash and an n stay as they are.
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("two\nlines")));
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("one\\nline")));
    // Only the second start of "s" is answered, as refused; the answer comes
    // before the server ends, which drops what it has not written yet.
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 2, 60000);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process.exitCode(), 0);
    QCOMPARE(replies.count(), 2);
    QCOMPARE(replies.at(0).at(0).toString(), QStringLiteral("10"));
    QCOMPARE(replies.at(1).at(0).toString(), QStringLiteral("14"));
    QCOMPARE(PipeReplyId(replies.at(0)), QStringLiteral("s"));
    QCOMPARE(PipeReplyId(replies.at(1)), QStringLiteral("s"));
    const QStringList lines = PipeLogLines();
    int start = -1;
    for (int i = 0; i < lines.size() && start < 0; ++i)
    {
        if (lines.at(i).endsWith(QLatin1String("Start session: s")))
            start = i;
    }
    QVERIFY(start >= 0);
    QVERIFY(lines.size() > start + 7);
    QVERIFY(lines.at(start + 1).endsWith(QLatin1String("Session already created: s")));
    QVERIFY(lines.at(start + 2).endsWith(QLatin1String("Error to process message 2 for the session zz:. Session does not exist.")));
    QVERIFY(lines.at(start + 3).endsWith(QLatin1String("Start session: s")));
    QVERIFY(lines.at(start + 4).endsWith(QLatin1String("Start session: two")));
    QCOMPARE(lines.at(start + 5), QStringLiteral("lines"));
    QVERIFY(lines.at(start + 6).endsWith(QLatin1String("Start session: one\\nline")));
    QVERIFY(lines.at(start + 7).endsWith(QLatin1String("Close batch message.")));
}

// With two clients, the one that goes leaves the server up and takes its
// sessions with it; its going is no socket error.
void TestBatchPipeSessions::lostConnectionDropsItsSessionsReports()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    const QString out = work.filePath(QStringLiteral("out"));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    const QString input = work.filePath(QStringLiteral("in/p.png"));
    QVERIFY(BatchServerTest::WritePicture(input, 5, 5, qRgba(1, 2, 3, 255)));
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(input), QModelIndex());
    const auto process = [&document](const QString& id) {
        return PipeData(id, document.Serialize(), qint32(2), qint32(2), qint32(2), qint32(0), qint32(2));
    };

    PipeServer server;
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    KLPipeSession* first = server.client;
    server.client = nullptr;
    QTRY_VERIFY(server.TryConnect());
    QSignalSpy firstReplies(first, &KLPipeSession::IncomingMessage);
    first->Send(QStringLiteral("0"), PipeData(QStringLiteral("a")));
    first->Send(QStringLiteral("5"), process(QStringLiteral("a")));
    QTRY_VERIFY(!firstReplies.isEmpty() && firstReplies.last().at(0).toString() == QLatin1String("6"));
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("b")));
    server.client->Send(QStringLiteral("5"), process(QStringLiteral("b")));
    QTRY_VERIFY(!replies.isEmpty() && replies.last().at(0).toString() == QLatin1String("6"));
    delete first;
    replies.clear();
    // The sessions of the client that went are gone with it: "a" can be
    // started anew by the remaining client and reports to it. The server may
    // see the first client go only after a start of "a" from this one, which
    // then meets the old "a". Messages of one connection are handled in
    // order, so a round trip after each start tells whether it started; only
    // a start that did is followed by a run.
    const auto aStarts = [] {
        int starts = 0;
        for (const QString& line : PipeLogLines())
            starts += line.endsWith(QLatin1String("Start session: a")) ? 1 : 0;
        return starts;
    };
    QCOMPARE(aStarts(), 1);
    const QDeadlineTimer deadline(VARNEX_TRY_TIMEOUT_MS);
    do
    {
        QVERIFY2(!deadline.hasExpired(), "The first client's session a is still there.");
        server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("a")));
        QVERIFY(PipePing(server.client, QStringLiteral("b")) >= 0);
    } while (aStarts() < 2);
    const auto aFinished = [&replies] {
        for (const QList<QVariant>& reply : qAsConst(replies))
        {
            if (PipeReplyId(reply) == QLatin1String("a") && reply.at(0).toString() == QLatin1String("6"))
                return true;
        }
        return false;
    };
    server.client->Send(QStringLiteral("5"), process(QStringLiteral("a")));
    QTRY_VERIFY(aFinished());
    replies.clear();
    server.client->Send(QStringLiteral("5"), process(QStringLiteral("b")));
    QTRY_VERIFY(!replies.isEmpty() && replies.last().at(0).toString() == QLatin1String("6"));
    for (const QList<QVariant>& reply : qAsConst(replies))
    {
        QDataStream stream(reply.at(1).toByteArray());
        QString id;
        stream >> id;
        QCOMPARE(id, QStringLiteral("b"));
    }
    QCOMPARE(server.process.state(), QProcess::Running);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
    QVERIFY(!PipeLogHas(PipeLogLines(), QStringLiteral("Socket error: 1")));
}

// How much slower than a fresh server's a round trip may be after many
// sessions. With every core busy, the wake-ups of the two processes alone
// make even the fastest of several round trips two or three times what it is
// on a quiet machine; a server whose every message cost as much as the
// sessions it holds took 50 ms a round trip after 20,000, over 100 times a
// fresh one's.
constexpr qint64 PipeSlowerAtMost = 5;

// Sessions that are started and ended go: after many of them a round trip
// takes about as long as on a fresh server, and memory stays flat.
void TestBatchPipeSessions::endedSessionsKeepMessagesFast()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer server;
    server.process.setProcessEnvironment(PromptFreeingEnvironment());
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("ping")));
    const qint64 fresh = PipeFastestPing(server.client, QStringLiteral("ping"));
    QVERIFY(fresh > 0);

    // Three parts of 10,000 sessions each: a steady loss per session shows in
    // both later steps, while a one-off growth (a thread started, with its
    // stack and the allocator's caches for it) shows in one only.
    const int rounds = 10000;
    qint64 resident[3] = {0, 0, 0};
    for (int part = 0; part < 3; ++part)
    {
        for (int i = 0; i < rounds; ++i)
        {
            const QString id = QStringLiteral("s%1").arg(part * rounds + i);
            server.client->Send(QStringLiteral("0"), PipeData(id));
            server.client->Send(QStringLiteral("1"), PipeData(id));
        }
        // Messages of one connection are handled in order: the round trip
        // ends after all of them.
        QVERIFY(PipePing(server.client, QStringLiteral("ping")) >= 0);
        resident[part] = PipeResidentKb(server.process.processId());
        QVERIFY(resident[part] > 0);
    }
    const qint64 after = PipeFastestPing(server.client, QStringLiteral("ping"));
    QVERIFY(after > 0);
    QVERIFY2(after <= PipeSlowerAtMost * fresh, qPrintable(QStringLiteral("fresh %1 ns, after %2 ns").arg(fresh).arg(after)));
    QVERIFY2(std::min(resident[1] - resident[0], resident[2] - resident[1]) < 8 * 1024,
             qPrintable(QStringLiteral("%1 kB, then %2 kB, then %3 kB").arg(resident[0]).arg(resident[1]).arg(resident[2])));
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

// Connections that announce the largest frames and send only their start
// take no room from the others: a client that was being served goes on being
// served, a new one is too, and the server stays up after they close.
// Sessions that stay open cost each later message no more: a round trip on
// another connection takes about as long as on a fresh server beside it, under
// the same load of the machine, and a connection cannot hold more sessions open
// than the bound.
void TestBatchPipeSessions::openSessionsKeepMessagesFast()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    // Both servers give freed memory back at once.
    QProcessEnvironment environment = PromptFreeingEnvironment();
    PipeServer server;
    server.process.setProcessEnvironment(environment);
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("ping")));
    // The fresh server keeps its log in a data folder of its own.
    QTemporaryDir freshData;
    PipeServer fresh;
    fresh.name = QStringLiteral("\\\\.\\pipe\\VarnexBatchFresh");
    environment.insert(QStringLiteral("XDG_DATA_HOME"), freshData.path());
    fresh.process.setProcessEnvironment(environment);
    QVERIFY(fresh.Start(tree));
    QTRY_VERIFY(fresh.TryConnect());
    fresh.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("ping")));

    KLPipeSession opener(server.name, nullptr);
    QVERIFY(opener.WaitForConnected(30000));
    opener.Send(QStringLiteral("0"), PipeData(QStringLiteral("own")));
    const int total = 20000;
    const int part = 4000;
    for (int start = 0; start < total; start += part)
    {
        for (int i = start; i < start + part; ++i)
            opener.Send(QStringLiteral("0"), PipeData(QStringLiteral("open%1").arg(i)));
        // Messages of one connection are handled in order: this round trip
        // ends after all of the part.
        QVERIFY(PipePing(&opener, QStringLiteral("own")) >= 0);
        const qint64 base = PipeFastestPing(fresh.client, QStringLiteral("ping"));
        const qint64 now = PipeFastestPing(server.client, QStringLiteral("ping"));
        QVERIFY(base > 0 && now > 0);
        QVERIFY2(now <= PipeSlowerAtMost * base, qPrintable(QStringLiteral("after %1 starts: fresh server %2 ns, this one %3 ns")
                                                  .arg(start + part)
                                                  .arg(base)
                                                  .arg(now)));
    }
    const QStringList lines = PipeLogLines();
    const int bound = KLTaskManager::MaxSessionsPerConnection;
    QVERIFY(PipeLogHas(lines, QStringLiteral("Start session: open%1").arg(bound - 2)));
    QVERIFY(!PipeLogHas(lines, QStringLiteral("Start session: open%1").arg(bound - 1)));
    QVERIFY(PipeLogHas(lines, QStringLiteral("Session open%1 refused: its connection holds %2 open sessions already.")
                                  .arg(bound - 1)
                                  .arg(bound)));
    // Ending a session makes room for another.
    opener.Send(QStringLiteral("1"), PipeData(QStringLiteral("open0")));
    opener.Send(QStringLiteral("0"), PipeData(QStringLiteral("again")));
    QVERIFY(PipePing(&opener, QStringLiteral("own")) >= 0);
    QVERIFY(PipeLogHas(PipeLogLines(), QStringLiteral("Start session: again")));
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

void TestBatchPipeSessions::refusedSessionStartIsAnswered_data()
{
    QTest::addColumn<int>("openers");
    QTest::addColumn<QString>("reason");
    QTest::newRow("past its connection's bound")
        << 1
        << QStringLiteral("Session refused refused: its connection holds %1 open sessions already.")
               .arg(KLTaskManager::MaxSessionsPerConnection);
    QTest::newRow("past the bound of all connections")
        << KLTaskManager::MaxOpenSessions / KLTaskManager::MaxSessionsPerConnection
        << QStringLiteral("Session refused refused: the server holds %1 open sessions already.")
               .arg(KLTaskManager::MaxOpenSessions + KLTaskManager::KeptSessionsPerConnection);
}

// A start that the server refuses is answered: the session's log message says
// why and the session ends as cancelled. Past the bound of all connections, a
// connection holding few sessions can still start some.
void TestBatchPipeSessions::refusedSessionStartIsAnswered()
{
    QFETCH(int, openers);
    QFETCH(QString, reason);
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer server;
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    std::vector<std::unique_ptr<KLPipeSession>> holders;
    for (int i = 0; i < openers; ++i)
    {
        holders.push_back(std::make_unique<KLPipeSession>(server.name, nullptr));
        QVERIFY(holders.back()->WaitForConnected(30000));
        QVERIFY(PipeOpenSessions(holders.back().get(), QStringLiteral("c%1-").arg(i),
                                 KLTaskManager::MaxSessionsPerConnection));
    }
    QVERIFY(PipeOpenSessions(server.client, QStringLiteral("few"), KLTaskManager::KeptSessionsPerConnection));
    KLPipeSession* asker = openers == 1 ? holders.front().get() : server.client;
    QSignalSpy replies(asker, &KLPipeSession::IncomingMessage);
    asker->Send(QStringLiteral("0"), PipeData(QStringLiteral("refused")));
    QTRY_VERIFY_WITH_TIMEOUT(!replies.isEmpty() && replies.last().at(0).toString() == QLatin1String("14"), 60000);
    QStringList answers;
    QString text;
    for (const QList<QVariant>& reply : qAsConst(replies))
        answers << reply.at(0).toString() + QLatin1Char(' ') + PipeReplyId(reply, &text);
    QCOMPARE(answers, (QStringList{QStringLiteral("10 refused"), QStringLiteral("14 refused")}));
    QVERIFY(PipeReplyId(replies.first(), &text) == QLatin1String("refused") && !text.isEmpty());
    // The refused session does not exist: a run of it gets no answer, while
    // the asker's own sessions still run.
    asker->Send(QStringLiteral("5"), PipeData(QStringLiteral("refused"), QString(), qint32(2), qint32(2), qint32(2),
                                              qint32(0), qint32(2)));
    QVERIFY(PipePing(asker, openers == 1 ? QStringLiteral("c0-0") : QStringLiteral("few0")) >= 0);
    int aboutRefused = 0;
    for (const QList<QVariant>& reply : qAsConst(replies))
        aboutRefused += PipeReplyId(reply) == QLatin1String("refused") ? 1 : 0;
    QCOMPARE(aboutRefused, 2);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
    QVERIFY(PipeLogHas(PipeLogLines(), reason));
}

// Connections that go with a thousand open sessions each do not hold up the
// others: their sessions go a few at a time, and another connection's
// messages are handled in between. That connection asks again and again to
// pause sessions of the lost connections' names, which is refused and
// answered while the session is there, the session being another
// connection's, and goes unanswered once it has gone. The server handles one
// connection's messages in the order they came, so the answers that have come
// once a round trip after the asks is back tell for each ask whether the
// session was there. A session of a lost
// connection gone before another of that connection was still there shows
// the other connection served while that connection's sessions were only
// partly gone; were they released all in one go, every ask would find either
// all of them or none.
void TestBatchPipeSessions::lostSessionsGoWithoutHoldingOthers()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("ping")));
    const int lostConnections = KLTaskManager::MaxOpenSessions / KLTaskManager::MaxSessionsPerConnection - 1;
    std::vector<std::unique_ptr<KLPipeSession>> holders;
    for (int i = 0; i < lostConnections; ++i)
    {
        holders.push_back(std::make_unique<KLPipeSession>(server.name, nullptr));
        QVERIFY(holders.back()->WaitForConnected(30000));
        QVERIFY(PipeOpenSessions(holders.back().get(), QStringLiteral("c%1-").arg(i),
                                 KLTaskManager::MaxSessionsPerConnection));
    }
    // The names whose session has not been seen gone yet, in the order they
    // are asked for: once gone, a lost session never comes back, so only
    // those are asked for again.
    QStringList there;
    for (int session = 0; session < KLTaskManager::MaxSessionsPerConnection; ++session)
    {
        for (int connection = 0; connection < lostConnections; ++connection)
            there << QStringLiteral("c%1-%2").arg(connection).arg(session);
    }
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    const auto ask = [&] {
        for (const QString& name : qAsConst(there))
            server.client->Send(QStringLiteral("2"), PipeData(name));
    };
    // The first asks are on their way as the connections go, so that the
    // server has some to handle whenever it notices them gone.
    ask();
    holders.clear();
    std::vector<bool> goneSeen(size_t(lostConnections), false);
    bool servedWhilePartlyGone = false;
    const QDeadlineTimer deadline(3 * VARNEX_TRY_TIMEOUT_MS);
    while (!there.isEmpty())
    {
        // The round trip comes back once the server has handled every ask
        // sent before it.
        QVERIFY(PipePing(server.client, QStringLiteral("ping")) >= 0);
        QSet<QString> answered;
        for (const QList<QVariant>& reply : qAsConst(replies))
        {
            if (reply.at(0).toString() == QLatin1String("14"))
                answered.insert(PipeReplyId(reply));
        }
        replies.clear();
        // The asks left unanswered found their sessions gone.
        QStringList still;
        for (const QString& name : qAsConst(there))
        {
            const size_t connection = size_t(name.midRef(1, name.indexOf(QLatin1Char('-')) - 1).toInt());
            if (!answered.contains(name))
            {
                goneSeen[connection] = true;
                continue;
            }
            servedWhilePartlyGone = servedWhilePartlyGone || goneSeen[connection];
            still << name;
        }
        there = still;
        if (!there.isEmpty())
        {
            QVERIFY2(!deadline.hasExpired(), "The lost connections' sessions are still there.");
            ask();
        }
    }
    QVERIFY2(servedWhilePartlyGone, "Another connection was served only before or after all the lost "
                                    "connections' sessions had gone.");
    // Their room is free again: another connection opens as many.
    KLPipeSession opener(server.name, nullptr);
    QVERIFY(opener.WaitForConnected(30000));
    QVERIFY(PipeOpenSessions(&opener, QStringLiteral("again"), KLTaskManager::MaxSessionsPerConnection));
    QCOMPARE(server.process.state(), QProcess::Running);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

void TestBatchPipeSessions::squattedPrivateFolderIsRefused_data()
{
    QTest::addColumn<bool>("otherOwner");
    QTest::newRow("a link in its place") << false;
    QTest::newRow("made by another user") << true;
}

// The private folder of the swap file and the socket, made first by someone
// else: the server says why in its log and ends with a failure code.
void TestBatchPipeSessions::squattedPrivateFolderIsRefused()
{
    QFETCH(bool, otherOwner);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("Only root can make a folder owned by another user here.");
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.filePath(QStringLiteral("VarnexLabs-%1").arg(::getuid()));
    if (otherOwner)
    {
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    }
    else
    {
        QVERIFY(QDir().mkpath(temporary.filePath(QStringLiteral("elsewhere"))));
        QVERIFY(QFile::link(temporary.filePath(QStringLiteral("elsewhere")), folder));
    }
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    server.setProcessEnvironment(environment);
    server.start(tree.Program(), {pipeTestName});
    QVERIFY(server.waitForFinished(60000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QVERIFY(server.exitCode() != 0);
    QVERIFY(PipeLogHas(PipeLogLines(),
                       QStringLiteral("The private folder in %1 cannot be made or is not this user's own: the batch "
                                      "server cannot run.")
                           .arg(temporary.path())));
}

// The temporary folder is too long a path for the socket, and the short
// folder has no place for it either: the server says why in its log, does not
// listen, and ends by itself once no connection has come.
void TestBatchPipeSessions::socketWithoutPlaceIsLogged()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeFolderTest::LongTemporaryFolder temporary;
    QVERIFY(temporary.Block(pipeTestName));
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path);
    server.setProcessEnvironment(environment);
    server.start(tree.Program(), {pipeTestName, QStringLiteral("1")});
    QVERIFY(server.waitForFinished(60000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    const QStringList lines = PipeLogLines();
    QVERIFY(PipeLogHas(lines, temporary.BlockedWords()));
    QVERIFY(PipeLogHas(lines, QStringLiteral("Error to listen pipe: %1").arg(pipeTestName)));
}

// A peer of another user is refused; being the server's only connection does
// not end the server.
void TestBatchPipeSessions::refusedPeerLeavesTheServerRunning()
{
    if (::geteuid() != 0)
        QSKIP("Only root can connect as another user here.");
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer server;
    QVERIFY(server.Start(tree));
    // The socket's file is there from its bind on, before the server listens:
    // a connection of its own says that it accepts.
    QTRY_VERIFY(server.TryConnect());
    struct sockaddr_un address;
    QVERIFY(PipeSocketAddress(KLPipeSession::SocketPath(server.name), address));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0)
    {
        // Connects as user 65534 while still reaching the private folder as
        // root, then waits for the server to close the connection; plain
        // system calls only, as befits a child of a threaded process.
        ::alarm(60);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::syscall(SYS_setresuid, -1, 65534, -1) != 0)
            ::_exit(2);
        ::syscall(SYS_setfsuid, 0);
        if (::connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(3);
        char byte;
        ::_exit(::read(fd, &byte, 1) == 0 ? 0 : 4);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
    QVERIFY(PipeLogHas(PipeLogLines(), QStringLiteral("Connection of another user refused.")));
}

// A second connection that names the first one's session reaches nothing:
// its start, run, resume, cancel, answer and end are each refused and
// answered as a refused start is. They come while the first connection has
// its run paused; once it resumes, the run goes on to its end.
void TestBatchPipeSessions::sessionsObeyOnlyTheirConnection()
{
    BatchServerTest::Tree tree;
    QTemporaryDir work;
    PipeServer server;
    const std::unique_ptr<QSignalSpy> ownReplies = PipeRunUntilFirstWritten(server, tree, work);
    QVERIFY(ownReplies);
    const QString id = QStringLiteral("s");
    server.client->Send(QStringLiteral("2"), PipeData(id));
    QTRY_COMPARE_WITH_TIMEOUT(PipeReplyCount(*ownReplies, "12"), 1, 60000);

    KLPipeSession other(server.name, nullptr);
    QVERIFY(other.WaitForConnected(30000));
    QSignalSpy replies(&other, &KLPipeSession::IncomingMessage);
    const QStringList messages = {QStringLiteral("0"), QStringLiteral("5"),  QStringLiteral("3"),
                                  QStringLiteral("4"), QStringLiteral("16"), QStringLiteral("1")};
    for (const QString& message : messages)
    {
        other.Send(message, message == QLatin1String("5") ? PipeData(id, QString(), qint32(2), qint32(2), qint32(2),
                                                                      qint32(0), qint32(2))
                                                           : PipeData(id, qint32(1), false));
    }
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 2 * messages.size(), 60000);
    QString text;
    for (int i = 0; i < replies.count(); i += 2)
    {
        QCOMPARE(replies.at(i).at(0).toString(), QStringLiteral("10"));
        QCOMPARE(PipeReplyId(replies.at(i), &text), id);
        QVERIFY(!text.isEmpty());
        QCOMPARE(replies.at(i + 1).at(0).toString(), QStringLiteral("14"));
        QCOMPARE(PipeReplyId(replies.at(i + 1)), id);
    }

    server.client->Send(QStringLiteral("3"), PipeData(id));
    QTRY_VERIFY_WITH_TIMEOUT(PipeReplyCount(*ownReplies, "6") == 1, 120000);
    QCOMPARE(PipeReplyCount(*ownReplies, "13"), 1);
    QCOMPARE(PipeReplyCount(*ownReplies, "12"), 1);
    QCOMPARE(PipeReplyCount(*ownReplies, "14"), 0);
    QCOMPARE(PipeReplyCount(*ownReplies, "9"), 40);
    QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 40);
    QCOMPARE(replies.count(), 2 * messages.size());
    QVERIFY(PipeLogHas(PipeLogLines(), QStringLiteral("Message 3 for the session s refused: the session belongs to "
                                                      "another connection.")));
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

void TestBatchPipeSessions::connectionsPastWhatIsServedAreRefused_data()
{
    QTest::addColumn<int>("descriptors");
    QTest::addColumn<int>("connections");
    // The most of them that the server may serve: besides the client, what
    // its bound leaves or what its descriptors do. Two for each, with its
    // pool's threads starting and ending besides.
    QTest::addColumn<int>("mostServed");
    QTest::newRow("256 descriptors") << 256 << 400 << KLTaskManager::MaxConnections - 1;
    QTest::newRow("1,024 descriptors") << 1024 << 600 << KLTaskManager::MaxConnections - 1;
    // Room for the descriptors that the server keeps and for ten connections
    // more than it holds.
    QTest::newRow("few descriptors left") << 0 << 100 << 20;
}

// Connections opened one by one past what the server serves at once, or past
// what its descriptors allow: each of them is closed at once, the refusals
// leave one line in the log, the served client is answered throughout, and
// once they have gone a new client is served.
void TestBatchPipeSessions::connectionsPastWhatIsServedAreRefused()
{
    QFETCH(int, descriptors);
    QFETCH(int, connections);
    QFETCH(int, mostServed);
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const qint64 pid = server.process.processId();
    const int open = PipeOpenDescriptors(pid);
    QVERIFY(open > 0);
    const rlim_t bound = rlim_t(descriptors > 0 ? descriptors : open + KLTaskManager::KeptDescriptors + 2 * 10);
    const struct rlimit limit = {bound, bound};
    QCOMPARE(::prlimit(pid_t(pid), RLIMIT_NOFILE, &limit, nullptr), 0);

    std::vector<int> raw;
    const auto closeAll = [&raw] {
        for (const int fd : raw)
            ::close(fd);
        raw.clear();
    };
    qint64 slowest = 0;
    for (int i = 1; i <= connections; ++i)
    {
        raw.push_back(PipeRawConnection(server.name));
        const qint64 time = raw.back() >= 0 && i % 20 == 0 ? PipePing(server.client, QStringLiteral("s")) : 0;
        if (raw.back() < 0 || time < 0 || server.process.state() != QProcess::Running)
        {
            closeAll();
            QFAIL(qPrintable(QStringLiteral("connection %1: round trip %2 ns").arg(i).arg(time)));
        }
        slowest = qMax(slowest, time);
    }
    // The server closes every connection past what it serves.
    const auto closedCount = [&raw] { return int(std::count_if(raw.cbegin(), raw.cend(), PipeRawClosed)); };
    (void)QTest::qWaitFor([&] { return closedCount() >= connections - mostServed; }, 60000);
    const qint64 last = PipePing(server.client, QStringLiteral("s"));
    const int closed = closedCount();
    qInfo("%d connections to a server with %d descriptors: %d closed by the server; slowest round trip of the "
          "served client %.1f ms",
          connections, int(bound), closed, qMax(slowest, last) / 1e6);
    closeAll();
    QVERIFY(closed >= connections - mostServed);
    QVERIFY(last >= 0);
    QCOMPARE(server.process.state(), QProcess::Running);
    int refusals = 0;
    for (const QString& line : PipeLogLines())
        refusals += line.contains(QLatin1String("Connections refused: ")) ? 1 : 0;
    QCOMPARE(refusals, 1);

    const std::unique_ptr<KLPipeSession> later = PipeServedAnew(server.name, QStringLiteral("t"));
    QVERIFY(later);
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

// A peer that sends but never reads is answered until its unread replies pass
// the bound; then its connection is closed, once, and the server goes on
// serving its other client.
void TestBatchPipeSessions::peerThatNeverReadsIsClosed()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    // The connection's bound of open sessions, then starts past it, each of
    // them answered with a log message and a cancellation of about 180 bytes:
    // enough for four times the bound of unread replies.
    QByteArray asks;
    for (int i = 0; i < KLTaskManager::MaxSessionsPerConnection; ++i)
        asks += PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("o%1").arg(i)));
    const QByteArray refused = PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("x")));
    const qint64 replyBytes = 160;
    const qint64 refusedStarts = 4 * KLPipeSession::MaxUnsentReplyBytes / replyBytes;
    const int fd = PipeRawConnection(server.name);
    QVERIFY(fd >= 0);
    // Sends until the server closes the connection or all has gone.
    qint64 sent = 0;
    const qint64 total = asks.size() + refusedStarts * refused.size();
    bool closed = false;
    while (!closed)
    {
        struct pollfd polled = {fd, short(sent < total ? POLLOUT : 0), 0};
        if (::poll(&polled, 1, 60000) <= 0)
            break;
        closed = (polled.revents & (POLLHUP | POLLERR)) != 0;
        if (closed || !(polled.revents & POLLOUT))
            continue;
        const QByteArray& block = sent < asks.size() ? asks : refused;
        const qint64 offset = sent < asks.size() ? sent : (sent - asks.size()) % refused.size();
        const ssize_t written = ::send(fd, block.constData() + offset, size_t(block.size() - offset), MSG_NOSIGNAL);
        if (written > 0)
            sent += written;
        else
            closed = errno != EAGAIN && errno != EWOULDBLOCK;
    }
    ::close(fd);
    QVERIFY2(closed, qPrintable(QStringLiteral("%1 of %2 bytes sent").arg(sent).arg(total)));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    int closings = 0;
    for (const QString& line : PipeLogLines())
        closings += line.contains(QLatin1String("Connection closed: its peer has left")) ? 1 : 0;
    QCOMPARE(closings, 1);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeSessions, PipeChildSanitizer)
#include "tst_batchpipesessions.moc"
