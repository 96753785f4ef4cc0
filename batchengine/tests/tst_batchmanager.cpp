/*
 * Runs the process-wide batch manager against a fake server program and checks what reaches
 * sessions, policies, input actions and the pipe. A test sets the server mode, then calls
 * InitInstance, then works through Manager::Instance(); the mode is passed in the environment, so
 * it has to be set before the manager starts its server. Results are seen from three sides:
 * signals gathered by SessionRecorder, lines in the server's log, and raw frames read on a pipe
 * end held by the test. The Hand functions build expected bytes without QDataStream, so the wire
 * format is checked independently of the code that writes it.
 */
#include "BatchTestSupport.h"
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchManager.h"
#include "KLBatchOutputSettings.h"
#include "PipeFolderSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtXml/QDomDocument>

#include <memory>
#include <vector>

namespace
{
using Manager = KLBatchManager;
using Session = KLBatchManager::KLBatchSession;

// The pipe name the manager connects to. A test that listens here itself keeps the name from the
// manager's own server.
const char* const managerTestPipe = "\\\\.\\pipe\\VarnexBatch";
// Where the manager's server in relay mode passes the pipe's bytes on to.
const char* const managerRelayPipe = "\\\\.\\pipe\\VarnexBatchRelay";

// Hand-made data block fields, as a default QDataStream writes them.
QByteArray HandString(const QString& text)
{
    // The length counts bytes, not characters, and each UTF-16 unit follows with its high byte
    // first. "21" becomes 00000004 0032 0031.
    QByteArray bytes = BatchTest::LengthBytes(text.size() * 2);
    for (const QChar c : text)
    {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

// A length prefix and a qint32 have the same form in the stream, so the same helper serves for
// both, negative values included.
QByteArray HandInt(qint32 value)
{
    return BatchTest::LengthBytes(value);
}

// A bool takes a single byte in the stream, unlike the four bytes of an int.
QByteArray HandBool(bool value)
{
    return QByteArray(1, value ? '\1' : '\0');
}

// The path is read from the environment at each call, so it follows the log file that init() chose
// for the current round. A log that does not exist yet gives an empty list, which lets callers
// poll before the server has written anything.
QStringList ManagerServerLog()
{
    QFile file(qEnvironmentVariable("VARNEX_FAKE_SERVER_LOG"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Counts lines by prefix, so the prefix must be long enough to tell messages apart: "1 {" matches
// the end of a session but not "16 {", while a bare "1" would match both.
int ManagerLogCount(const QString& prefix)
{
    int count = 0;
    for (const QString& line : ManagerServerLog())
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

// The first session made once the pipe is up; made only once however often
// it is asked.
struct SessionWhenUp
{
    // Made for polling: QTRY_VERIFY and qWaitFor evaluate their condition again and again.
    // CreateBatchSession may return null, in which case the next call tries again; once a session
    // exists it is kept, so further calls do not add a second one.
    bool operator()()
    {
        if (!session)
            session = Manager::Instance()->CreateBatchSession();
        return session != nullptr;
    }
    Session* session = nullptr;
};

// Lets this thread's events run until bytes have come on the peer: messages
// that waited for the manager's connection go out once its events run.
bool ManagerBytesArrive(QLocalSocket* peer)
{
    // Bytes already buffered raise no new readyRead, so they are looked for first. The wait on the
    // socket is only 1 ms long because it blocks this thread; between two tries qWaitFor runs the
    // events that the manager needs for sending.
    return QTest::qWaitFor([peer] { return peer->bytesAvailable() > 0 || peer->waitForReadyRead(1); },
                           VARNEX_TRY_TIMEOUT_MS);
}

// Makes the test's end of the relay listen and waits until the manager,
// served through it, has made a session: that session, and the test's end of
// the pipe with the session's start (message 0) read from it and its data
// kept; no end when any of it did not come.
std::unique_ptr<QLocalSocket> ManagerRelayedStart(BatchTest::RawServer& relay, Session*& session, QByteArray& data)
{
    SessionWhenUp up;
    // Listening has to come first, since the relaying server opens the manager's pipe only after
    // this end exists. The lambda holds a reference to up, so the session made during the wait is
    // still there afterwards.
    if (!relay.Listen() || !QTest::qWaitFor([&up] { return up(); }, VARNEX_TRY_TIMEOUT_MS))
        return nullptr;
    // Set before the peer is checked, so a caller can have a session even when no pipe end is
    // returned.
    session = up.session;
    std::unique_ptr<QLocalSocket> peer(relay.Accept());
    QString name;
    if (!peer || !ManagerBytesArrive(peer.get()) || !BatchTest::ReadFrame(peer.get(), name, data)
        || name != QLatin1String("0"))
        return nullptr;
    return peer;
}

// Every signal of a session, in arrival order, as text.
class SessionRecorder : public QObject
{
public:
    // Connects with the recorder as context, so the connections end with whichever of the two
    // objects goes first, and a recorder may outlive its session. The tag tells sessions apart in
    // the text: tag "s" and Progress(1) give "s:Progress 1".
    SessionRecorder(Session* session, const QString& tag)
    {
        // Captured by value in the slots below, because this local is gone when the signals come.
        auto add = [this, tag](const QString& text) { events << tag + QLatin1Char(':') + text; };
        connect(session, &Session::Paused, this, [add]() { add(QStringLiteral("Paused")); });
        connect(session, &Session::Resumed, this, [add]() { add(QStringLiteral("Resumed")); });
        connect(session, &Session::Cancelled, this, [add]() { add(QStringLiteral("Cancelled")); });
        connect(session, &Session::Aborted, this, [add]() { add(QStringLiteral("Aborted")); });
        connect(session, &Session::Finished, this, [add]() { add(QStringLiteral("Finished")); });
        connect(session, &Session::Progress, this, [add](int n) { add(QStringLiteral("Progress %1").arg(n)); });
        connect(session, &Session::FileInProgress, this,
                [add](const QString& in) { add(QStringLiteral("FileInProgress %1").arg(in)); });
        connect(session, &Session::FileProcessed, this,
                [add](const QString& in, const QString& out) { add(QStringLiteral("FileProcessed %1 %2").arg(in, out)); });
        connect(session, &Session::ProcessError, this, [add](const QString& in, const QString& out, int a, int e) {
            add(QStringLiteral("ProcessError %1 %2 %3 %4").arg(in, out).arg(a).arg(e));
        });
        // The event list keeps only the first 40 characters, which makes long logs such as a whole
        // batch text easy to compare in order; the full text goes to logs.
        connect(session, &Session::LogMessage, this, [this, add](const QString& log) {
            logs << log;
            add(QStringLiteral("Log ") + log.left(40));
        });
        connect(session, &Session::ProgressRange, this,
                [add](int a, int b) { add(QStringLiteral("ProgressRange %1 %2").arg(a).arg(b)); });
        connect(session, &Session::InputQuestion, this, [add]() { add(QStringLiteral("InputQuestion")); });
        connect(session, &Session::OutputQuestion, this, [add]() { add(QStringLiteral("OutputQuestion")); });
        connect(session, &Session::ProcessingQuestion, this, [add]() { add(QStringLiteral("ProcessingQuestion")); });
        connect(session, &Session::NamingQuestion, this, [add]() { add(QStringLiteral("NamingQuestion")); });
        connect(session, &Session::WriteToFormatQuestion, this, [add]() { add(QStringLiteral("WriteToFormatQuestion")); });
    }

    QStringList events;
    QStringList logs;
};

// Writes down the arguments of each update as text. A bool shows as 1 or 0 and an invalid index
// has row -1, so a model, an invalid index and ignoreTime true give "1 -1 1;".
class TestUpdateHandler : public Manager::KLInputUpdateHandler
{
public:
    TestUpdateHandler()
        : KLInputUpdateHandler(nullptr)
    {
    }
    QString calls;

protected:
    void UpdateImpl(KLBatchInputModel* model, const QModelIndex& id, bool ignoreTime) override
    {
        calls += QStringLiteral("%1 %2 %3;").arg(model != nullptr).arg(id.row()).arg(ignoreTime);
    }
};

// Accepts data by whether it has URLs and counts drops, which shows that the public IsAccept and
// DropData reach these overrides.
class TestDnDHandler : public Manager::KLInputDnDHandler
{
public:
    TestDnDHandler()
        : KLInputDnDHandler(nullptr)
    {
    }
    int drops = 0;

protected:
    bool IsAcceptImpl(const QMimeData& data) const override { return data.hasUrls(); }
    void DropDataImpl(KLBatchInputModel*, const QMimeData&) override { ++drops; }
};
} // namespace

// QtTest calls init() before and cleanup() after each test function, and for a data-driven test
// around each row. No manager is therefore carried over from one test or row to the next.
class tst_batchmanager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void policiesFromMissingFile();
    void policiesFromGarbage();
    void messageBytesBothWays();
    void othersServerNeverServes();
    void closingWhileOthersHoldThePipe();
    void runRelaysReportsAndAnswers();
    void serverLostAbortsSessions_data();
    void serverLostAbortsSessions();
    void oneCloseMessageAtShutdown();
    void missingProgramIsRetriedLater();
    void killWithoutWaitNeverWaits();
    void killWhileTheServerFailsToStart();
    void pipeWithoutSocketPlace();
    void inputActionsAndHandlers();

private:
    QString m_dataFolder;
    // Kept from init() for cleanup(), so the path stays the same even if a test changes the
    // temporary folder in between.
    QString m_stopFile;
    // Numbers the data folder, log and stop file. It grows for each data row as well, so the two
    // rows of serverLostAbortsSessions do not count each other's server starts.
    int m_round = 0;
};

void tst_batchmanager::init()
{
    ++m_round;
    m_dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                   + QStringLiteral("/VarnexLabs/Varnex%1").arg(m_round);
    // A policy file left by an earlier run would be read as the user's settings and break the
    // tests that expect defaults.
    QDir(m_dataFolder).removeRecursively();
    QVERIFY(QDir().mkpath(m_dataFolder));
    // The temporary folder outlives a run: files of an earlier run go first.
    m_stopFile = QDir::tempPath() + QStringLiteral("/fake-stop-%1").arg(m_round);
    const QString log = QDir::tempPath() + QStringLiteral("/fake-%1.log").arg(m_round);
    QFile::remove(m_stopFile);
    QFile::remove(log);
    // The server process inherits these variables when it is started, so they have to be in place
    // before InitInstance.
    qputenv("VARNEX_FAKE_SERVER_LOG", QFile::encodeName(log));
    qputenv("VARNEX_FAKE_SERVER_STOP", QFile::encodeName(m_stopFile));
    // Emptied, never removed: adding a variable again may move the environment
    // while another thread reads it; replacing a value does not.
    qputenv("VARNEX_FAKE_SERVER_MODE", "");
    qputenv("VARNEX_FAKE_SERVER_RELAY", managerRelayPipe);
    // The small number makes the manager try its pipe again soon. Tests that need another program
    // or delay call this again before InitInstance, as missingProgramIsRetriedLater does with
    // 600000.
    Manager::SetServerProgramForTesting(QStringLiteral(BATCH_FAKE_SERVER), 20);
}

// Runs after a failed test too, so it cannot count on the test having released the manager. Tests
// that did release it make this a second call, which ReleaseInstance has to bear.
void tst_batchmanager::cleanup()
{
    // The stop file is created before the release, so that it is already there while the manager
    // closes its server.
    QFile stop(m_stopFile);
    stop.open(QIODevice::WriteOnly);
    Manager::ReleaseInstance();
    QVERIFY(!Manager::Instance());
}

void tst_batchmanager::policiesFromMissingFile()
{
    Manager::InitInstance(m_dataFolder);
    Manager* manager = Manager::Instance();
    QVERIFY(manager);
    // A second InitInstance leaves the running manager as it is: the pointer stays the same, and
    // the settings are later found in the first folder.
    Manager::InitInstance(m_dataFolder + QStringLiteral("/other"));
    QCOMPARE(Manager::Instance(), manager);
    QCOMPARE(manager->GetInputPolicy(), Manager::InputAsk);
    QCOMPARE(manager->GetOutputPolicy(), Manager::OutputAsk);
    QCOMPARE(manager->GetProcessingPolicy(), Manager::ProcessingAsk);
    QCOMPARE(manager->GetNamingPolicy(), Manager::NamingAsk);
    QCOMPARE(manager->GetWriteToFormatPolicy(), Manager::WriteToFormatAsk);
    // QSignalSpy can store the enum arguments of these signals only when their types are
    // registered.
    qRegisterMetaType<Manager::InputPolicy>();
    qRegisterMetaType<Manager::NamingPolicy>();
    QSignalSpy input(manager, &Manager::InputPolicyChanged);
    QSignalSpy naming(manager, &Manager::NamingPolicyChanged);
    // Setting the value a policy already has raises no signal. Input goes from Ask to Ask to Skip,
    // which is one change; naming goes from Ask to Overwrite to Overwrite, which is one change as
    // well.
    manager->SetInputPolicy(Manager::InputAsk);
    manager->SetInputPolicy(Manager::InputSkip);
    manager->SetNamingPolicy(Manager::NamingOverwrite);
    manager->SetNamingPolicy(Manager::NamingOverwrite);
    manager->SetWriteToFormatPolicy(Manager::WriteToFormatStop);
    QCOMPARE(input.count(), 1);
    QCOMPARE(input.at(0).at(0).value<Manager::InputPolicy>(), Manager::InputSkip);
    QCOMPARE(naming.count(), 1);
    // Waits for the server to have logged its start, as a release before that could leave the log
    // without the line counted at the end.
    QTRY_COMPARE(ManagerLogCount(QStringLiteral("start ")), 1);
    // The file is read only after the release, when the policies must have been written. Untouched
    // policies are stored too: output and processing appear as 2, the number of Ask.
    Manager::ReleaseInstance();
    QSettings written(m_dataFolder + QStringLiteral("/BatchExceptionPolicy.ini"), QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("InputPolicy")).toInt(), 0);
    QCOMPARE(written.value(QStringLiteral("OutputPolicy")).toInt(), 2);
    QCOMPARE(written.value(QStringLiteral("ProcessingPolicy")).toInt(), 2);
    QCOMPARE(written.value(QStringLiteral("NamingPolicy")).toInt(), 0);
    QCOMPARE(written.value(QStringLiteral("WriteToFormatPolicy")).toInt(), 1);
    // Only one server was ever started.
    QCOMPARE(ManagerLogCount(QStringLiteral("start ")), 1);
}

void tst_batchmanager::policiesFromGarbage()
{
    // Written before InitInstance, because the manager takes its policies from this file when it
    // starts.
    QFile file(m_dataFolder + QStringLiteral("/BatchExceptionPolicy.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One case for each way of reading: "banana" is no number, 7 and -1 are outside the enum, and
    // all three fall back to Ask. The valid 1 and 0 are kept although the lines before them are
    // broken.
    file.write("\x01\xff[[[garbage\n=\nInputPolicy=banana\nOutputPolicy=7\nProcessingPolicy=-1\nNamingPolicy=1\n"
               "WriteToFormatPolicy=0\n");
    file.close();
    Manager::InitInstance(m_dataFolder);
    Manager* manager = Manager::Instance();
    QCOMPARE(manager->GetInputPolicy(), Manager::InputAsk);
    QCOMPARE(manager->GetOutputPolicy(), Manager::OutputAsk);
    QCOMPARE(manager->GetProcessingPolicy(), Manager::ProcessingAsk);
    QCOMPARE(manager->GetNamingPolicy(), Manager::NamingSkip);
    QCOMPARE(manager->GetWriteToFormatPolicy(), Manager::WriteToFormatSkip);
    // The release writes back the values in use, not the text that was read, so "banana" and 7 are
    // both replaced by 2.
    Manager::ReleaseInstance();
    QSettings written(file.fileName(), QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("InputPolicy")).toString(), QStringLiteral("2"));
    QCOMPARE(written.value(QStringLiteral("OutputPolicy")).toString(), QStringLiteral("2"));
    QCOMPARE(written.value(QStringLiteral("NamingPolicy")).toString(), QStringLiteral("1"));
}

void tst_batchmanager::messageBytesBothWays()
{
    // The manager's server passes the pipe's bytes on to the test's own end
    // and back, and listens only once that end does: until then the pipe
    // stays down, and a session asked for meanwhile waits for it.
    qputenv("VARNEX_FAKE_SERVER_MODE", "relay");
    Manager::InitInstance(m_dataFolder);
    Manager* manager = Manager::Instance();
    // True only while no session exists. It is a question for callers and not a lock: other tests
    // get a second session from CreateBatchSession while the first one lives.
    QVERIFY(manager->IsAllowToCraeteSession());

    // Message 0 comes first and carries the id alone.
    BatchTest::RawServer raw(QString::fromLatin1(managerRelayPipe));
    Session* session = nullptr;
    QByteArray data;
    const std::unique_ptr<QLocalSocket> peer = ManagerRelayedStart(raw, session, data);
    QVERIFY(peer);
    QVERIFY(!manager->IsAllowToCraeteSession());
    QString name;
    QString id;
    QDataStream idStream(data);
    idStream >> id;
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$")).match(id).hasMatch());
    // Building the block again from the id alone proves that no further bytes follow it.
    QCOMPARE(data, HandString(id));

    // The policies are set before Process because its message carries them along. Processing is
    // left alone and so travels as Ask, which is 2.
    manager->SetInputPolicy(Manager::InputStop);
    manager->SetOutputPolicy(Manager::OutputSkip);
    manager->SetNamingPolicy(Manager::NamingSkip);
    manager->SetWriteToFormatPolicy(Manager::WriteToFormatStop);
    QVERIFY(session->Process(QStringLiteral("<batch text>")));
    session->Pause();
    session->Resume();
    session->Cancel();
    session->InputRespond(Manager::InputStop, true);
    session->OutputRespond(Manager::OutputSkip, false);
    session->ProcessingRespond(Manager::ProcessingAsk, true);
    session->NamingRespond(Manager::NamingOverwrite, false);
    session->WriteToFormatRespond(Manager::WriteToFormatStop, true);
    // Expected frames in sending order. Message 5 holds the id, the text and the five policies 1,
    // 0, 2, 1, 1 for input, output, processing, naming and format. The answers, 16 to 20, hold the
    // id, the chosen policy and a flag.
    const QList<QPair<QString, QByteArray>> expected = {
        {"5", HandString(id) + HandString(QStringLiteral("<batch text>")) + HandInt(1) + HandInt(0) + HandInt(2)
                  + HandInt(1) + HandInt(1)},
        {"2", HandString(id)},
        {"3", HandString(id)},
        {"4", HandString(id)},
        {"16", HandString(id) + HandInt(1) + HandBool(true)},
        {"17", HandString(id) + HandInt(0) + HandBool(false)},
        {"18", HandString(id) + HandInt(2) + HandBool(true)},
        {"19", HandString(id) + HandInt(0) + HandBool(false)},
        {"20", HandString(id) + HandInt(1) + HandBool(true)}};
    for (const auto& message : expected)
    {
        QVERIFY(BatchTest::ReadFrame(peer.get(), name, data));
        QCOMPARE(name, message.first);
        // Compared as hex so that a failure prints readable bytes.
        QCOMPARE(data.toHex(), message.second.toHex());
    }

    // From the server: 6 to 20 raise the session's signals; other names and
    // unknown ids raise nothing.
    SessionRecorder recorder(session, QStringLiteral("s"));
    // The frames are sent in one write, so the manager has to cut them apart by their lengths
    // rather than take one read for one message.
    QByteArray frames;
    const QByteArray in = HandString(QStringLiteral("/in/a.jpg"));
    const QByteArray out = HandString(QStringLiteral("/out/a.png"));
    // The messages that must be ignored go first. Any signal they raised would stand before
    // "ProgressRange 0 4" and break the comparison.
    frames += BatchTest::Frame(QStringLiteral("7"), HandString(QStringLiteral("{unknown}")) + HandInt(1));
    for (const char* ignored : {"0", "1", "5", "21", "abc", "1000"})
        frames += BatchTest::Frame(QString::fromLatin1(ignored), HandString(id) + HandInt(1));
    frames += BatchTest::Frame(QStringLiteral("11"), HandString(id) + HandInt(0) + HandInt(4));
    // The third field has to be read past: FileInProgress reports the path only.
    frames += BatchTest::Frame(QStringLiteral("8"), HandString(id) + in + HandString(QStringLiteral("any id")));
    frames += BatchTest::Frame(QStringLiteral("7"), HandString(id) + HandInt(1));
    frames += BatchTest::Frame(QStringLiteral("9"), HandString(id) + in + out);
    frames += BatchTest::Frame(QStringLiteral("10"), HandString(id) + HandString(QStringLiteral("a line")));
    frames += BatchTest::Frame(QStringLiteral("15"), HandString(id) + in + out + HandInt(3) + HandInt(11));
    for (int question = 16; question <= 20; ++question)
        frames += BatchTest::Frame(QString::number(question), HandString(id));
    frames += BatchTest::Frame(QStringLiteral("12"), HandString(id));
    frames += BatchTest::Frame(QStringLiteral("13"), HandString(id));
    frames += BatchTest::Frame(QStringLiteral("14"), HandString(id));
    // A short block: the missing fields read as zeros.
    frames += BatchTest::Frame(QStringLiteral("11"), HandString(id) + HandInt(0));
    // Finished is sent last and so marks the end: when it has arrived, the frames before it have
    // been handled.
    frames += BatchTest::Frame(QStringLiteral("6"), HandString(id));
    BatchTest::WriteAll(peer.get(), frames);
    const QStringList events = {"s:ProgressRange 0 4",
                                "s:FileInProgress /in/a.jpg",
                                "s:Progress 1",
                                "s:FileProcessed /in/a.jpg /out/a.png",
                                "s:Log a line",
                                "s:ProcessError /in/a.jpg /out/a.png 3 11",
                                "s:InputQuestion",
                                "s:OutputQuestion",
                                "s:ProcessingQuestion",
                                "s:NamingQuestion",
                                "s:WriteToFormatQuestion",
                                "s:Paused",
                                "s:Resumed",
                                "s:Cancelled",
                                "s:ProgressRange 0 0",
                                "s:Finished"};
    QTRY_COMPARE(recorder.events, events);

    // A destroyed session says so, leaves the table and frees its id.
    delete session;
    // Deleting the session is all a caller does to end it; message 1 is sent as a result, with the
    // same id as the start.
    QVERIFY(manager->IsAllowToCraeteSession());
    QVERIFY(BatchTest::ReadFrame(peer.get(), name, data));
    QCOMPARE(name, QStringLiteral("1"));
    QCOMPARE(data, HandString(id));
    // Reports for it are dropped.
    BatchTest::WriteAll(peer.get(), BatchTest::Frame(QStringLiteral("7"), HandString(id) + HandInt(2)));
    // The next frame must be this session's start, which also shows that the late report for the
    // deleted session did not upset the connection.
    Session* next = manager->CreateBatchSession();
    QVERIFY(next);
    QVERIFY(BatchTest::ReadFrame(peer.get(), name, data));
    QCOMPARE(name, QStringLiteral("0"));
}

// Another process answers on the pipe, as a server whose editor has crashed
// may, while the manager's own server waits for the name: the manager leaves
// it, says so and starts no session there; a session asked for meanwhile
// waits, and once its own server listens, its start goes there first.
void tst_batchmanager::othersServerNeverServes()
{
    qputenv("VARNEX_FAKE_SERVER_MODE", "relay");
    // Static because a message handler is a plain function pointer and its lambda can capture
    // nothing. It is atomic because messages can come from other threads.
    static QAtomicInt othersReached;
    othersReached = 0;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        // The foreign listener lives in the test process, so the process id in the message is the
        // test's own.
        if (text.contains(QStringLiteral("Client session reached a batch server that this editor did not start "
                                         "(process %1).")
                              .arg(QCoreApplication::applicationPid())))
            ++othersReached;
    });
    BatchTest::RawServer others(QString::fromLatin1(managerTestPipe));
    QVERIFY(others.Listen());
    Manager::InitInstance(m_dataFolder);
    Manager* manager = Manager::Instance();
    // Two refusals show that the manager keeps trying after the first one instead of giving up.
    QTRY_VERIFY(othersReached >= 2);
    qInstallMessageHandler(previous);
    Session* waiting = manager->CreateBatchSession();
    QVERIFY(waiting);

    // Closing the foreign listener frees the pipe name. Only then can the manager's own server
    // take it, once the relay end below is listening.
    others.Close();
    BatchTest::RawServer raw(QString::fromLatin1(managerRelayPipe));
    QVERIFY(raw.Listen());
    std::unique_ptr<QLocalSocket> peer(raw.Accept());
    QVERIFY(peer);
    QString name;
    QByteArray data;
    QVERIFY(ManagerBytesArrive(peer.get()));
    QVERIFY(BatchTest::ReadFrame(peer.get(), name, data));
    QCOMPARE(name, QStringLiteral("0"));
    // The waiting session's end follows its start.
    const QByteArray started = data;
    delete waiting;
    QVERIFY(BatchTest::ReadFrame(peer.get(), name, data));
    QCOMPARE(name, QStringLiteral("1"));
    QCOMPARE(data, started);
}

// Another process holds the pipe name, so the manager's own server does not
// listen, and three batches wait for it when the editor closes: the close
// does not wait for that server, and each batch's session is told that its
// batch did not run before the manager goes.
void tst_batchmanager::closingWhileOthersHoldThePipe()
{
    qputenv("VARNEX_FAKE_SERVER_MODE", "relay");
    BatchTest::RawServer others(QString::fromLatin1(managerTestPipe));
    QVERIFY(others.Listen());
    Manager::InitInstance(m_dataFolder);
    Manager* manager = Manager::Instance();
    // Held by pointer because a QObject cannot be copied. The recorders outlive the manager, since
    // the signals come during its release and are read afterwards.
    std::vector<std::unique_ptr<SessionRecorder>> recorders;
    for (int i = 0; i < 3; ++i)
    {
        Session* session = manager->CreateBatchSession();
        QVERIFY(session);
        recorders.push_back(std::make_unique<SessionRecorder>(session, QString::number(i)));
        session->Process(KLBatchDocument(nullptr).Serialize());
    }
    QElapsedTimer timer;
    timer.start();
    // No events are run between Process and this call, so what the sessions are told has to be
    // delivered by the release itself.
    Manager::ReleaseInstance();
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    const QString told =
        QStringLiteral("The batch was not run: the editor was closed before the batch server took it.");
    for (int i = 0; i < 3; ++i)
    {
        const QString tag = QString::number(i);
        // The event text is cut after 40 characters, at "the editor was cl"; the whole sentence is
        // checked in logs. The reason has to come before Aborted, and nothing else may be
        // reported.
        QCOMPARE(recorders[size_t(i)]->events,
                 QStringList({tag + QStringLiteral(":Log ") + told.left(40), tag + QStringLiteral(":Aborted")}));
        QCOMPARE(recorders[size_t(i)]->logs, QStringList(told));
    }
}

void tst_batchmanager::runRelaysReportsAndAnswers()
{
    Manager::InitInstance(m_dataFolder);
    SessionWhenUp up;
    QTRY_VERIFY(up());
    Session* session = up.session;
    // Attached before the test runs events again, so that the server's log of the session start is
    // not missed.
    SessionRecorder recorder(session, QStringLiteral("s"));
    // The server heard message 0 before anything else of this session.
    QTRY_COMPARE(recorder.logs.size(), 1);
    QVERIFY(recorder.logs.at(0).startsWith(QStringLiteral("Start session: {")));

    KLBatchDocument document(nullptr);
    KLBatchInputModel::Node* file = new KLBatchInputModel::Node;
    file->data.roles.insert(Qt::DisplayRole, QStringLiteral("a.jpg"));
    file->data.roles.insert(KLBatchInputModel::TypeRole, 1);
    file->data.roles.insert(KLBatchInputModel::PathRole, QStringLiteral("/in/a.jpg"));
    file->data.roles.insert(KLBatchInputModel::FileCountRole, 1);
    document.GetInputModel()->InsertBranch(file, QModelIndex());
    document.GetOutputSettings()->SetPath(QStringLiteral("/out"));
    document.GetOutputSettings()->SetResolution(150);
    // Serialized once and used twice: this text is sent, and it is also what the server's copy is
    // compared with.
    const QString text = document.Serialize();
    QVERIFY(session->Process(text));
    QTRY_VERIFY(recorder.events.contains(QStringLiteral("s:InputQuestion")));
    // The server read the batch back into an equal tree.
    QCOMPARE(recorder.logs.size(), 3);
    // Compared as trees, because the same document may be written with its attributes in another
    // order.
    QCOMPARE(BatchTest::ParsedTree(recorder.logs.at(1)), BatchTest::ParsedTree(text));
    // The policies are untouched, so each number is its Ask value: 3 for naming, which has one
    // choice more, and 2 for the other four.
    QCOMPARE(recorder.logs.at(2), QStringLiteral("Policies 2 2 2 3 2"));
    QCOMPARE(recorder.events.at(1), QStringLiteral("s:ProgressRange 0 1"));
    QVERIFY(recorder.events.at(2).startsWith(QStringLiteral("s:Log <!DOCTYPE batch>")));
    // The first four events are the start log, the range, the batch text and the policies, so the
    // reports on the file begin at index 4.
    QCOMPARE(recorder.events.mid(4),
             QStringList({"s:FileInProgress /in/a.jpg", "s:Progress 1", "s:FileProcessed /in/a.jpg /out/out.png",
                          "s:ProcessError /in/a.jpg /out/out.png 7 2", "s:InputQuestion"}));
    recorder.events.clear();
    // The server logs the answer it received: message 16, InputSkip as 0 and the flag as 1 give
    // "Answer 16 0 1".
    session->InputRespond(Manager::InputSkip, true);
    QTRY_COMPARE(recorder.events, QStringList({"s:Log Answer 16 0 1", "s:Finished"}));
    recorder.events.clear();
    session->Pause();
    session->Resume();
    session->Cancel();
    QTRY_COMPARE(recorder.events, QStringList({"s:Paused", "s:Resumed", "s:Cancelled"}));
}

void tst_batchmanager::serverLostAbortsSessions_data()
{
    // The cue is put in the batch as its output path and tells the fake server how to end. Both
    // ways must look the same to a session.
    QTest::addColumn<QString>("cue");
    QTest::newRow("crash") << "crash";
    QTest::newRow("exit") << "exit";
}

void tst_batchmanager::serverLostAbortsSessions()
{
    QFETCH(QString, cue);
    Manager::InitInstance(m_dataFolder);
    Manager* manager = Manager::Instance();
    SessionWhenUp up;
    QTRY_VERIFY(up());
    Session* first = up.session;
    Session* second = manager->CreateBatchSession();
    QVERIFY(second);
    SessionRecorder a(first, QStringLiteral("a"));
    SessionRecorder b(second, QStringLiteral("b"));
    // Both start logs have to arrive before the lists are cleared, or a late one would turn up
    // among the events compared below.
    QTRY_COMPARE(a.logs.size() + b.logs.size(), 2);
    a.events.clear();
    b.events.clear();
    // The second session goes away while the first is told.
    QPointer<Session> doomed(second);
    connect(first, &Session::Aborted, second, [second]() { delete second; });

    KLBatchDocument document(nullptr);
    document.GetOutputSettings()->SetPath(cue);
    first->Process(document.Serialize());
    QTRY_VERIFY(a.events.contains(QStringLiteral("a:Aborted")));
    QCOMPARE(a.events, QStringList({"a:Log Abnormal process termination.", "a:Aborted"}));
    // The order in which the sessions are told is left open. If the second is told first, it has
    // both events; if the first is, the second is deleted without hearing anything.
    QVERIFY(b.events.isEmpty() || b.events == QStringList({"b:Log Abnormal process termination.", "b:Aborted"}));
    QTRY_VERIFY(!doomed);
    QVERIFY(!a.events.contains(QStringLiteral("a:Finished")));
    // A new server follows at once, and sessions can be made with it.
    SessionWhenUp again;
    QTRY_VERIFY(again());
    // Two starts in all: the lost server and a single successor.
    QTRY_COMPARE(ManagerLogCount(QStringLiteral("start ")), 2);
}

void tst_batchmanager::oneCloseMessageAtShutdown()
{
    Manager::InitInstance(m_dataFolder);
    Manager* manager = Manager::Instance();
    SessionWhenUp up;
    QTRY_VERIFY(up());
    Session* session = up.session;
    // A live session stays behind, so the shutdown is tested with one open and one already closed.
    Session* kept = manager->CreateBatchSession();
    QVERIFY(kept);
    delete session;
    // Waits until the server has logged the session's end, so that this message cannot be confused
    // with what the shutdown sends.
    QTRY_COMPARE(ManagerLogCount(QStringLiteral("1 {")), 1);
    QElapsedTimer timer;
    timer.start();
    Manager::ReleaseInstance();
    QVERIFY(timer.elapsed() < 20000);
    // Read after the release, when the server has written its last lines. The close message is
    // logged as "21 " with nothing after it, as it carries no data.
    const QStringList log = ManagerServerLog();
    QCOMPARE(ManagerLogCount(QStringLiteral("21")), 1);
    QCOMPARE(log.last(), QStringLiteral("Close batch message."));
    QCOMPARE(log.at(log.size() - 2), QStringLiteral("21 "));
}

void tst_batchmanager::missingProgramIsRetriedLater()
{
    // Every start logs that the new pipe is not connected yet; the reconnect
    // timer is kept out of the way.
    Manager::SetServerProgramForTesting(QDir::tempPath() + QStringLiteral("/no-such-server"), 600000);
    static QAtomicInt starts;
    starts = 0;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.endsWith(QLatin1String("Client session failed. Attemp to reconnect after 10 seconds.")))
            ++starts;
    });
    QElapsedTimer timer;
    timer.start();
    Manager::InitInstance(m_dataFolder);
    // The first start is tried inside InitInstance, before any events run.
    QCOMPARE(int(starts), 1);
    // Two more starts follow, about 1 s and 3 s after the first. The lower bound of 2500 ms leaves
    // some room for inexact timers and still fails if the delays are missing.
    QTRY_VERIFY(starts >= 3);
    const qint64 elapsed = timer.elapsed();
    qInstallMessageHandler(previous);
    // 1 s, then 2 s: no spinning restarts.
    QCOMPARE(int(starts), 3);
    QVERIFY2(elapsed >= 2500, qPrintable(QString::number(elapsed)));
    // No server process is running, so there is nothing a session could wait for and null is
    // returned.
    QVERIFY(!Manager::Instance()->CreateBatchSession());
}

