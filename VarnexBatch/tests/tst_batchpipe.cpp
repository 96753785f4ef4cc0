// The server program over its pipe: driven by the batch engine's manager, and
// by a bare pipe client for odd messages, a client that goes away and a crash.

#include "BatchServerTestSupport.h"
#include "BatchServerTree.h"
#include "KLBatchManager.h"
#include "KLBatchMessage.h"
#include "KLPipeSession.h"
#include "VNApplication.h"

#include <QtCore/QDataStream>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtTest/QtTest>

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

// A server of the tree started directly, and a bare client connected to it.
struct PipeServer
{
    bool Start(BatchServerTest::Tree& tree, bool crashes = false)
    {
        if (crashes)
            process.setProcessEnvironment(CrashingChildEnvironment());
        process.setProgram(tree.Program());
        process.setArguments({pipeTestName});
        process.start();
        return process.waitForStarted(30000);
    }
    // One connection attempt once the server's socket is there; each attempt
    // is heard out before the next, as a new one would drop a connection
    // being made.
    bool TryConnect()
    {
        if (process.state() != QProcess::Running || !QFileInfo::exists(KLPipeSession::SocketPath(pipeTestName)))
            return false;
        if (!client)
            client = new KLPipeSession(pipeTestName, nullptr);
        else if (!client->IsConnected())
            client->Reconnect(pipeTestName);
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

    QProcess process;
    KLPipeSession* client = nullptr;
};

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
} // namespace

class TestBatchPipe : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void managerRunsNestedFolders();
    void managerRunsPhotosThroughTheBuiltPlugIn();
    void twoRunsLeaveOneLog();
    void oddMessagesAreIgnored();
    void lostConnectionDropsItsSessionsReports();
    void clientGoneMidRunLeavesWholeOutputs();
    void crashLeavesOneDumpAndStartsTheEditor();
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
    QTRY_VERIFY_WITH_TIMEOUT((session = manager->CreateBatchSession()) != nullptr, 60000);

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
    QTRY_COMPARE_WITH_TIMEOUT(question.count(), 1, 60000);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(QFileInfo(errors.at(0).at(0).toString()).fileName(), QStringLiteral("bad.png"));
    QCOMPARE(errors.at(0).at(2).toInt(), 2);
    QCOMPARE(errors.at(0).at(3).toInt(), int(KLBatchMessage::ReadFileError));
    session->InputRespond(KLBatchManager::InputSkip, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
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
    QTRY_VERIFY_WITH_TIMEOUT((session = manager->CreateBatchSession()) != nullptr, 60000);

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
        QTRY_VERIFY_WITH_TIMEOUT((session = KLBatchManager::Instance()->CreateBatchSession()) != nullptr, 60000);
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
    QTRY_VERIFY_WITH_TIMEOUT(server.TryConnect(), 60000);
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    for (const QString& name : {QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                                QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("22"),
                                QStringLiteral("abc")})
        server.client->Send(name, PipeData(QStringLiteral("s"), qint32(1), qint32(2)));
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("2"), PipeData(QStringLiteral("zz")));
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
    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines.at(i).endsWith(QLatin1String("Start session: s")))
            start = i;
    }
    QVERIFY(start >= 0);
    QVERIFY(lines.at(start + 1).endsWith(QLatin1String("Session already created: s")));
    QVERIFY(lines.at(start + 2).endsWith(QLatin1String("Error to process message 2 for the session zz:. Session does not exist.")));
    QVERIFY(lines.at(start + 3).endsWith(QLatin1String("Start session: two")));
    QCOMPARE(lines.at(start + 4), QStringLiteral("lines"));
    QVERIFY(lines.at(start + 5).endsWith(QLatin1String("Start session: one\\nline")));
    QVERIFY(lines.at(start + 6).endsWith(QLatin1String("Close batch message.")));
}

