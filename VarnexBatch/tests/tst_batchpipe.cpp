// The server program over its pipe: driven by the batch engine's manager, and
// by a bare pipe client for odd messages, a client that goes away and a crash.

#include "BatchServerTestSupport.h"
#include "BatchServerTree.h"
#include "KLBatchManager.h"
#include "KLBatchMessage.h"
#include "KLPipeSession.h"
#include "KLTaskManager.h"
#include "VNApplication.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const QString pipeTestName = QStringLiteral("\\\\.\\pipe\\VarnexBatch");

QString PipeLogFolder()
{
    return VNApplication::GetUserDataFolder() + QStringLiteral("/batchlog");
}

QStringList PipeLogFiles()
{
    return QDir(PipeLogFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files);
}

QStringList PipeLogLines()
{
    const QStringList files = PipeLogFiles();
    if (files.size() != 1)
        return {};
    QFile file(PipeLogFolder() + QLatin1Char('/') + files.first());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

bool PipeLogHas(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines)
    {
        if (line.endsWith(text))
            return true;
    }
    return false;
}

QString PipeFileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

template <class... Fields>
QByteArray PipeData(const Fields&... fields)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    (stream << ... << fields);
    return data;
}

// Children run without the leak report. The environment is set once, before
// any thread runs: changing it later races the threads that read it (the log
// reads the time zone).
void PipeChildSanitizer()
{
    qputenv("ASAN_OPTIONS", "detect_leaks=0");
}

// A child meant to crash also runs with the sanitizer's own signal handlers off.
QProcessEnvironment CrashingChildEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("detect_leaks=0:handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:"
                                      "handle_sigill=0:allow_user_segv_handler=1"));
    return environment;
}

// A child whose freed memory is given back at once rather than held by the
// sanitizer, so that its resident size shows what it holds.
QProcessEnvironment PromptFreeingEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:quarantine_size_mb=0"));
    return environment;
}

// A server of the tree started directly, and a bare client connected to it.
struct PipeServer
{
    bool Start(BatchServerTest::Tree& tree, bool crashes = false, const QStringList& more = {})
    {
        if (crashes)
            process.setProcessEnvironment(CrashingChildEnvironment());
        process.setProgram(tree.Program());
        process.setArguments(QStringList{name} + more);
        process.start();
        return process.waitForStarted(30000);
    }
    // Makes the tree, starts the server, connects the client and starts the
    // client's session of that id.
    bool StartServing(BatchServerTest::Tree& tree, const QString& id)
    {
        if (!tree.Make() || !Start(tree) || !QTest::qWaitFor([this] { return TryConnect(); }, 60000))
            return false;
        client->Send(QStringLiteral("0"), PipeData(id));
        return true;
    }
    // One connection attempt once the server's socket is there; each attempt
    // is heard out before the next, as a new one would drop a connection
    // being made.
    bool TryConnect()
    {
        if (process.state() != QProcess::Running || !QFileInfo::exists(KLPipeSession::SocketPath(name)))
            return false;
        if (!client)
            client = new KLPipeSession(name, nullptr);
        else if (!client->IsConnected())
            client->Reconnect(name);
        return client->WaitForConnected(10000) || client->IsConnected();
    }
    ~PipeServer()
    {
        delete client;
        if (process.state() != QProcess::NotRunning)
        {
            process.kill();
            process.waitForFinished(30000);
        }
    }

    QString name = pipeTestName;
    QProcess process;
    KLPipeSession* client = nullptr;
};

// One round trip on a started session: the run of an empty batch, from its
// message to its end (message 6), in nanoseconds; -1 when no end came.
qint64 PipePing(KLPipeSession* client, const QString& id)
{
    static const QString emptyBatch = KLBatchDocument(nullptr).Serialize();
    QSignalSpy replies(client, &KLPipeSession::IncomingMessage);
    QElapsedTimer timer;
    timer.start();
    client->Send(QStringLiteral("5"),
                 PipeData(id, emptyBatch, qint32(2), qint32(2), qint32(2), qint32(0), qint32(2)));
    while (replies.isEmpty() || replies.last().at(0).toString() != QLatin1String("6"))
    {
        if (!replies.wait(60000))
            return -1;
    }
    return timer.nsecsElapsed();
}

// The fastest of a few round trips, so that a busy machine's delays count less.
qint64 PipeFastestPing(KLPipeSession* client, const QString& id)
{
    qint64 fastest = -1;
    for (int i = 0; i < 15; ++i)
    {
        const qint64 time = PipePing(client, id);
        if (time < 0)
            return -1;
        fastest = fastest < 0 ? time : qMin(fastest, time);
    }
    return fastest;
}

// The resident memory of a process in kB; -1 when unknown.
qint64 PipeResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
    {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The private folder of the tests' sockets, and its swap folder.
QString PipePrivateFolder()
{
    return QFileInfo(KLPipeSession::SocketPath(pipeTestName)).path();
}

QString PipeSwapFolder()
{
    return PipePrivateFolder() + QStringLiteral("/Varnex/tmp");
}

// The swap files whose lock names the process pid.
QStringList PipeSwapFilesOf(qint64 pid)
{
    QStringList found;
    const QDir folder(PipeSwapFolder());
    for (const QString& lock : folder.entryList({QStringLiteral("*.swap.lock")}, QDir::Files))
    {
        QFile file(folder.filePath(lock));
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed().toLongLong() == pid)
            found << folder.filePath(lock.chopped(5));
    }
    return found;
}

// A batch of 40 photos in work's "in" folder, written into its "out" folder.
bool PipeFortyPhotos(KLBatchDocument& document, const QTemporaryDir& work)
{
    BatchServerTest::PlainOutput(document.GetOutputSettings(), work.filePath(QStringLiteral("out")));
    for (int i = 0; i < 40; ++i)
    {
        const QString path = work.filePath(QStringLiteral("in/p%1.png").arg(i, 2, 10, QLatin1Char('0')));
        if (!BatchServerTest::WritePicture(path, 300, 200, qRgba(i, 0, 0, 255)))
            return false;
        document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(path), QModelIndex());
    }
    return true;
}

