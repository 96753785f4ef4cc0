#include "BatchTestSupport.h"
#include "KLPipeBudget.h"
#include "KLPipeSession.h"
#include "KLPipeSessionPrivate.h"
#include "PipeFolderSupport.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace PipeFolderTest;

namespace
{
int pipeTestCounter = 0;

QString UniquePipeName()
{
    return QStringLiteral("\\\\.\\pipe\\PipeTest%1").arg(++pipeTestCounter);
}

// A client session connected to a raw listener, with the raw end accepted.
struct PipePair
{
    explicit PipePair(const QString& name = UniquePipeName())
        : server(name)
    {
        listening = server.Listen();
        session.reset(new KLPipeSession(name, nullptr));
        connected = session->WaitForConnected(5000);
        raw = server.Accept();
    }

    BatchTest::RawServer server;
    std::unique_ptr<KLPipeSession> session;
    QLocalSocket* raw = nullptr;
    bool listening = false;
    bool connected = false;
};
} // namespace

class tst_pipesession : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void socketPathIsInPrivateFolder_data();
    void socketPathIsInPrivateFolder();
    void socketWithoutPlace_data();
    void socketWithoutPlace();
    void closeMessageBytes();
    void frameSplitAtEveryByte();
    void lengthArrivesInParts();
    void framesArrivingTogether();
    void emptyAndNegativeLengthsAreConsumed();
    void largeDataBothWays();
    void oversizedFrameClosesConnection();
    void budgetCountsSharesAndBound_data();
    void budgetCountsSharesAndBound();
    void budgetAdmitsLargeFramesInTurn();
    void budgetKeepsRoomForReservedConnections();
    void announcedFramesLeaveSmallMessagesServed();
    void tricklingFramesGiveWayToWaitingOnes();
    void tricklingSmallFrameClosesItsConnection();
    void stalledFrameGivesItsRoomBack_data();
    void stalledFrameGivesItsRoomBack();
    void unhandledMessagesPauseTheirConnection();
    void oversizedFrameIsNotSent();
    void sendWhileUnconnectedIsDropped();
    void serverEndNeverReportsSent();
    void newConnectionDropsPartialFrame();
    void reconnectAsServerComesAndGoes();
    void manySessionsMadeAndDestroyed();
    void sessionWhoseThreadCannotStart_data();
    void sessionWhoseThreadCannotStart();
    void peerOfAnotherUserIsDropped();
    void folderOpenToOthersIsClosed();
};

void tst_pipesession::socketPathIsInPrivateFolder_data()
{
    // The length of the batch pipe's socket path were it in the temporary
    // folder; 0 for a temporary folder as short as it comes.
    QTest::addColumn<int>("socketLength");
    QTest::addColumn<bool>("moved");
    // And that of the shorter name "VarnexIPC", two bytes less.
    QTest::addColumn<bool>("shorterMoved");
    QTest::newRow("short temporary folder") << 0 << false << false;
    QTest::newRow("socket path at the limit") << socketPathLimit << false << false;
    QTest::newRow("a byte past the limit") << socketPathLimit + 1 << true << false;
    QTest::newRow("temporary folder alone past the limit") << socketPathLimit + 40 << true << true;
}

// The sockets lie in the user's private folder of the temporary folder, or
// where their path would not fit in a socket address, in a private folder of
// the short folder that stands for that temporary folder; both ends of a pipe
// meet there.
void tst_pipesession::socketPathIsInPrivateFolder()
{
    QFETCH(int, socketLength);
    QFETCH(bool, moved);
    QFETCH(bool, shorterMoved);
    QTemporaryDir base(QStringLiteral("/tmp/pipes-XXXXXX"));
    QVERIFY(base.isValid());
    const QString tail = QStringLiteral("/VarnexLabs-%1/VarnexBatch").arg(::getuid());
    const QString temporary
        = socketLength == 0 ? base.path() : FolderOfLength(base.path(), socketLength - int(tail.size()));
    QVERIFY(!temporary.isEmpty());
    QString path;
    const auto dropFolder = qScopeGuard([&] {
        if (moved && !path.isEmpty())
            QDir(QFileInfo(path).path()).removeRecursively();
    });
    {
        TemporaryFolderSwitch folderSwitch(temporary);
        path = KLPipeSession::SocketPath(QStringLiteral("\\\\.\\pipe\\VarnexBatch"));
        QCOMPARE(KLPipeSession::SocketPath(QStringLiteral("VarnexBatch")), path);
        const QString ipcPath = KLPipeSession::SocketPath(QStringLiteral("VarnexIPC"));
        QCOMPARE(ipcPath == temporary + QStringLiteral("/VarnexLabs-%1/VarnexIPC").arg(::getuid()), !shorterMoved);
        QCOMPARE(ipcPath == QFileInfo(path).path() + QStringLiteral("/VarnexIPC"), moved == shorterMoved);
        PipePair pair(QStringLiteral("\\\\.\\pipe\\VarnexBatch"));
        QVERIFY(pair.listening);
        QVERIFY(pair.connected);
        QVERIFY(pair.raw);
        QSignalSpy sent(pair.session.get(), &KLPipeSession::MessageSent);
        pair.session->Send(QStringLiteral("21"), QByteArray());
        QCOMPARE(BatchTest::ReadExactly(pair.raw, 16, 60000).toHex(), QByteArray("0000000c0000000400320031ffffffff"));
        QTRY_COMPARE(sent.count(), 1);
    }
    const QString folder = QFileInfo(path).path();
    QVERIFY(QFile::encodeName(path).size() <= socketPathLimit);
    QVERIFY(IsPrivateFolder(folder));
    if (!moved)
    {
        QCOMPARE(path, temporary + tail);
        return;
    }
    QCOMPARE(QFileInfo(folder).path(), ShortSocketFolder());
    QVERIFY(IsPrivateFolder(ShortSocketFolder()));
    // Another temporary folder's ends meet elsewhere.
    const QString other = FolderOfLength(base.path() + QStringLiteral("/o"), socketLength - int(tail.size()));
    QVERIFY(!other.isEmpty());
    QString otherPath;
    {
        TemporaryFolderSwitch folderSwitch(other);
        otherPath = KLPipeSession::SocketPath(QStringLiteral("VarnexBatch"));
    }
    const QString otherFolder = QFileInfo(otherPath).path();
    const auto dropOther = qScopeGuard([&] { QDir(otherFolder).removeRecursively(); });
    QCOMPARE(QFileInfo(otherFolder).path(), ShortSocketFolder());
    QVERIFY(otherFolder != folder);
}