// With two clients, the one that goes leaves the server up; what its
// sessions report later goes nowhere.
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
    QTRY_VERIFY_WITH_TIMEOUT(server.TryConnect(), 60000);
    KLPipeSession* first = server.client;
    server.client = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(server.TryConnect(), 60000);
    QSignalSpy firstReplies(first, &KLPipeSession::IncomingMessage);
    first->Send(QStringLiteral("0"), PipeData(QStringLiteral("a")));
    first->Send(QStringLiteral("5"), process(QStringLiteral("a")));
    QTRY_VERIFY_WITH_TIMEOUT(!firstReplies.isEmpty() && firstReplies.last().at(0).toString() == QLatin1String("6"),
                             60000);
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("b")));
    server.client->Send(QStringLiteral("5"), process(QStringLiteral("b")));
    QTRY_VERIFY_WITH_TIMEOUT(!replies.isEmpty() && replies.last().at(0).toString() == QLatin1String("6"), 60000);
    delete first;
    QVERIFY(QFile::remove(out + QStringLiteral("/p.png")));
    replies.clear();
    // "a" runs for the remaining client, but reports to no one. The server
    // may see the first client go only after this run started, and then
    // cancels it with that client's sessions; a run after that is never
    // cancelled again.
    const auto written = [&out] { return QFile::exists(out + QStringLiteral("/p.png")); };
    server.client->Send(QStringLiteral("5"), process(QStringLiteral("a")));
    if (!QTest::qWaitFor(written, 20000))
    {
        server.client->Send(QStringLiteral("5"), process(QStringLiteral("a")));
        QTRY_VERIFY_WITH_TIMEOUT(written(), 60000);
    }
    server.client->Send(QStringLiteral("5"), process(QStringLiteral("b")));
    QTRY_VERIFY_WITH_TIMEOUT(!replies.isEmpty() && replies.last().at(0).toString() == QLatin1String("6"), 60000);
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
}

void TestBatchPipe::clientGoneMidRunLeavesWholeOutputs()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    const QString out = work.filePath(QStringLiteral("out"));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    for (int i = 0; i < 40; ++i)
    {
        const QString path = work.filePath(QStringLiteral("in/p%1.png").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(BatchServerTest::WritePicture(path, 300, 200, qRgba(i, 0, 0, 255)));
        document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(path), QModelIndex());
    }
    PipeServer server;
    QVERIFY(server.Start(tree));
    QTRY_VERIFY_WITH_TIMEOUT(server.TryConnect(), 60000);
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("5"), PipeData(QStringLiteral("s"), document.Serialize(), qint32(2), qint32(2),
                                                      qint32(2), qint32(3), qint32(2)));
    // Gone once the first file is written.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&replies]() {
            for (const QList<QVariant>& reply : qAsConst(replies))
            {
                if (reply.at(0).toString() == QLatin1String("9"))
                    return true;
            }
            return false;
        }(),
        60000);
    delete server.client;
    server.client = nullptr;
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process.exitCode(), 0);
    const QStringList files = QDir(out).entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& name : files)
        QCOMPARE(QImage(out + QLatin1Char('/') + name).size(), QSize(300, 200));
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
    QTRY_VERIFY_WITH_TIMEOUT(server.TryConnect(), 60000);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("5"), PipeData(QStringLiteral("s"), document.Serialize(), qint32(2), qint32(2),
                                                      qint32(2), qint32(3), qint32(2)));
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitStatus(), QProcess::CrashExit);
    const QStringList found = QDir(dumps).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    QCOMPARE(found.size(), 1);
    QVERIFY(found.first() != QLatin1String("01-01-2020_00-00-00.dmp"));
    QTRY_COMPARE_WITH_TIMEOUT(PipeFileText(tree.Recorded()), QStringLiteral("-w\nUnexpected unknown exception.\n"),
                              30000);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipe, PipeChildSanitizer)
#include "tst_batchpipe.moc"