// Starts a run of 40 photos into work's "out" folder on the server's session
// "s" and waits until the first of them has been written.
bool PipeRunUntilFirstWritten(PipeServer& server, const QTemporaryDir& work)
{
    KLBatchDocument document(nullptr);
    if (!PipeFortyPhotos(document, work))
        return false;
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("5"), PipeData(QStringLiteral("s"), document.Serialize(), qint32(2), qint32(2),
                                                      qint32(2), qint32(3), qint32(2)));
    return QTest::qWaitFor(
        [&replies]() {
            for (const QList<QVariant>& reply : qAsConst(replies))
            {
                if (reply.at(0).toString() == QLatin1String("9"))
                    return true;
            }
            return false;
        },
        60000);
}

// Opens count sessions on the client, named by the prefix and their number,
// and waits until the server has taken them: a run on the last one ends after
// every start before it.
bool PipeOpenSessions(KLPipeSession* client, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        client->Send(QStringLiteral("0"), PipeData(prefix + QString::number(i)));
    return PipePing(client, prefix + QString::number(count - 1)) >= 0;
}

// A reply's session id and, for a log message, its text.
QString PipeReplyId(const QList<QVariant>& reply, QString* text = nullptr)
{
    QDataStream stream(reply.at(1).toByteArray());
    QString id;
    stream >> id;
    if (text)
        stream >> *text;
    return id;
}

// The slowest of a few round trips, in nanoseconds; -1 when one got no end.
qint64 PipeSlowestPing(KLPipeSession* client, const QString& id, int count)
{
    qint64 slowest = 0;
    for (int i = 0; i < count; ++i)
    {
        const qint64 time = PipePing(client, id);
        if (time < 0)
            return -1;
        slowest = qMax(slowest, time);
    }
    return slowest;
}

// A raw connection to the server's socket that writes without waiting; -1
// when it cannot connect.
int PipeRawConnection(const QString& name)
{
    const QByteArray path = QFile::encodeName(KLPipeSession::SocketPath(name));
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) != 0
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Once other connections have gone: the server's own client (session "s")
// and a later one are still answered, the server ends on the close message,
// and its log refuses no one.
bool PipeServedToTheEnd(PipeServer& server, KLPipeSession* later, const QString& laterId)
{
    if (PipePing(server.client, QStringLiteral("s")) < 0 || PipePing(later, laterId) < 0
        || server.process.state() != QProcess::Running)
        return false;
    server.client->Send(QStringLiteral("21"), QByteArray());
    if (!server.process.waitForFinished(60000) || server.process.exitCode() != 0)
        return false;
    for (const QString& line : PipeLogLines())
    {
        if (line.contains(QLatin1String("refused")))
        {
            qWarning("%s", qPrintable(line));
            return false;
        }
    }
    return true;
}

// Inputs in.../A/a.png, A/bad.png, A/B/b.png and c.png, as the input model
// holds them.
void PipeNestedInputs(KLBatchDocument& document, const QString& root)
{
    using namespace BatchServerTest;
    WritePicture(root + QStringLiteral("/A/a.png"), 5, 4, qRgba(10, 0, 0, 255));
    WriteBytes(root + QStringLiteral("/A/bad.png"), "broken");
    WritePicture(root + QStringLiteral("/A/B/b.png"), 6, 4, qRgba(20, 0, 0, 255));
    WritePicture(root + QStringLiteral("/c.png"), 7, 4, qRgba(30, 0, 0, 255));
    document.GetInputModel()->InsertBranch(
        FolderNode(root + QStringLiteral("/A"),
                   {FileNode(root + QStringLiteral("/A/a.png")), FileNode(root + QStringLiteral("/A/bad.png")),
                    FolderNode(root + QStringLiteral("/A/B"), {FileNode(root + QStringLiteral("/A/B/b.png"))})}),
        QModelIndex());
    document.GetInputModel()->InsertBranch(FileNode(root + QStringLiteral("/c.png")), QModelIndex());
}

// A frame as the pipe carries it: the payload's length, then the message name
// and the data block.
QByteArray PipeFrame(const QString& message, const QByteArray& data)
{
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream << message << data;
    }
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<qint32>(qint32(payload.size()), frame.data());
    return frame + payload;
}

// How far an editor got before it was killed.
enum PipeEditorStage
{
    PipeNoEditor,
    PipeEditorConnected,
    PipeEditorSession
};

// An editor in a child process of its own, so that it can be killed as an
// editor is: it connects to the server's socket, writes its frames, tells the
// parent so and reads whatever comes until it is killed. Plain system calls
// only, as befits a child of a threaded process.
class PipeEditorProcess
{
public:
    // True once the child has connected and written the bytes.
    bool Start(const QString& socketPath, const QByteArray& bytes)
    {
        const QByteArray path = QFile::encodeName(socketPath);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::alarm(120);
            ::close(ready[0]);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) != 0)
                ::_exit(3);
            for (qint64 written = 0; written < bytes.size();)
            {
                const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
                if (n <= 0)
                    ::_exit(4);
                written += n;
            }
            const char signal = 1;
            if (::write(ready[1], &signal, 1) != 1)
                ::_exit(5);
            char buffer[4096];
            while (::read(fd, buffer, sizeof(buffer)) > 0)
            {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char signal = 0;
        const bool connected = m_pid > 0 && ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        return connected;
    }
    // Kills the child as a killed editor is killed; true when it was still
    // there to be killed.
    bool Kill()
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        const bool killed = ::waitpid(m_pid, &status, 0) == m_pid && WIFSIGNALED(status)
            && WTERMSIG(status) == SIGKILL;
        m_pid = -1;
        return killed;
    }
    ~PipeEditorProcess() { Kill(); }

private:
    pid_t m_pid = -1;
};
} // namespace