void tst_pipesession::socketWithoutPlace_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::newRow("short folder not private") << true;
    QTest::newRow("pipe name too long even there") << false;
}

// A temporary folder too long for the sockets, and no short place for them
// either: no path, the words why, in the log for a client's attempt; once the
// short folder is free again, or for a name a byte shorter, the place is there.
void tst_pipesession::socketWithoutPlace()
{
    QFETCH(bool, blocked);
    LongTemporaryFolder temporary;
    QString name = QStringLiteral("VarnexBatch");
    QString words;
    if (blocked)
    {
        QVERIFY(temporary.Block(name));
        words = temporary.BlockedWords();
    }
    else
    {
        QVERIFY(temporary.FindSocketFolder(name));
        name = QString(socketPathLimit - QFile::encodeName(temporary.socketFolder).size(), QLatin1Char('n'));
        words = QStringLiteral("The socket of the pipe %1 is too long a path for a socket address, in the temporary "
                               "folder %2 and in /tmp as well.")
                    .arg(name, temporary.path);
    }
    TemporaryFolderSwitch folderSwitch(temporary.path);
    QString said;
    QCOMPARE(KLPipeSession::SocketPath(QStringLiteral("\\\\.\\pipe\\") + name, &said), QString());
    QCOMPARE(said, words);
    // A client's attempt logs them.
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(words) + QLatin1Char('$')));
        KLPipeSession client(name, nullptr);
        QVERIFY(!client.WaitForConnected(5000));
    }
    if (blocked)
        QVERIFY(QFile::remove(temporary.socketFolder));
    else
        name.chop(1);
    const QString path = KLPipeSession::SocketPath(name, &said);
    QCOMPARE(said, QString());
    QCOMPARE(QFileInfo(path).path(), temporary.socketFolder);
    QVERIFY(QFile::encodeName(path).size() <= socketPathLimit);
    QVERIFY(IsPrivateFolder(temporary.socketFolder));
}

void tst_pipesession::closeMessageBytes()
{
    PipePair pair;
    QVERIFY(pair.listening);
    QVERIFY(pair.connected);
    QVERIFY(pair.raw);
    QSignalSpy sent(pair.session.get(), &KLPipeSession::MessageSent);
    pair.session->Send(QStringLiteral("21"), QByteArray());
    QCOMPARE(BatchTest::ReadExactly(pair.raw, 17, 200).toHex(), QByteArray("0000000c0000000400320031ffffffff"));
    QTRY_COMPARE(sent.count(), 1);
}

void tst_pipesession::frameSplitAtEveryByte()
{
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy incoming(pair.session.get(), &KLPipeSession::IncomingMessage);
    const QByteArray frame = BatchTest::Frame(QStringLiteral("7"), QByteArray("progress"));
    for (int split = 1; split < frame.size(); ++split)
    {
        BatchTest::WriteAll(pair.raw, frame.left(split));
        // Nothing may be raised before the last byte.
        QVERIFY(!incoming.wait(5));
        BatchTest::WriteAll(pair.raw, frame.mid(split));
        QTRY_COMPARE(incoming.count(), 1);
        const QList<QVariant> arguments = incoming.takeFirst();
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("7"));
        QCOMPARE(arguments.at(1).toByteArray(), QByteArray("progress"));
    }
    // One byte per arrival.
    for (const char byte : frame)
    {
        QCOMPARE(incoming.count(), 0);
        BatchTest::WriteAll(pair.raw, QByteArray(1, byte));
        incoming.wait(2);
    }
    QTRY_COMPARE(incoming.count(), 1);
    QCOMPARE(incoming.at(0).at(1).toByteArray(), QByteArray("progress"));
}

void tst_pipesession::lengthArrivesInParts()
{
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy incoming(pair.session.get(), &KLPipeSession::IncomingMessage);
    const QByteArray frame = BatchTest::Frame(QStringLiteral("10"), QByteArray(1000, 'a'));
    BatchTest::WriteAll(pair.raw, frame.left(3));
    QVERIFY(!incoming.wait(50));
    BatchTest::WriteAll(pair.raw, frame.mid(3));
    QTRY_COMPARE(incoming.count(), 1);
    QCOMPARE(incoming.at(0).at(1).toByteArray(), QByteArray(1000, 'a'));
}