void tst_batchmanager::killWithoutWaitNeverWaits()
{
    // A server that never ends by itself and never answers on the pipe.
    qputenv("VARNEX_FAKE_SERVER_MODE", "idle");
    Manager::InitInstance(m_dataFolder);
    // The server has to be running before the kill; otherwise the measured time would say nothing
    // about a process that does not end.
    QTRY_COMPARE(ManagerLogCount(QStringLiteral("start ")), 1);
    QElapsedTimer timer;
    timer.start();
    Manager::KillExistingBatchProcess(false);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    // A listener on the pipe hears the close message with its empty data.
    BatchTest::RawServer raw(QString::fromLatin1(managerTestPipe));
    QVERIFY(raw.Listen());
    Manager::KillExistingBatchProcess(false);
    std::unique_ptr<QLocalSocket> peer(raw.Accept());
    QVERIFY(peer);
    // The first four bytes give the length of the rest, 12: four for the name's length, four for
    // "21" and four for ffffffff, which is how QDataStream writes a null byte array.
    QCOMPARE(BatchTest::ReadExactly(peer.get(), 16).toHex(), QByteArray("0000000c0000000400320031ffffffff"));
}

void tst_batchmanager::killWhileTheServerFailsToStart()
{
    // The start of a missing program fails while the kill waits for it: the
    // manager lets its process go meanwhile, and the kill must not reach it.
    Manager::SetServerProgramForTesting(QDir::tempPath() + QStringLiteral("/no-such-server"), 600000);
    Manager::InitInstance(m_dataFolder);
    // Called straight after InitInstance, with no events run in between, so the failure of the
    // start is noticed within this wait.
    Manager::KillExistingBatchProcess(true);
    QVERIFY(!Manager::Instance()->CreateBatchSession());
}