class TestBatchPipe : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void managerRunsNestedFolders();
    void managerRunsPhotosThroughTheBuiltPlugIn();
    void managerHearsOfAnUnreadableBatch();
    void twoRunsLeaveOneLog();
    void oddMessagesAreIgnored();
    void lostConnectionDropsItsSessionsReports();
    void runEndedMidwayLeavesWholeOutputs_data();
    void runEndedMidwayLeavesWholeOutputs();
    void killedServerLeavesItsLog();
    void crashLeavesOneDumpAndStartsTheEditor();
    void killedRunsFilesAreReclaimed();
    void endedSessionsKeepMessagesFast();
    void openSessionsKeepMessagesFast();
    void announcedFramesLeaveOthersServed();
    void stalledFramesLeaveOthersServed_data();
    void stalledFramesLeaveOthersServed();
    void refusedSessionStartIsAnswered_data();
    void refusedSessionStartIsAnswered();
    void lostSessionsGoWithoutHoldingOthers();
    void squattedPrivateFolderIsRefused_data();
    void squattedPrivateFolderIsRefused();
    void refusedPeerLeavesTheServerRunning();
    void startWritesLanguagesIntoTheLog_data();
    void startWritesLanguagesIntoTheLog();
    void pictureTooLargeToRead_data();
    void pictureTooLargeToRead();
    void damagedPictureIsNamedInTheLog_data();
    void damagedPictureIsNamedInTheLog();
    void nulInAnInputNameIsRefused();
    void serverWithoutItsEditorEnds_data();
    void serverWithoutItsEditorEnds();
};

void TestBatchPipe::cleanup()
{
    KLBatchManager::ReleaseInstance();
    KLBatchManager::SetServerProgramForTesting(QString(), 0);
}

void TestBatchPipe::managerRunsNestedFolders()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    KLBatchManager::SetServerProgramForTesting(tree.Program(), 100);
    KLBatchManager::InitInstance(work.filePath(QStringLiteral("manager")));
    KLBatchManager* manager = KLBatchManager::Instance();
    QVERIFY(manager);
    manager->SetInputPolicy(KLBatchManager::InputAsk);
    KLBatchManager::KLBatchSession* session = nullptr;
    QTRY_VERIFY((session = manager->CreateBatchSession()) != nullptr);

    KLBatchDocument document(nullptr);
    const QString out = work.filePath(QStringLiteral("out"));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    PipeNestedInputs(document, work.filePath(QStringLiteral("in")));
    QSignalSpy question(session, &KLBatchManager::KLBatchSession::InputQuestion);
    QSignalSpy errors(session, &KLBatchManager::KLBatchSession::ProcessError);
    QSignalSpy written(session, &KLBatchManager::KLBatchSession::FileProcessed);
    QSignalSpy finished(session, &KLBatchManager::KLBatchSession::Finished);
    QSignalSpy range(session, &KLBatchManager::KLBatchSession::ProgressRange);
    session->Process(document.Serialize());
    QTRY_COMPARE(question.count(), 1);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(QFileInfo(errors.at(0).at(0).toString()).fileName(), QStringLiteral("bad.png"));
    QCOMPARE(errors.at(0).at(2).toInt(), 2);
    QCOMPARE(errors.at(0).at(3).toInt(), int(KLBatchMessage::ReadFileError));
    session->InputRespond(KLBatchManager::InputSkip, false);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(range.count(), 1);
    QCOMPARE(range.at(0).at(1).toInt(), 4);
    QStringList outputs;
    for (const QList<QVariant>& file : qAsConst(written))
        outputs << file.at(1).toString().mid(out.size());
    QCOMPARE(outputs, QStringList({"/c.png", "/A/a.png", "/A/B/b.png"}));
    QCOMPARE(QImage(out + QStringLiteral("/A/B/b.png")).pixel(1, 1), qRgba(20, 0, 0, 255));
    QCOMPARE(QImage(out + QStringLiteral("/c.png")).size(), QSize(7, 4));
    delete session;
}

// JPEG photos through the image file plug-in that the build makes: read,
// made at most 20 pixels a side and written by its reader and writer; a
// broken file is skipped under its policy and the run goes on.
void TestBatchPipe::managerRunsPhotosThroughTheBuiltPlugIn()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make(BatchServerTest::Tree::BuiltImageFiles));
    QTemporaryDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(in + QStringLiteral("/A/B")));
    const auto photo = [](const QString& path, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(200, 40, 30));
        return image.save(path, "JPG", 95);
    };
    QVERIFY(photo(in + QStringLiteral("/A/a.jpg"), 60, 40));
    QVERIFY(photo(in + QStringLiteral("/A/B/b.jpg"), 40, 60));
    QVERIFY(photo(in + QStringLiteral("/c.jpg"), 30, 30));
    QVERIFY(BatchServerTest::WriteBytes(in + QStringLiteral("/A/bad.jpg"), "broken"));

    KLBatchManager::SetServerProgramForTesting(tree.Program(), 100);
    KLBatchManager::InitInstance(work.filePath(QStringLiteral("manager")));
    KLBatchManager* manager = KLBatchManager::Instance();
    QVERIFY(manager);
    manager->SetInputPolicy(KLBatchManager::InputSkip);
    KLBatchManager::KLBatchSession* session = nullptr;
    QTRY_VERIFY((session = manager->CreateBatchSession()) != nullptr);

    using namespace BatchServerTest;
    KLBatchDocument document(nullptr);
    const QString out = work.filePath(QStringLiteral("out"));
    KLBatchOutputSettings* settings = document.GetOutputSettings();
    PlainOutput(settings, out);
    settings->SetRestriction(KLBatchOutputSettings::RestrictionMaximum);
    settings->SetSide(KLBatchOutputSettings::SideAny);
    settings->SetUnit(KLBatchOutputSettings::UnitPixels);
    settings->SetSize(20);
    document.GetInputModel()->InsertBranch(
        FolderNode(in + QStringLiteral("/A"),
                   {FileNode(in + QStringLiteral("/A/a.jpg")), FileNode(in + QStringLiteral("/A/bad.jpg")),
                    FolderNode(in + QStringLiteral("/A/B"), {FileNode(in + QStringLiteral("/A/B/b.jpg"))})}),
        QModelIndex());
    document.GetInputModel()->InsertBranch(FileNode(in + QStringLiteral("/c.jpg")), QModelIndex());
    QSignalSpy errors(session, &KLBatchManager::KLBatchSession::ProcessError);
    QSignalSpy written(session, &KLBatchManager::KLBatchSession::FileProcessed);
    QSignalSpy finished(session, &KLBatchManager::KLBatchSession::Finished);
    session->Process(document.Serialize());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 120000);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(QFileInfo(errors.at(0).at(0).toString()).fileName(), QStringLiteral("bad.jpg"));
    QCOMPARE(errors.at(0).at(2).toInt(), 1);
    QCOMPARE(errors.at(0).at(3).toInt(), int(KLBatchMessage::ReadFileError));
    QStringList outputs;
    for (const QList<QVariant>& file : qAsConst(written))
        outputs << file.at(1).toString().mid(out.size());
    QCOMPARE(outputs, QStringList({"/c.jpg", "/A/a.jpg", "/A/B/b.jpg"}));
    QCOMPARE(QImageReader(out + QStringLiteral("/A/a.jpg")).size(), QSize(20, 13));
    QCOMPARE(QImageReader(out + QStringLiteral("/A/B/b.jpg")).size(), QSize(13, 20));
    QCOMPARE(QImageReader(out + QStringLiteral("/c.jpg")).size(), QSize(20, 20));
    const QRgb centre = QImage(out + QStringLiteral("/A/a.jpg")).pixel(10, 6);
    QVERIFY2(qAbs(qRed(centre) - 200) <= 12 && qAbs(qGreen(centre) - 40) <= 12 && qAbs(qBlue(centre) - 30) <= 12,
             qPrintable(QString::number(centre, 16)));
    delete session;
}