void tst_pipesession::framesArrivingTogether()
{
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy incoming(pair.session.get(), &KLPipeSession::IncomingMessage);
    QByteArray bytes;
    for (int i = 0; i < 5; ++i)
        bytes += BatchTest::Frame(QString::number(i), QByteArray(i * 100, char('a' + i)));
    BatchTest::WriteAll(pair.raw, bytes);
    QTRY_COMPARE(incoming.count(), 5);
    for (int i = 0; i < 5; ++i)
    {
        QCOMPARE(incoming.at(i).at(0).toString(), QString::number(i));
        QCOMPARE(incoming.at(i).at(1).toByteArray(), QByteArray(i * 100, char('a' + i)));
    }
}

void tst_pipesession::emptyAndNegativeLengthsAreConsumed()
{
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy incoming(pair.session.get(), &KLPipeSession::IncomingMessage);
    BatchTest::WriteAll(pair.raw, BatchTest::LengthBytes(0) + BatchTest::LengthBytes(-5)
                                      + BatchTest::LengthBytes(std::numeric_limits<qint32>::min())
                                      + BatchTest::Frame(QStringLiteral("6"), QByteArray("x")));
    QTRY_COMPARE(incoming.count(), 1);
    QCOMPARE(incoming.at(0).at(0).toString(), QStringLiteral("6"));
    QVERIFY(!incoming.wait(30));
    QVERIFY(pair.session->IsConnected());
}

void tst_pipesession::largeDataBothWays()
{
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QByteArray big(3 * 1024 * 1024 + 7, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + (i >> 11));
    QSignalSpy sent(pair.session.get(), &KLPipeSession::MessageSent);
    pair.session->Send(QStringLiteral("5"), big);
    const QByteArray frame = BatchTest::ReadExactly(pair.raw, 4 + 4 + 2 + 4 + big.size());
    QCOMPARE(frame, BatchTest::Frame(QStringLiteral("5"), big));
    QTRY_COMPARE(sent.count(), 1);

    QSignalSpy incoming(pair.session.get(), &KLPipeSession::IncomingMessage);
    // A data length that overruns its payload reads as a null array.
    QByteArray overrun = BatchTest::Payload(QStringLiteral("9"), QByteArray(100000, 'q'));
    overrun.chop(10);
    BatchTest::WriteAll(pair.raw, BatchTest::Frame(QStringLiteral("5"), big) + BatchTest::LengthBytes(overrun.size())
                                      + overrun);
    QTRY_COMPARE(incoming.count(), 2);
    QCOMPARE(incoming.at(0).at(1).toByteArray(), big);
    QCOMPARE(incoming.at(1).at(0).toString(), QStringLiteral("9"));
    QVERIFY(incoming.at(1).at(1).toByteArray().isNull());
}

void tst_pipesession::oversizedFrameClosesConnection()
{
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy incoming(pair.session.get(), &KLPipeSession::IncomingMessage);
    QSignalSpy down(pair.session.get(), &KLPipeSession::SessionDown);
    BatchTest::WriteAll(pair.raw, BatchTest::LengthBytes(KLPipeSession::MaxFrameSize + 1) + QByteArray(64, 'z'));
    QTRY_COMPARE(down.count(), 1);
    QVERIFY(!pair.session->IsConnected());
    QTRY_COMPARE(pair.raw->state(), QLocalSocket::UnconnectedState);
    QCOMPARE(incoming.count(), 0);
}

void tst_pipesession::cleanup()
{
    KLPipeSessionPrivate::SetFrameStallTimeoutForTesting(KLPipeSession::FrameStallTimeout);
    KLPipeSessionPrivate::SetThreadStackSizeForTesting(0);
    KLPipeSessionPrivate::SetFrameRateGraceForTesting(KLPipeSession::FrameRateGrace);
}

void tst_pipesession::budgetCountsSharesAndBound_data()
{
    // Connections 0 to 3 take bytes in turn from a bound of 120 with shares of
    // 40, of which the top 20 is kept for small frames of connections that
    // hold at most 10; -1 gives back the hold that connection took last.
    QTest::addColumn<QVector<int>>("connections");
    QTest::addColumn<QVector<qint64>>("bytes");
    QTest::addColumn<QVector<bool>>("small");
    QTest::addColumn<QVector<int>>("results");
    QTest::addColumn<qint64>("held");
    const int taken = KLPipeConnectionBytes::Taken;
    const int overShare = KLPipeConnectionBytes::OverShare;
    const int overTotal = KLPipeConnectionBytes::OverTotal;
    QTest::newRow("within its share") << QVector<int>{0, 0} << QVector<qint64>{30, 10} << QVector<bool>{false, false}
                                      << QVector<int>{taken, taken} << qint64(40);
    QTest::newRow("past its share, others go on")
        << QVector<int>{0, 0, 1} << QVector<qint64>{30, 11, 40} << QVector<bool>{false, false, false}
        << QVector<int>{taken, overShare, taken} << qint64(70);
    QTest::newRow("past the bound")
        << QVector<int>{0, 1, 2, 2} << QVector<qint64>{40, 40, 21, 20} << QVector<bool>{false, false, false, false}
        << QVector<int>{taken, taken, overTotal, taken} << qint64(100);
    QTest::newRow("room given back")
        << QVector<int>{0, -1, 0} << QVector<qint64>{40, 0, 40} << QVector<bool>{false, false, false}
        << QVector<int>{taken, taken, taken} << qint64(40);
    QTest::newRow("kept room takes small frames only")
        << QVector<int>{0, 1, 2, 3, 3, 3} << QVector<qint64>{40, 40, 20, 1, 10, 1}
        << QVector<bool>{false, false, false, false, true, true}
        << QVector<int>{taken, taken, taken, overTotal, taken, overTotal} << qint64(110);
    QTest::newRow("kept room not for a connection holding much")
        << QVector<int>{0, 1, 2, 2} << QVector<qint64>{40, 40, 15, 6} << QVector<bool>{false, false, false, true}
        << QVector<int>{taken, taken, taken, overTotal} << qint64(95);
    QTest::newRow("small frames use the common room too")
        << QVector<int>{0, 0} << QVector<qint64>{30, 10} << QVector<bool>{true, true} << QVector<int>{taken, taken}
        << qint64(40);
}