// The temporary folder is too long a path for the pipe's socket, and the
// short folder has no place for it either: the manager says why, in words
// for the user, and makes no session.
void tst_batchmanager::pipeWithoutSocketPlace()
{
    PipeFolderTest::LongTemporaryFolder temporary;
    QVERIFY(temporary.Block(QString::fromLatin1(managerTestPipe)));
    // The switch lasts until the end of the function and has to be made before InitInstance, since
    // the place for the socket is worked out from the temporary folder.
    PipeFolderTest::TemporaryFolderSwitch folderSwitch(temporary.path);
    Manager::InitInstance(m_dataFolder);
    Manager* manager = Manager::Instance();
    QTRY_COMPARE(manager->PipeProblem(), temporary.BlockedWords());
    QVERIFY(!manager->CreateBatchSession());
    // Released here and not left to cleanup(), so that the manager goes while the switched folder
    // is still in force.
    Manager::ReleaseInstance();
}

void tst_batchmanager::inputActionsAndHandlers()
{
    Manager::InitInstance(m_dataFolder);
    Manager* manager = Manager::Instance();
    QSignalSpy registered(manager, &Manager::InputActionRegistered);
    QSignalSpy unregistered(manager, &Manager::InputActionUnregistered);
    QAction first(QStringLiteral("first 20"), nullptr);
    QAction second(QStringLiteral("10"), nullptr);
    QAction* third = new QAction(QStringLiteral("second 20"), nullptr);
    manager->RegisterInputAction(&first, 20);
    manager->RegisterInputAction(&second, 10);
    manager->RegisterInputAction(third, 20);
    // Registering an action again is ignored: the signal count stays at 3 and the action keeps
    // priority 20 instead of moving to the front with 5.
    manager->RegisterInputAction(third, 5);
    // Lower priorities come first, and equal ones keep the order of registration: 10, then the two
    // with 20.
    QCOMPARE(manager->GetInputActions(), QList<QAction*>({&second, &first, third}));
    QCOMPARE(registered.count(), 3);
    QCOMPARE(registered.at(2).at(1).toInt(), 20);
    QAction stranger(QStringLiteral("stranger"), nullptr);
    // Taking out an action that was never registered does nothing and raises no signal.
    manager->UnregisterInputAction(&stranger);
    QCOMPARE(unregistered.count(), 0);
    manager->UnregisterInputAction(&second);
    QCOMPARE(unregistered.count(), 1);
    // A deleted action leaves the list by itself, so the manager holds no dangling pointer. No
    // signal is raised for it, and the count stays at 1 from the call before.
    delete third;
    QCOMPARE(manager->GetInputActions(), QList<QAction*>({&first}));
    QCOMPARE(unregistered.count(), 1);

    QVERIFY(!manager->InputUpdateHandler());
    QVERIFY(!manager->InputDragAndDropHandler());
    TestUpdateHandler update;
    manager->RegisterInputUpdateHandler(&update);
    QCOMPARE(manager->InputUpdateHandler(), &update);
    KLBatchInputModel model(nullptr);
    manager->InputUpdateHandler()->Update(&model, QModelIndex(), true);
    QCOMPARE(update.calls, QStringLiteral("1 -1 1;"));
    manager->UnregisterInputHandler();
    QVERIFY(!manager->InputUpdateHandler());
    {
        TestUpdateHandler replaced;
        manager->RegisterInputUpdateHandler(&update);
        manager->RegisterInputUpdateHandler(&replaced);
        QCOMPARE(manager->InputUpdateHandler(), &replaced);
    }
    QVERIFY(!manager->InputUpdateHandler());

    // Made on the heap so that it can be deleted while registered; the manager must then report no
    // handler.
    TestDnDHandler* dnd = new TestDnDHandler;
    manager->RegisterDragAndDropHandler(dnd);
    QMimeData mime;
    // The data has no URLs yet, so the handler refuses it; the same object is accepted once a URL
    // is set.
    QVERIFY(!manager->InputDragAndDropHandler()->IsAccept(mime));
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/in/a.jpg"))});
    QVERIFY(manager->InputDragAndDropHandler()->IsAccept(mime));
    manager->InputDragAndDropHandler()->DropData(&model, mime);
    QCOMPARE(dnd->drops, 1);
    delete dnd;
    QVERIFY(!manager->InputDragAndDropHandler());
    // This handler is still alive when it is unregistered, which tests the explicit way out apart
    // from the one by deletion.
    TestDnDHandler kept;
    manager->RegisterDragAndDropHandler(&kept);
    manager->UnregisterDragAndDropHandler();
    QVERIFY(!manager->InputDragAndDropHandler());
}

VARNEX_TEST_MAIN(tst_batchmanager)
#include "tst_batchmanager.moc"