// A batch text cut short reaches the client's session as an error and a
// cancelled run, never as a finished one.
void TestBatchPipe::managerHearsOfAnUnreadableBatch()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    KLBatchManager::SetServerProgramForTesting(tree.Program(), 100);
    KLBatchManager::InitInstance(work.filePath(QStringLiteral("manager")));
    KLBatchManager::KLBatchSession* session = nullptr;
    QTRY_VERIFY((session = KLBatchManager::Instance()->CreateBatchSession()) != nullptr);
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), work.filePath(QStringLiteral("out")));
    QSignalSpy logs(session, &KLBatchManager::KLBatchSession::LogMessage);
    QSignalSpy errors(session, &KLBatchManager::KLBatchSession::ProcessError);
    QSignalSpy finished(session, &KLBatchManager::KLBatchSession::Finished);
    QSignalSpy cancelled(session, &KLBatchManager::KLBatchSession::Cancelled);
    session->Process(document.Serialize().chopped(40));
    QTRY_COMPARE(cancelled.count(), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(2).toInt(), 2);
    QCOMPARE(errors.at(0).at(3).toInt(), int(KLBatchMessage::EmptyBatchDocument));
    QVERIFY(!logs.isEmpty());
    QCOMPARE(logs.at(0).at(0).toString(), QStringLiteral("The batch cannot be read: its text is not a whole batch document."));
    delete session;
}

void TestBatchPipe::twoRunsLeaveOneLog()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    for (int run = 0; run < 2; ++run)
    {
        KLBatchManager::SetServerProgramForTesting(tree.Program(), 100);
        KLBatchManager::InitInstance(work.filePath(QStringLiteral("manager")));
        KLBatchManager::KLBatchSession* session = nullptr;
        QTRY_VERIFY((session = KLBatchManager::Instance()->CreateBatchSession()) != nullptr);
        delete session;
        // Sends the close message and waits for the server to end.
        KLBatchManager::ReleaseInstance();
        QCOMPARE(PipeLogFiles().size(), 1);
    }
    const QStringList lines = PipeLogLines();
    QVERIFY(PipeLogHas(lines, QStringLiteral("Close batch message.")));
    QVERIFY(PipeLogHas(lines, QStringLiteral("pipe name:'\\\\.\\pipe\\VarnexBatch'")));
}

void TestBatchPipe::oddMessagesAreIgnored()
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
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process.exitCode(), 0);
    QCOMPARE(replies.count(), 0);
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
void TestBatchPipe::lostConnectionDropsItsSessionsReports()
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
    // see the first client go only after a first try, which then met the old
    // "a" and reported to no one; a try after that never does.
    const auto aFinished = [&replies] {
        for (const QList<QVariant>& reply : qAsConst(replies))
        {
            QDataStream stream(reply.at(1).toByteArray());
            QString id;
            stream >> id;
            if (id == QLatin1String("a") && reply.at(0).toString() == QLatin1String("6"))
                return true;
        }
        return false;
    };
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("a")));
    server.client->Send(QStringLiteral("5"), process(QStringLiteral("a")));
    if (!QTest::qWaitFor(aFinished, VARNEX_TRY_TIMEOUT_MS))
    {
        server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("a")));
        server.client->Send(QStringLiteral("5"), process(QStringLiteral("a")));
        QTRY_VERIFY(aFinished());
    }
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

// A run ended once its first file is written, by its client going or by one
// termination signal, ends the server normally with every output whole. The
// signal is logged and ends the server as the editor's close message does:
// the socket and the swap file go.
void TestBatchPipe::runEndedMidwayLeavesWholeOutputs_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("line");
    QTest::newRow("client gone") << 0 << QString();
    QTest::newRow("SIGTERM") << int(SIGTERM) << QStringLiteral("Unexpected term");
    QTest::newRow("SIGINT") << int(SIGINT) << QStringLiteral("Unexpected int");
}