// Each connection holds at most its share, all of them at most the bound, and
// a frame's bytes are given back with the last copy of its hold.
void tst_pipesession::budgetCountsSharesAndBound()
{
    QFETCH(QVector<int>, connections);
    QFETCH(QVector<qint64>, bytes);
    QFETCH(QVector<bool>, small);
    QFETCH(QVector<int>, results);
    QFETCH(qint64, held);
    KLPipeBudget budget(120, 40, 20, 10);
    QVector<QSharedPointer<KLPipeConnectionBytes>> ends;
    for (int i = 0; i < 4; ++i)
        ends << QSharedPointer<KLPipeConnectionBytes>::create(budget);
    QVector<KLPipeFrameHold> holds;
    for (int step = 0; step < connections.size(); ++step)
    {
        if (connections[step] < 0)
        {
            holds.removeLast();
            continue;
        }
        holds << KLPipeFrameHold::create(ends[connections[step]], small[step]);
        QCOMPARE(int(holds.last()->Grow(bytes[step])), results[step]);
    }
    QCOMPARE(budget.Held(), held);
    qint64 perConnection = 0;
    for (const auto& end : ends)
    {
        QVERIFY(end->Held() <= budget.Share());
        perConnection += end->Held();
    }
    QCOMPARE(perConnection, held);
    // The holds outlive the connections' own ends and still give back.
    ends.clear();
    holds.clear();
    QCOMPARE(budget.Held(), qint64(0));
}

// Large frames are admitted whole: a frame that fits in the free room passes
// those waiting before it, the first in line is given the room that large
// frames give back until it has its length, a frame over its connection's
// share keeps no one waiting, and a waiting frame that goes hands what it was
// given to the next.
void tst_pipesession::budgetAdmitsLargeFramesInTurn()
{
    const auto taken = KLPipeConnectionBytes::Taken;
    const auto overShare = KLPipeConnectionBytes::OverShare;
    const auto overTotal = KLPipeConnectionBytes::OverTotal;
    // Large frames may take 100 of the bound of 120, each connection 40.
    KLPipeBudget budget(120, 40, 20, 10);
    QVector<QSharedPointer<KLPipeConnectionBytes>> ends;
    for (int i = 0; i < 7; ++i)
        ends << QSharedPointer<KLPipeConnectionBytes>::create(budget);
    const auto frame = [&ends](int connection) { return KLPipeFrameHold::create(ends[connection], false); };
    KLPipeFrameHold first = frame(0);
    KLPipeFrameHold second = frame(1);
    KLPipeFrameHold third = frame(2);
    KLPipeFrameHold fourth = frame(3);
    KLPipeFrameHold fifth = frame(4);
    QCOMPARE(first->Admit(40), taken);
    QCOMPARE(second->Admit(40), taken);
    QCOMPARE(third->Admit(30), overTotal);
    QCOMPARE(fourth->Admit(10), taken);
    QCOMPARE(frame(1)->Admit(1), overShare);
    QCOMPARE(fifth->Admit(30), overTotal);
    QCOMPARE(budget.Held(), qint64(90));
    // Small frames still have the kept room, and give it back to anyone.
    KLPipeFrameHold small = KLPipeFrameHold::create(ends[5], true);
    QCOMPARE(small->Grow(10), taken);
    small.reset();
    QCOMPARE(budget.Held(), qint64(90));
    // The first in line gets what it lacks; the rest is free, too little for
    // the next.
    first.reset();
    QCOMPARE(budget.Held(), qint64(80));
    QCOMPARE(fifth->Admit(30), overTotal);
    QCOMPARE(third->Admit(30), taken);
    QCOMPARE(budget.Held(), qint64(80));
    // Now first, the fifth frame is given the room that the fourth gives
    // back, and a frame that fits in the free room still passes it.
    fourth.reset();
    QCOMPARE(budget.Held(), qint64(80));
    KLPipeFrameHold sixth = frame(5);
    QCOMPARE(sixth->Admit(20), taken);
    QCOMPARE(fifth->Admit(30), overTotal);
    KLPipeFrameHold seventh = frame(6);
    QCOMPARE(seventh->Admit(30), overTotal);
    // A frame that goes while it waits hands what it was given to the next.
    fifth.reset();
    QCOMPARE(budget.Held(), qint64(100));
    QCOMPARE(seventh->Admit(30), overTotal);
    second.reset();
    QCOMPARE(budget.Held(), qint64(80));
    QCOMPARE(seventh->Admit(30), taken);
    QCOMPARE(budget.Held(), qint64(80));
    third.reset();
    sixth.reset();
    seventh.reset();
    QCOMPARE(budget.Held(), qint64(0));
    for (const auto& end : ends)
        QCOMPARE(end->Held(), qint64(0));
}