void TestBatchPipe::runEndedMidwayLeavesWholeOutputs()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, line);
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    PipeServer server;
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    QVERIFY(PipeRunUntilFirstWritten(server, work));
    const qint64 pid = server.process.processId();
    if (signalNumber)
    {
        QCOMPARE(PipeSwapFilesOf(pid).size(), 1);
        QCOMPARE(::kill(pid_t(pid), signalNumber), 0);
    }
    else
    {
        delete server.client;
        server.client = nullptr;
    }
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process.exitCode(), 0);
    const QStringList files = QDir(out).entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& name : files)
        QCOMPARE(QImage(out + QLatin1Char('/') + name).size(), QSize(300, 200));
    if (!signalNumber)
        return;
    const QStringList lines = PipeLogLines();
    QVERIFY2(PipeLogHas(lines, line), qPrintable(lines.join('\n')));
    QVERIFY(!QFileInfo::exists(KLPipeSession::SocketPath(server.name)));
    QVERIFY(PipeSwapFilesOf(pid).isEmpty());
}

// A server killed in the middle of a run leaves the lines it logged up to
// then: they are the ones that tell what went wrong.
void TestBatchPipe::killedServerLeavesItsLog()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    PipeServer server;
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    QVERIFY(PipeRunUntilFirstWritten(server, work));
    server.process.kill();
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitStatus(), QProcess::CrashExit);
    const QStringList lines = PipeLogLines();
    QVERIFY2(PipeLogHas(lines, QStringLiteral("pipe name:'%1'").arg(server.name)), qPrintable(lines.join('\n')));
    QVERIFY2(PipeLogHas(lines, QStringLiteral("Start session: s")), qPrintable(lines.join('\n')));
}

void TestBatchPipe::crashLeavesOneDumpAndStartsTheEditor()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    const QString dumps = VNApplication::GetUserDataFolder() + QStringLiteral("/dumps");
    QVERIFY(QDir().mkpath(dumps));
    QVERIFY(BatchServerTest::Tree::Write(dumps + QStringLiteral("/01-01-2020_00-00-00.dmp"), "old"));
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), work.filePath(QStringLiteral("out")));
    const QString input = work.filePath(QStringLiteral("in/crash-here.png"));
    QVERIFY(BatchServerTest::WritePicture(input, 4, 4, qRgba(1, 2, 3, 255)));
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(input), QModelIndex());

    PipeServer server;
    QVERIFY(server.Start(tree, true));
    QTRY_VERIFY(server.TryConnect());
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("5"), PipeData(QStringLiteral("s"), document.Serialize(), qint32(2), qint32(2),
                                                      qint32(2), qint32(3), qint32(2)));
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitStatus(), QProcess::CrashExit);
    const QStringList found = QDir(dumps).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    QCOMPARE(found.size(), 1);
    QVERIFY(found.first() != QLatin1String("01-01-2020_00-00-00.dmp"));
    QTRY_COMPARE(PipeFileText(tree.Recorded()), QStringLiteral("-w\nUnexpected unknown exception.\n"));
}

// A server killed in its run leaves its socket and swap file; the next server
// to start removes them, and keeps those of a server that still runs.
void TestBatchPipe::killedRunsFilesAreReclaimed()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer live;
    live.name = QStringLiteral("\\\\.\\pipe\\VarnexBatchLive");
    QVERIFY(live.Start(tree));
    QTRY_VERIFY(live.TryConnect());
    PipeServer killed;
    killed.name = QStringLiteral("\\\\.\\pipe\\VarnexBatchKilled");
    QVERIFY(killed.Start(tree));
    QTRY_VERIFY(killed.TryConnect());
    killed.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    QVERIFY(PipePing(killed.client, QStringLiteral("s")) >= 0);

    const QStringList liveSwap = PipeSwapFilesOf(live.process.processId());
    const QStringList killedSwap = PipeSwapFilesOf(killed.process.processId());
    QCOMPARE(liveSwap.size(), 1);
    QCOMPARE(killedSwap.size(), 1);
    const QString liveSocket = KLPipeSession::SocketPath(live.name);
    const QString killedSocket = KLPipeSession::SocketPath(killed.name);
    killed.process.kill();
    QVERIFY(killed.process.waitForFinished(30000));
    QVERIFY(QFileInfo::exists(killedSocket));
    QVERIFY(QFileInfo::exists(killedSwap.first()));

    PipeServer next;
    next.name = QStringLiteral("\\\\.\\pipe\\VarnexBatchNext");
    QVERIFY(next.Start(tree));
    QTRY_VERIFY(next.TryConnect());
    for (const QString& gone : {killedSocket, killedSwap.first()})
    {
        QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
        QVERIFY2(!QFileInfo::exists(gone + QStringLiteral(".lock")), qPrintable(gone));
    }
    for (const QString& kept : {liveSocket, liveSwap.first()})
    {
        QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
        QVERIFY2(QFileInfo::exists(kept + QStringLiteral(".lock")), qPrintable(kept));
    }
    // The live server still answers on its socket.
    live.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    QVERIFY(PipePing(live.client, QStringLiteral("s")) >= 0);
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
void TestBatchPipe::endedSessionsKeepMessagesFast()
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
void TestBatchPipe::openSessionsKeepMessagesFast()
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

void TestBatchPipe::announcedFramesLeaveOthersServed()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer server;
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    QByteArray start(4, '\0');
    qToBigEndian<qint32>(KLPipeSession::MaxFrameSize, start.data());
    start += QByteArray(1024, 'x');
    std::vector<std::unique_ptr<QLocalSocket>> holders;
    for (int i = 0; i < 2; ++i)
    {
        holders.push_back(std::make_unique<QLocalSocket>());
        holders.back()->connectToServer(KLPipeSession::SocketPath(server.name));
        QVERIFY(holders.back()->waitForConnected(30000));
        holders.back()->write(start);
        QVERIFY(holders.back()->waitForBytesWritten(30000));
        QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    }
    KLPipeSession later(server.name, nullptr);
    QVERIFY(later.WaitForConnected(30000));
    later.Send(QStringLiteral("0"), PipeData(QStringLiteral("t")));
    QVERIFY(PipePing(&later, QStringLiteral("t")) >= 0);
    for (const auto& holder : holders)
        QCOMPARE(holder->state(), QLocalSocket::ConnectedState);
    holders.clear();
    QVERIFY(PipeServedToTheEnd(server, &later, QStringLiteral("t")));
}