// Others' frames leave the reserved room: a reserved connection's frame is
// admitted past others' waiting frames, reserved connections' frames wait in
// a line of their own, and the room that each line's frames give back goes
// to the first of that line.
void tst_pipesession::budgetKeepsRoomForReservedConnections()
{
    const auto taken = KLPipeConnectionBytes::Taken;
    const auto overTotal = KLPipeConnectionBytes::OverTotal;
    // Others' large frames may take 100 of the bound of 140, their small
    // frames 120; reserved connections' frames all of it.
    KLPipeBudget budget(140, 40, 20, 10, 20);
    QVector<QSharedPointer<KLPipeConnectionBytes>> ends;
    for (int i = 0; i < 7; ++i)
        ends << QSharedPointer<KLPipeConnectionBytes>::create(budget, i >= 5);
    const auto frame = [&ends](int connection) { return KLPipeFrameHold::create(ends[connection], false); };
    KLPipeFrameHold first = frame(0);
    KLPipeFrameHold second = frame(1);
    KLPipeFrameHold third = frame(2);
    KLPipeFrameHold waiting = frame(3);
    QCOMPARE(first->Admit(40), taken);
    QCOMPARE(second->Admit(40), taken);
    QCOMPARE(third->Admit(20), taken);
    QCOMPARE(waiting->Admit(10), overTotal);
    KLPipeFrameHold small = KLPipeFrameHold::create(ends[4], true);
    QCOMPARE(small->Grow(10), taken);
    QCOMPARE(KLPipeFrameHold::create(ends[4], true)->Grow(1), overTotal);
    KLPipeFrameHold reserved = frame(5);
    QCOMPARE(reserved->Admit(30), taken);
    QCOMPARE(budget.Held(), qint64(140));
    KLPipeFrameHold reservedWaiting = frame(6);
    QCOMPARE(reservedWaiting->Admit(10), overTotal);
    // The reserved frame's room goes to the reserved line; others still wait.
    reserved.reset();
    QCOMPARE(budget.Held(), qint64(120));
    QCOMPARE(waiting->Admit(10), overTotal);
    QCOMPARE(reservedWaiting->Admit(10), taken);
    // Others' room goes to others' line.
    first.reset();
    QCOMPARE(budget.Held(), qint64(90));
    QCOMPARE(waiting->Admit(10), taken);
    QCOMPARE(budget.Held(), qint64(90));
    second.reset();
    third.reset();
    waiting.reset();
    small.reset();
    reservedWaiting.reset();
    QCOMPARE(budget.Held(), qint64(0));
}

// A large frame takes the room of its whole length once its length has come:
// connections that announce large frames fill the room of large frames, and
// others' small messages still come through the room kept for them.
void tst_pipesession::announcedFramesLeaveSmallMessagesServed()
{
    const qint64 before = KLPipeBudget::Process().Held();
    std::vector<std::unique_ptr<PipePair>> idle;
    for (int i = 0; i < 4; ++i)
    {
        idle.push_back(std::make_unique<PipePair>());
        QVERIFY(idle.back()->connected && idle.back()->raw);
        BatchTest::WriteAll(idle.back()->raw,
                            BatchTest::LengthBytes(KLPipeSession::MaxFrameSize) + QByteArray(1000, 'z'));
    }
    QTRY_COMPARE(KLPipeBudget::Process().Held() - before, 4 * qint64(KLPipeSession::MaxFrameSize));

    PipePair busy;
    QVERIFY(busy.connected && busy.raw);
    QSignalSpy incoming(busy.session.get(), &KLPipeSession::IncomingMessage);
    for (int i = 0; i < 3; ++i)
        BatchTest::WriteAll(busy.raw, BatchTest::Frame(QString::number(i), QByteArray("small")));
    QTRY_COMPARE(incoming.count(), 3);
    QCOMPARE(incoming.at(2).at(0).toString(), QStringLiteral("2"));
    for (const auto& pair : idle)
        QVERIFY(pair->session->IsConnected());
}

// Four peers that fill the room of large frames and then trickle into them
// are dropped once they fall behind the lowest rate, while a fifth frame
// waits for the room without being dropped and is taken up once it is there.
void tst_pipesession::tricklingFramesGiveWayToWaitingOnes()
{
    const qint64 before = KLPipeBudget::Process().Held();
    KLPipeSessionPrivate::SetFrameRateGraceForTesting(3000);
    std::vector<std::unique_ptr<PipePair>> tricklers;
    std::vector<std::unique_ptr<QSignalSpy>> dropped;
    for (int i = 0; i < 4; ++i)
    {
        tricklers.push_back(std::make_unique<PipePair>());
        QVERIFY(tricklers.back()->connected && tricklers.back()->raw);
        dropped.push_back(std::make_unique<QSignalSpy>(tricklers.back()->session.get(), &KLPipeSession::SessionDown));
        BatchTest::WriteAll(tricklers.back()->raw,
                            BatchTest::LengthBytes(KLPipeSession::MaxFrameSize) + QByteArray(100, 't'));
    }
    QTRY_COMPARE(KLPipeBudget::Process().Held() - before, 4 * qint64(KLPipeSession::MaxFrameSize));
    // A few bytes every few milliseconds: never a stall, far below the rate.
    QTimer trickle;
    connect(&trickle, &QTimer::timeout, this, [&tricklers] {
        for (const auto& pair : tricklers)
        {
            if (pair->raw->state() == QLocalSocket::ConnectedState)
                pair->raw->write(QByteArray(4, 't'));
        }
    });
    trickle.start(20);

    PipePair waiting;
    QVERIFY(waiting.connected && waiting.raw);
    QSignalSpy incoming(waiting.session.get(), &KLPipeSession::IncomingMessage);
    QSignalSpy waitingDown(waiting.session.get(), &KLPipeSession::SessionDown);
    QByteArray data(1024 * 1024, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + (i >> 12));
    waiting.raw->write(BatchTest::Frame(QStringLiteral("5"), data));
    QTRY_COMPARE_WITH_TIMEOUT(incoming.count(), 1, 60000);
    QCOMPARE(incoming.at(0).at(0).toString(), QStringLiteral("5"));
    QCOMPARE(incoming.at(0).at(1).toByteArray(), data);
    // The frame got its room from a trickler that was dropped for its rate.
    int refused = 0;
    for (const auto& pair : tricklers)
        refused += pair->session->WasRefused() ? 1 : 0;
    QVERIFY(refused >= 1);
    for (const auto& down : dropped)
        QTRY_COMPARE_WITH_TIMEOUT(down->count(), 1, 60000);
    for (const auto& pair : tricklers)
        QVERIFY(pair->session->WasRefused());
    QVERIFY(waitingDown.isEmpty());
    QVERIFY(waiting.session->IsConnected());
    incoming.clear();
    QTRY_COMPARE(KLPipeBudget::Process().Held(), before);
}

// A peer that sends a small frame a few bytes at a time, never stalling, and
// far below the lowest rate, is dropped once the frame's grace has passed:
// it cannot hold its connection with a frame that never ends.
void tst_pipesession::tricklingSmallFrameClosesItsConnection()
{
    KLPipeSessionPrivate::SetFrameRateGraceForTesting(3000);
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy down(pair.session.get(), &KLPipeSession::SessionDown);
    pair.raw->write(BatchTest::LengthBytes(KLPipeSession::MaxSmallFrameSize) + QByteArray(4, 't'));
    QTimer trickle;
    connect(&trickle, &QTimer::timeout, this, [&pair] {
        if (pair.raw->state() == QLocalSocket::ConnectedState)
            pair.raw->write(QByteArray(4, 't'));
    });
    trickle.start(20);
    QTRY_COMPARE_WITH_TIMEOUT(down.count(), 1, 60000);
    QVERIFY(pair.session->WasRefused());
    QTRY_COMPARE(pair.raw->state(), QLocalSocket::UnconnectedState);
}

void tst_pipesession::stalledFrameGivesItsRoomBack_data()
{
    QTest::addColumn<qint32>("length");
    QTest::addColumn<int>("sent");
    QTest::addColumn<qint64>("held");
    // A large frame holds its whole length from the moment it is admitted.
    QTest::newRow("large frame") << KLPipeSession::MaxFrameSize << 54 * 1024 * 1024
                                 << qint64(KLPipeSession::MaxFrameSize);
    // A small frame is taken up whole: its first part holds no room.
    QTest::newRow("small frame") << qint32(1000) << 500 << qint64(0);
}

// Once nothing more arrives for a while, a frame is dropped with its
// connection and gives its room back.
void tst_pipesession::stalledFrameGivesItsRoomBack()
{
    QFETCH(qint32, length);
    QFETCH(int, sent);
    QFETCH(qint64, held);
    const qint64 before = KLPipeBudget::Process().Held();
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy down(pair.session.get(), &KLPipeSession::SessionDown);
    pair.raw->write(BatchTest::LengthBytes(length) + QByteArray(sent, 'z'));
    QTRY_COMPARE_WITH_TIMEOUT(pair.raw->bytesToWrite(), qint64(0), 120000);
    QTRY_COMPARE_WITH_TIMEOUT(KLPipeBudget::Process().Held() - before, held, 120000);
    QVERIFY(pair.session->IsConnected());
    QVERIFY(down.isEmpty());
    KLPipeSessionPrivate::SetFrameStallTimeoutForTesting(200);
    QTRY_COMPARE_WITH_TIMEOUT(down.count(), 1, 60000);
    QVERIFY(pair.session->WasRefused());
    QCOMPARE(KLPipeBudget::Process().Held(), before);
    QTRY_COMPARE(pair.raw->state(), QLocalSocket::UnconnectedState);
}