void TestBatchPipe::stalledFramesLeaveOthersServed_data()
{
    QTest::addColumn<int>("stalled");
    QTest::newRow("4 connections") << 4;
    QTest::newRow("8 connections") << 8;
}

// Connections that each send 127 MiB of a 128 MiB frame and stop fill the
// room of the pipes: a connection that was being served goes on being served
// throughout, a new one is too, and the server stays up after they close.
void TestBatchPipe::stalledFramesLeaveOthersServed()
{
    QFETCH(int, stalled);
    BatchServerTest::Tree tree;
    PipeServer server;
    server.process.setProcessEnvironment(PromptFreeingEnvironment());
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);

    const QByteArray length = [] {
        QByteArray bytes(4, '\0');
        qToBigEndian<qint32>(KLPipeSession::MaxFrameSize, bytes.data());
        return bytes;
    }();
    const qint64 frameBytes = 4 + KLPipeSession::MaxFrameSize - 1024 * 1024;
    // Every connection writes from the same block, as far as the server reads.
    const QByteArray block(1024 * 1024, 'x');
    std::vector<int> connections;
    std::vector<qint64> sent(size_t(stalled), 0);
    const auto closeAll = [&connections] {
        for (const int fd : connections)
            ::close(fd);
        connections.clear();
    };
    for (int i = 0; i < stalled; ++i)
    {
        connections.push_back(PipeRawConnection(server.name));
        if (connections.back() < 0)
        {
            closeAll();
            QFAIL("no raw connection");
        }
    }
    // However the room is shared out, the server takes four connections'
    // frames' worth before every connection waits.
    const qint64 taken = qMin(stalled, 4) * frameBytes;
    qint64 total = 0;
    qint64 nextPing = 64 * 1024 * 1024;
    qint64 slowestPing = 0;
    while (total < taken)
    {
        std::vector<struct pollfd> polled;
        for (int i = 0; i < stalled; ++i)
        {
            if (sent[size_t(i)] < frameBytes)
                polled.push_back({connections[size_t(i)], POLLOUT, 0});
        }
        if (polled.empty() || ::poll(polled.data(), polled.size(), 60000) <= 0)
            break;
        for (int i = 0, p = 0; i < stalled; ++i)
        {
            qint64& done = sent[size_t(i)];
            if (done >= frameBytes || !(polled[size_t(p++)].revents & POLLOUT))
                continue;
            const char* from = done < 4 ? length.constData() + done : block.constData();
            const qint64 size = done < 4 ? 4 - done : qMin<qint64>(block.size(), frameBytes - done);
            const ssize_t written = ::send(connections[size_t(i)], from, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0)
            {
                done += written;
                total += written;
            }
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
            {
                closeAll();
                QFAIL(qPrintable(QStringLiteral("connection %1 was closed after %2 bytes").arg(i).arg(done)));
            }
        }
        if (total >= nextPing)
        {
            nextPing += 64 * 1024 * 1024;
            const qint64 time = PipePing(server.client, QStringLiteral("s"));
            if (time < 0)
                break;
            slowestPing = qMax(slowestPing, time);
        }
    }
    if (total < taken)
    {
        closeAll();
        QFAIL(qPrintable(QStringLiteral("the server took %1 bytes, not %2").arg(total).arg(taken)));
    }

    // The room is full now: the served connection and new ones are answered.
    const qint64 resident = PipeResidentKb(server.process.processId());
    std::vector<std::unique_ptr<KLPipeSession>> later;
    qint64 slowestNew = 0;
    for (int i = 0; i < 3; ++i)
    {
        const qint64 served = PipeSlowestPing(server.client, QStringLiteral("s"), 5);
        later.push_back(std::make_unique<KLPipeSession>(server.name, nullptr));
        const bool connected = later.back()->WaitForConnected(30000);
        const QString id = QStringLiteral("t%1").arg(i);
        if (connected)
            later.back()->Send(QStringLiteral("0"), PipeData(id));
        const qint64 fresh = connected ? PipeSlowestPing(later.back().get(), id, 5) : -1;
        if (served < 0 || fresh < 0)
        {
            closeAll();
            QFAIL(qPrintable(QStringLiteral("round %1: served %2 ns, new %3 ns").arg(i).arg(served).arg(fresh)));
        }
        slowestPing = qMax(slowestPing, served);
        slowestNew = qMax(slowestNew, fresh);
    }
    qInfo("%d stalled connections, %lld bytes written: server resident %lld MiB; slowest round trip of the "
          "served connection %.1f ms, of a new one %.1f ms",
          stalled, total, resident / 1024, slowestPing / 1e6, slowestNew / 1e6);

    closeAll();
    QVERIFY(PipeServedToTheEnd(server, later.back().get(), QStringLiteral("t2")));
}

void TestBatchPipe::refusedSessionStartIsAnswered_data()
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
void TestBatchPipe::refusedSessionStartIsAnswered()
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
// others: while their sessions go, a round trip on another connection stays
// within 100 ms of the slowest one of that connection beforehand.
void TestBatchPipe::lostSessionsGoWithoutHoldingOthers()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("ping")));
    std::vector<std::unique_ptr<KLPipeSession>> holders;
    for (int i = 0; i + 1 < KLTaskManager::MaxOpenSessions / KLTaskManager::MaxSessionsPerConnection; ++i)
    {
        holders.push_back(std::make_unique<KLPipeSession>(server.name, nullptr));
        QVERIFY(holders.back()->WaitForConnected(30000));
        QVERIFY(PipeOpenSessions(holders.back().get(), QStringLiteral("c%1-").arg(i),
                                 KLTaskManager::MaxSessionsPerConnection));
    }
    const qint64 before = PipeSlowestPing(server.client, QStringLiteral("ping"), 20);
    QVERIFY(before > 0);
    holders.clear();
    const qint64 during = PipeSlowestPing(server.client, QStringLiteral("ping"), 40);
    QVERIFY(during > 0);
    qInfo("slowest round trip before %.1f ms, while %d sessions go %.1f ms", before / 1e6,
          KLTaskManager::MaxOpenSessions - KLTaskManager::MaxSessionsPerConnection, during / 1e6);
    QVERIFY2(during <= before + 100 * 1000 * 1000,
             qPrintable(QStringLiteral("before %1 ns, while the sessions go %2 ns").arg(before).arg(during)));
    // Their room is free again: another connection opens as many.
    KLPipeSession opener(server.name, nullptr);
    QVERIFY(opener.WaitForConnected(30000));
    QVERIFY(PipeOpenSessions(&opener, QStringLiteral("again"), KLTaskManager::MaxSessionsPerConnection));
    QCOMPARE(server.process.state(), QProcess::Running);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