// Messages that the owner has not handled yet keep counting: past its share a
// connection waits for them instead of reading on, and takes up every frame,
// whole and in order, once they have been handled.
void tst_pipesession::unhandledMessagesPauseTheirConnection()
{
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy incoming(pair.session.get(), &KLPipeSession::IncomingMessage);
    const qint64 before = KLPipeBudget::Process().Held();
    const int size = int(KLPipeSession::MaxConnectionBytes * 2 / 5);
    QByteArray frames;
    for (int i = 0; i < 3; ++i)
        frames += BatchTest::Frame(QString::number(i), QByteArray(size, char('a' + i)));
    pair.raw->write(frames);
    frames.clear();
    // Writing without running this thread's event loop leaves every message
    // unhandled: the session reads two frames and stops inside the third.
    QDeadlineTimer deadline(120000);
    while (KLPipeBudget::Process().Held() - before < 2 * qint64(size) && !deadline.hasExpired())
        pair.raw->waitForBytesWritten(1000);
    QVERIFY(KLPipeBudget::Process().Held() - before >= 2 * qint64(size));
    QVERIFY(KLPipeBudget::Process().Held() - before <= KLPipeSession::MaxConnectionBytes);
    QVERIFY(pair.raw->bytesToWrite() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(incoming.count(), 3, 120000);
    for (int i = 0; i < 3; ++i)
    {
        QCOMPARE(incoming.at(i).at(0).toString(), QString::number(i));
        QCOMPARE(incoming.at(i).at(1).toByteArray(), QByteArray(size, char('a' + i)));
    }
    QVERIFY(pair.session->IsConnected());
}

void tst_pipesession::oversizedFrameIsNotSent()
{
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy sent(pair.session.get(), &KLPipeSession::MessageSent);
    // Name "1" (4 + 2 bytes) and the data's 4-byte length make the payload one
    // byte too long.
    pair.session->Send(QStringLiteral("1"), QByteArray(KLPipeSession::MaxFrameSize - 9, 'x'));
    pair.session->Send(QStringLiteral("2"), QByteArray("small"));
    QString name;
    QByteArray data;
    QVERIFY(BatchTest::ReadFrame(pair.raw, name, data));
    QCOMPARE(name, QStringLiteral("2"));
    QCOMPARE(data, QByteArray("small"));
    QTRY_COMPARE(sent.count(), 1);
}

void tst_pipesession::sendWhileUnconnectedIsDropped()
{
    KLPipeSession session(UniquePipeName(), nullptr);
    QVERIFY(!session.WaitForConnected(2000));
    QVERIFY(!session.IsConnected());
    QSignalSpy sent(&session, &KLPipeSession::MessageSent);
    session.Send(QStringLiteral("0"), QByteArray("id"));
    QVERIFY(!sent.wait(50));
}

void tst_pipesession::serverEndNeverReportsSent()
{
    const QString name = UniquePipeName();
    BatchTest::RawServer server(name);
    QVERIFY(server.Listen());
    QLocalSocket client;
    client.connectToServer(server.Path());
    QVERIFY(client.waitForConnected(5000));
    QLocalSocket* accepted = server.Accept();
    QVERIFY(accepted);
    KLPipeSession session(accepted, nullptr);
    QVERIFY(session.IsConnected());
    QVERIFY(session.WaitForConnected(0));
    session.RunReadCycle();
    QSignalSpy incoming(&session, &KLPipeSession::IncomingMessage);
    QSignalSpy sent(&session, &KLPipeSession::MessageSent);
    QSignalSpy down(&session, &KLPipeSession::SessionDown);
    BatchTest::WriteAll(&client, BatchTest::Frame(QStringLiteral("0"), QByteArray("{id}")));
    QTRY_COMPARE(incoming.count(), 1);
    session.Send(QStringLiteral("10"), QByteArray("reply"));
    QString message;
    QByteArray data;
    QVERIFY(BatchTest::ReadFrame(&client, message, data));
    QCOMPARE(message, QStringLiteral("10"));
    QCOMPARE(data, QByteArray("reply"));
    client.disconnectFromServer();
    QTRY_COMPARE(down.count(), 1);
    QCOMPARE(sent.count(), 0);
}

void tst_pipesession::newConnectionDropsPartialFrame()
{
    PipePair pair;
    QVERIFY(pair.connected && pair.raw);
    QSignalSpy incoming(pair.session.get(), &KLPipeSession::IncomingMessage);
    QSignalSpy down(pair.session.get(), &KLPipeSession::SessionDown);
    const QByteArray frame = BatchTest::Frame(QStringLiteral("9"), QByteArray(200, 'p'));
    BatchTest::WriteAll(pair.raw, frame.left(50));
    QVERIFY(!incoming.wait(30));
    pair.raw->abort();
    QTRY_COMPARE(down.count(), 1);
    pair.session->Reconnect(pair.server.Path().section(QLatin1Char('/'), -1));
    QVERIFY(pair.session->WaitForConnected(5000));
    QLocalSocket* second = pair.server.Accept();
    QVERIFY(second);
    BatchTest::WriteAll(second, BatchTest::Frame(QStringLiteral("6"), QByteArray("fresh")));
    QTRY_COMPARE(incoming.count(), 1);
    QCOMPARE(incoming.at(0).at(0).toString(), QStringLiteral("6"));
    QCOMPARE(incoming.at(0).at(1).toByteArray(), QByteArray("fresh"));
}

void tst_pipesession::reconnectAsServerComesAndGoes()
{
    const QString name = UniquePipeName();
    BatchTest::RawServer server(name);
    KLPipeSession session(name, nullptr);
    QVERIFY(!session.WaitForConnected(2000));
    QSignalSpy connected(&session, &KLPipeSession::SessionConnected);
    QSignalSpy incoming(&session, &KLPipeSession::IncomingMessage);
    for (int round = 0; round < 20; ++round)
    {
        QVERIFY(server.Listen());
        session.Reconnect(name);
        QVERIFY2(session.WaitForConnected(5000), qPrintable(QString::number(round)));
        QVERIFY(session.IsConnected());
        QLocalSocket* raw = server.Accept();
        QVERIFY(raw);
        BatchTest::WriteAll(raw, BatchTest::Frame(QString::number(round), QByteArray()));
        QTRY_COMPARE(incoming.count(), round + 1);
        QCOMPARE(incoming.last().at(0).toString(), QString::number(round));
        raw->abort();
        delete raw;
        server.Close();
        QTRY_VERIFY(!session.IsConnected());
        session.Reconnect(name);
        QVERIFY(!session.WaitForConnected(2000));
    }
    QTRY_COMPARE(connected.count(), 20);
}

void tst_pipesession::manySessionsMadeAndDestroyed()
{
    for (int i = 0; i < 200; ++i)
    {
        // Each round has a listener of its own, so no connection of an earlier
        // round waits in its queue.
        const QString name = UniquePipeName();
        BatchTest::RawServer server(name);
        QVERIFY(server.Listen());
        std::unique_ptr<KLPipeSession> session(new KLPipeSession(name, nullptr));
        if (i % 3 == 0)
            continue; // destroyed at once, before or while it connects
        QVERIFY(session->WaitForConnected(5000));
        std::unique_ptr<QLocalSocket> raw(server.Accept());
        QVERIFY(raw);
        session->Send(QStringLiteral("1"), QByteArray::number(i));
        if (i % 3 == 1)
        {
            QString message;
            QByteArray data;
            QVERIFY(BatchTest::ReadFrame(raw.get(), message, data));
            QCOMPARE(data, QByteArray::number(i));
        }
        if (i % 2 == 0)
            session->Reconnect(name);
    }
}

void tst_pipesession::sessionWhoseThreadCannotStart_data()
{
    QTest::addColumn<bool>("serverEnd");
    QTest::newRow("client end") << false;
    QTest::newRow("server end") << true;
}

// A session whose thread cannot be made leaves its owner free: it is built,
// down and says so, and waits for no attempt. A server end closes its peer's
// connection as refused; a client end connects once a thread can be made.
void tst_pipesession::sessionWhoseThreadCannotStart()
{
    QFETCH(bool, serverEnd);
    const QString name = UniquePipeName();
    BatchTest::RawServer server(name);
    QVERIFY(server.Listen());
    QLocalSocket peer;
    QLocalSocket* accepted = nullptr;
    if (serverEnd)
    {
        peer.connectToServer(server.Path());
        QVERIFY(peer.waitForConnected(5000));
        accepted = server.Accept();
        QVERIFY(accepted);
    }
    // Below the least stack that a thread may have: no thread can be made.
    KLPipeSessionPrivate::SetThreadStackSizeForTesting(1);
    std::unique_ptr<KLPipeSession> session(serverEnd ? new KLPipeSession(accepted, nullptr)
                                                     : new KLPipeSession(name, nullptr));
    QSignalSpy down(session.get(), &KLPipeSession::SessionDown);
    QSignalSpy incoming(session.get(), &KLPipeSession::IncomingMessage);
    session->RunReadCycle();
    QVERIFY(!session->isRunning());
    QVERIFY(!session->IsConnected());
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!session->WaitForConnected(1000));
    QVERIFY(waited.elapsed() < KLPipeSessionPrivate::PipeAttemptStartWait);
    QTRY_COMPARE(down.count(), 1);
    KLPipeSessionPrivate::SetThreadStackSizeForTesting(0);
    if (serverEnd)
    {
        QVERIFY(session->WasRefused());
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        return;
    }
    QVERIFY(!server.Accept(0));
    session->Reconnect(name);
    QVERIFY(session->WaitForConnected(5000));
    QLocalSocket* raw = server.Accept();
    QVERIFY(raw);
    BatchTest::WriteAll(raw, BatchTest::Frame(QStringLiteral("6"), QByteArray("started")));
    QTRY_COMPARE(incoming.count(), 1);
    QCOMPARE(incoming.at(0).at(1).toByteArray(), QByteArray("started"));
    QCOMPARE(down.count(), 1);
}