void TestBatchPipe::squattedPrivateFolderIsRefused_data()
{
    QTest::addColumn<bool>("otherOwner");
    QTest::newRow("a link in its place") << false;
    QTest::newRow("made by another user") << true;
}

// The private folder of the swap file and the socket, made first by someone
// else: the server says why in its log and ends with a failure code.
void TestBatchPipe::squattedPrivateFolderIsRefused()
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

// A peer of another user is refused; being the server's only connection does
// not end the server.
void TestBatchPipe::refusedPeerLeavesTheServerRunning()
{
    if (::geteuid() != 0)
        QSKIP("Only root can connect as another user here.");
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    PipeServer server;
    QVERIFY(server.Start(tree));
    const QByteArray path = QFile::encodeName(KLPipeSession::SocketPath(server.name));
    QTRY_VERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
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
    QTRY_VERIFY(server.TryConnect());
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
    QVERIFY(PipeLogHas(PipeLogLines(), QStringLiteral("Connection of another user refused.")));
}

void TestBatchPipe::startWritesLanguagesIntoTheLog_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("no language folders") << false;
    QTest::newRow("English folder") << true;
}

// The languages missing at start are reported in the log, not on the
// terminal; the English folder, when there, is found.
void TestBatchPipe::startWritesLanguagesIntoTheLog()
{
    QFETCH(bool, english);
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    if (english)
        QVERIFY(QDir().mkpath(tree.Path(QStringLiteral("Resources/translations/en.lproj"))));
    PipeServer server;
    QVERIFY(server.Start(tree));
    QTRY_VERIFY(server.TryConnect());
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(server.process.readAllStandardError());
    QVERIFY2(!errors.contains(QStringLiteral("translations.")), qPrintable(errors));
    const QStringList lines = PipeLogLines();
    for (const char* code : {"de", "ru", "sv", "fr", "pt"})
        QVERIFY(PipeLogHas(lines, QStringLiteral("No %1 translations.").arg(QLatin1String(code))));
    QCOMPARE(PipeLogHas(lines, QStringLiteral("No en translations.")), !english);
}

namespace
{
// Runs the document on a started server with input and processing failures
// skipped, until the run ends, then closes the server: the names of the files
// written, "<input> action <a> code <c>" for each file reported failed, and
// in the order heard "<message> <first text after the id>" for the messages
// 9 (file written), 10 (log line) and 15 (file failed).
void PipeRunSkippingFailures(PipeServer& server, const KLBatchDocument& document, QStringList& written,
                             QStringList& errors, QStringList* heard = nullptr)
{
    QTRY_VERIFY(server.TryConnect());
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("5"), PipeData(QStringLiteral("s"), document.Serialize(), qint32(0), qint32(2),
                                                      qint32(0), qint32(0), qint32(2)));
    QTRY_VERIFY_WITH_TIMEOUT(!replies.isEmpty() && replies.last().at(0).toString() == QLatin1String("6"), 120000);
    for (const QList<QVariant>& reply : qAsConst(replies))
    {
        QDataStream stream(reply.at(1).toByteArray());
        QString id, input, output;
        qint32 action = 0, code = 0;
        stream >> id >> input >> output;
        if (heard && QStringList({"9", "10", "15"}).contains(reply.at(0).toString()))
            *heard << reply.at(0).toString() + QLatin1Char(' ') + input;
        if (reply.at(0).toString() == QLatin1String("15"))
        {
            stream >> action >> code;
            errors << QStringLiteral("%1 action %2 code %3").arg(QFileInfo(input).fileName()).arg(action).arg(code);
        }
        else if (reply.at(0).toString() == QLatin1String("9"))
            written << QFileInfo(output).fileName();
    }
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
}
} // namespace

void TestBatchPipe::pictureTooLargeToRead_data()
{
    QTest::addColumn<int>("imageFiles");
    QTest::newRow("fixture plug-in") << int(BatchServerTest::Tree::FixtureImageFiles);
    QTest::newRow("built plug-in") << int(BatchServerTest::Tree::BuiltImageFiles);
}

// A PNG whose header announces 100000 x 10 pixels is reported as too large
// under the processing policy, in the result and in the log; the run goes on.
void TestBatchPipe::pictureTooLargeToRead()
{
    QFETCH(int, imageFiles);
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make(BatchServerTest::Tree::ImageFiles(imageFiles)));
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    const QString out = work.filePath(QStringLiteral("out"));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    const QString wide = work.filePath(QStringLiteral("in/wide.png"));
    const QString small = work.filePath(QStringLiteral("in/small.png"));
    QVERIFY(BatchServerTest::WriteGreyPng(wide, 100000, 10));
    QVERIFY(QFileInfo(wide).size() < 4096);
    QVERIFY(BatchServerTest::WritePicture(small, 5, 4, qRgba(1, 2, 3, 255)));
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(wide), QModelIndex());
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(small), QModelIndex());

    PipeServer server;
    // ImageMagick's own width and height limits are lifted, as the programs'
    // policy does, so that the reader measures the picture itself.
    const QString policy = work.filePath(QStringLiteral("magick"));
    QVERIFY(BatchServerTest::WriteBytes(policy + QStringLiteral("/policy.xml"),
                                        "<policymap>\n"
                                        "  <policy domain=\"resource\" name=\"width\" value=\"2147483647\"/>\n"
                                        "  <policy domain=\"resource\" name=\"height\" value=\"2147483647\"/>\n"
                                        "</policymap>\n"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), policy);
    server.process.setProcessEnvironment(environment);
    QVERIFY(server.Start(tree));
    // Input and processing failures are skipped: the run ends either way.
    QStringList written;
    QStringList errors;
    PipeRunSkippingFailures(server, document, written, errors);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(errors, QStringList{QStringLiteral("wide.png action 1 code 10")});
    QCOMPARE(written, QStringList{QStringLiteral("small.png")});
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/wide.png")));
    const QStringList lines = PipeLogLines();
    QVERIFY2(PipeLogHas(lines, QStringLiteral("\"%1\": Image too large.").arg(wide)), qPrintable(lines.join('\n')));
    QVERIFY(!PipeLogHas(lines, QStringLiteral("has no pixels.")));
}

void TestBatchPipe::damagedPictureIsNamedInTheLog_data()
{
    QTest::addColumn<int>("keptTenths");
    QTest::newRow("cut at 30 %") << 3;
    QTest::newRow("cut at 60 %") << 6;
}

// A JPEG cut short is processed with what could be read; the server's log and
// the client's name the file with the reader's warning, the client's before
// the file's result.
void TestBatchPipe::damagedPictureIsNamedInTheLog()
{
    QFETCH(int, keptTenths);
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make(BatchServerTest::Tree::BuiltImageFiles));
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    const QString out = work.filePath(QStringLiteral("out"));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    const QString cut = work.filePath(QStringLiteral("in/cut.jpg"));
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("in"))));
    {
        QImage photo(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(photo.save(&buffer, "JPG", 95));
        QVERIFY(BatchServerTest::WriteBytes(cut, buffer.data().left(buffer.data().size() * keptTenths / 10)));
    }
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(cut), QModelIndex());

    PipeServer server;
    QVERIFY(server.Start(tree));
    QStringList written;
    QStringList errors;
    QStringList heard;
    PipeRunSkippingFailures(server, document, written, errors, &heard);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(written, QStringList{QStringLiteral("cut.jpg")});
    const QStringList lines = PipeLogLines();
    // The line names the file and carries the reader's own words in brackets.
    const QStringList warned = lines.filter(QStringLiteral("\"%1\": Warning: the file is damaged").arg(cut));
    QVERIFY2(warned.size() == 1 && warned.first().endsWith(QLatin1String(").")) && !warned.first().endsWith(QLatin1String("().")),
             qPrintable(lines.join('\n')));
    const QRegularExpression clientWarning(
        QStringLiteral("^10 \"%1\": Warning: the file is damaged; only the part that could be read is processed \\(.+\\)\\.$")
            .arg(QRegularExpression::escape(cut)));
    const int warning = heard.indexOf(clientWarning);
    QVERIFY2(warning >= 0 && heard.indexOf(QStringLiteral("9 ") + cut) > warning, qPrintable(heard.join('\n')));
}

// A name that holds a NUL character would reach the file system as the part
// before it, another file: it is refused as a file that cannot be read.
void TestBatchPipe::nulInAnInputNameIsRefused()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make(BatchServerTest::Tree::BuiltImageFiles));
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    const QString out = work.filePath(QStringLiteral("out"));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    const QString good = work.filePath(QStringLiteral("in/good_0.jpg"));
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("in"))));
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(qRgb(10, 200, 30));
    QVERIFY(photo.save(good, "JPG"));
    const QString named = good + QChar(0) + QStringLiteral(".png");
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(named), QModelIndex());

    PipeServer server;
    QVERIFY(server.Start(tree));
    QStringList written;
    QStringList errors;
    PipeRunSkippingFailures(server, document, written, errors);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(errors, QStringList{QStringLiteral("good_0.jpg") + QChar(0)
                                 + QStringLiteral(".png action 1 code %1").arg(int(KLBatchMessage::ReadFileError))});
    QVERIFY(written.isEmpty());
    QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
}

void TestBatchPipe::serverWithoutItsEditorEnds_data()
{
    QTest::addColumn<int>("stage");
    QTest::newRow("no editor connects") << int(PipeNoEditor);
    QTest::newRow("editor killed once connected") << int(PipeEditorConnected);
    QTest::newRow("editor killed with a session") << int(PipeEditorSession);
}

// A server whose editor never came or was killed ends by itself and gives
// back the lock of its socket and its swap file.
void TestBatchPipe::serverWithoutItsEditorEnds()
{
    QFETCH(int, stage);
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QByteArray frames;
    if (stage == PipeEditorSession)
        frames += PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("s")));

    PipeServer server;
    // Without an editor the server waits a second for one; with one, far
    // longer than the test waits, so that only the editor's end can end it.
    QVERIFY(server.Start(tree, false, {QString::number(stage == PipeNoEditor ? 1000 : 600000)}));
    const qint64 pid = server.process.processId();
    const QString socket = KLPipeSession::SocketPath(server.name);
    PipeEditorProcess editor;
    if (stage != PipeNoEditor)
    {
        QTRY_VERIFY(QFileInfo::exists(socket));
        QVERIFY(editor.Start(socket, frames));
        if (stage == PipeEditorSession)
            QTRY_VERIFY(PipeLogHas(PipeLogLines(), QStringLiteral("Start session: s")));
        QVERIFY(editor.Kill());
    }
    QVERIFY(server.process.waitForFinished(120000));
    QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process.exitCode(), 0);
    QCOMPARE(PipeLogHas(PipeLogLines(), QStringLiteral("No connection within 1000 ms; the server ends.")),
             stage == PipeNoEditor);
    QVERIFY(PipeSwapFilesOf(pid).isEmpty());
    QVERIFY(!QFileInfo::exists(socket + QStringLiteral(".lock")));
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipe, PipeChildSanitizer)
#include "tst_batchpipe.moc"