void tst_pipesession::peerOfAnotherUserIsDropped()
{
    if (::geteuid() != 0)
        QSKIP("Needs root to connect as another user.");
    // A listener in a folder that the other user may enter.
    QTemporaryDir folder(QStringLiteral("/tmp/varnex-peer-XXXXXX"));
    QVERIFY(folder.isValid());
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
    const QString path = folder.path() + QStringLiteral("/peer");
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    QVERIFY(server.listen(path));

    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0)
    {
        // Only async-signal-safe calls from here on.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        ::strncpy(address.sun_path, native.constData(), sizeof(address.sun_path) - 1);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(4);
        const char frame[] = {0, 0, 0, 8, 0, 0, 0, 2, 0, '6', -1, -1, -1, -1};
        ::write(fd, frame, sizeof(frame));
        char byte;
        while (::read(fd, &byte, 1) > 0)
        {
        }
        ::_exit(0);
    }
    QVERIFY(server.waitForNewConnection(5000));
    QLocalSocket* accepted = server.nextPendingConnection();
    QVERIFY(accepted);
    KLPipeSession session(accepted, nullptr);
    session.RunReadCycle();
    QSignalSpy incoming(&session, &KLPipeSession::IncomingMessage);
    QSignalSpy down(&session, &KLPipeSession::SessionDown);
    QVERIFY(!session.IsConnected());
    QTRY_COMPARE(down.count(), 1);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(incoming.count(), 0);
}

void tst_pipesession::folderOpenToOthersIsClosed()
{
    const QString name = UniquePipeName();
    const QString folder = QFileInfo(KLPipeSession::SocketPath(name)).path();
    QVERIFY(!KLPipeSession::SocketPath(name).isEmpty());
    const QByteArray native = QFile::encodeName(folder);
    QCOMPARE(::chmod(native.constData(), 0755), 0);
    // Our own folder that others may enter is closed to them before it is used.
    QVERIFY(!KLPipeSession::SocketPath(name).isEmpty());
    struct stat info;
    QCOMPARE(::lstat(native.constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0700);
    // A link in the folder's place is refused as well.
    const QString moved = folder + QStringLiteral("-moved");
    QVERIFY(QDir().rename(folder, moved));
    QVERIFY(QFile::link(moved, folder));
    QVERIFY(KLPipeSession::SocketPath(name).isEmpty());
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(moved, folder));
    QVERIFY(!KLPipeSession::SocketPath(name).isEmpty());
}

VARNEX_TEST_MAIN(tst_pipesession)
#include "tst_pipesession.moc"
