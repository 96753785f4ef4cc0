// The server program over its pipe driven by the batch engine's manager and
// by a bare pipe client: runs of photos, their outputs and logs, a killed or
// crashed server, and a server whose editor goes away.

#include "BatchPipeTestSupport.h"
#include "BatchRefusedTexts.h"
#include "KLBatchManager.h"
#include "KLBatchMessage.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>

#include <algorithm>

#include <csignal>

#include <sys/stat.h>

using namespace BatchPipeTest;

class TestBatchPipe : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void managerRunsNestedFolders();
    void managerRunsPhotosThroughTheBuiltPlugIn();
    void managerHearsOfAnUnreadableBatch_data();
    void managerHearsOfAnUnreadableBatch();
    void managerKeepsNoServerOutput();
    void twoRunsLeaveOneLog();
    void runEndedMidwayLeavesWholeOutputs_data();
    void runEndedMidwayLeavesWholeOutputs();
    void killedServerLeavesItsLog();
    void crashLeavesOneDumpAndStartsTheEditor();
    void killedRunsFilesAreReclaimed();
    void startWritesLanguagesIntoTheLog_data();
    void startWritesLanguagesIntoTheLog();
    void pictureTooLargeToRead_data();
    void pictureTooLargeToRead();
    void damagedPictureIsNamedInTheLog_data();
    void damagedPictureIsNamedInTheLog();
    void nulInAnInputNameIsRefused();
    void pipeInAnInputFolderIsRefused_data();
    void pipeInAnInputFolderIsRefused();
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

// Without its log folder the server writes its lines onto its output, from
// which the manager that started it takes only the word that the server
// listens: the server's errors go nowhere, and its output is read as it
// comes rather than piling up in the editor.
void TestBatchPipe::managerKeepsNoServerOutput()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QTemporaryDir work;
    PipeLogFolderBlocked blocked;
    QVERIFY(blocked.made);
    KLBatchManager::SetServerProgramForTesting(tree.Program(), 100);
    KLBatchManager::InitInstance(work.filePath(QStringLiteral("manager")));
    KLBatchManager* manager = KLBatchManager::Instance();
    QVERIFY(manager);
    KLBatchManager::KLBatchSession* session = nullptr;
    QTRY_VERIFY((session = manager->CreateBatchSession()) != nullptr);
    QSignalSpy finished(session, &KLBatchManager::KLBatchSession::Finished);
    session->Process(KLBatchDocument(nullptr).Serialize());
    QTRY_COMPARE(finished.count(), 1);
    const qint64 server = PipeListener(pipeTestName);
    QVERIFY(server > 0);
    QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(server).arg(STDERR_FILENO)),
             QStringLiteral("/dev/null"));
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

void TestBatchPipe::managerHearsOfAnUnreadableBatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    KLBatchDocument document(nullptr);
    const QString batch = document.Serialize();
    QTest::newRow("cut short") << batch.chopped(40) << "its text is not well-formed XML at line ";
    QTest::newRow("entity of unclosed elements") << BatchRefusedTexts::UnclosedEntity(batch)
                                                 << "its text declares entities, which no batch does.";
    QTest::newRow("11,000 levels behind a quote in a comment") << BatchRefusedTexts::QuotedComment(batch, 11000)
        << "its elements nest deeper than 1024 levels.";
}

// A batch text that cannot be read reaches the client's session as an error
// with its reason and a cancelled run, never as a finished one, and the
// server goes on: the next session's run finishes.
void TestBatchPipe::managerHearsOfAnUnreadableBatch()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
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
    session->Process(text);
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 60000);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(2).toInt(), 2);
    QCOMPARE(errors.at(0).at(3).toInt(), int(KLBatchMessage::EmptyBatchDocument));
    QVERIFY(!logs.isEmpty());
    const QString line = logs.at(0).at(0).toString();
    QVERIFY2(line.startsWith(QStringLiteral("The batch cannot be read: ") + reason), qPrintable(line));
    delete session;

    KLBatchManager::KLBatchSession* next = KLBatchManager::Instance()->CreateBatchSession();
    QVERIFY(next);
    QSignalSpy nextFinished(next, &KLBatchManager::KLBatchSession::Finished);
    QSignalSpy nextCancelled(next, &KLBatchManager::KLBatchSession::Cancelled);
    next->Process(document.Serialize());
    QTRY_COMPARE_WITH_TIMEOUT(nextFinished.count() + nextCancelled.count(), 1, 60000);
    QCOMPARE(nextFinished.count(), 1);
    delete next;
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


// A run ended once its first file is written, by its client going or by one
// termination signal, leaves every output whole, and the server ends
// normally: after the client went, at its editor's close message. The signal
// is logged and ends the server as that message does: the socket and the
// swap file go.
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
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    PipeServer server;
    QVERIFY(PipeRunUntilFirstWritten(server, tree, work));
    const qint64 pid = server.process.processId();
    if (signalNumber)
    {
        QCOMPARE(PipeSwapFilesOf(pid).size(), 1);
        QCOMPARE(::kill(pid_t(pid), signalNumber), 0);
    }
    else
    {
        // The run stops with its client, and the server stays for its
        // editor, which then says goodbye on a connection of its own.
        delete server.client;
        server.client = nullptr;
        QVERIFY(QTest::qWaitFor([&server] { return server.TryConnect(); }, VARNEX_TRY_TIMEOUT_MS));
        QCOMPARE(server.process.processId(), pid);
        server.client->Send(QStringLiteral("21"), QByteArray());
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
    QTemporaryDir work;
    PipeServer server;
    QVERIFY(PipeRunUntilFirstWritten(server, tree, work));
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

// The rows of a test run with the fixture image files plug-in and with the
// built one.
void PipeImageFilesRows()
{
    QTest::addColumn<int>("imageFiles");
    QTest::newRow("fixture plug-in") << int(BatchServerTest::Tree::FixtureImageFiles);
    QTest::newRow("built plug-in") << int(BatchServerTest::Tree::BuiltImageFiles);
}
} // namespace

void TestBatchPipe::pictureTooLargeToRead_data()
{
    PipeImageFilesRows();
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
// the file's result. The whole file after it is processed as ever, with no
// warning.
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
    const QString whole = work.filePath(QStringLiteral("in/whole.jpg"));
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
        QVERIFY(BatchServerTest::WriteBytes(whole, buffer.data()));
    }
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(cut), QModelIndex());
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(whole), QModelIndex());

    PipeServer server;
    QVERIFY(server.Start(tree));
    QStringList written;
    QStringList errors;
    QStringList heard;
    PipeRunSkippingFailures(server, document, written, errors, &heard);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(written, (QStringList{QStringLiteral("cut.jpg"), QStringLiteral("whole.jpg")}));
    QVERIFY(errors.isEmpty());
    QCOMPARE(QImage(out + QStringLiteral("/whole.jpg")).size(), QSize(64, 48));
    const QStringList lines = PipeLogLines();
    // The line names the file and carries the reader's own words in brackets.
    const QStringList warned = lines.filter(QStringLiteral("\"%1\": Warning: the file is damaged").arg(cut));
    QVERIFY2(warned.size() == 1 && warned.first().endsWith(QLatin1String(").")) && !warned.first().endsWith(QLatin1String("().")),
             qPrintable(lines.join('\n')));
    QVERIFY2(lines.filter(QStringLiteral("Warning: the file is damaged")).size() == 1, qPrintable(lines.join('\n')));
    const QRegularExpression clientWarning(
        QStringLiteral("^10 \"%1\": Warning: the file is damaged; only the part that could be read is processed \\(.+\\)\\.$")
            .arg(QRegularExpression::escape(cut)));
    const int warning = heard.indexOf(clientWarning);
    QVERIFY2(warning >= 0 && heard.indexOf(QStringLiteral("9 ") + cut) > warning, qPrintable(heard.join('\n')));
}

// A name that holds a NUL character would reach the file system as the part
// before it, another file. No XML text holds that character, so the batch
// that names it is refused whole as a text that cannot be read: its run ends
// cancelled and nothing is processed, not even the file the name begins with.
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
    QTRY_VERIFY(server.TryConnect());
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("s")));
    server.client->Send(QStringLiteral("5"), PipeData(QStringLiteral("s"), document.Serialize(), qint32(0), qint32(2),
                                                      qint32(0), qint32(0), qint32(2)));
    const auto heard = [&replies](const char* message) {
        return std::any_of(replies.cbegin(), replies.cend(), [message](const QList<QVariant>& reply) {
            return reply.at(0).toString() == QLatin1String(message);
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(heard("14"), 120000);
    QVERIFY(!heard("6"));
    QVERIFY(!heard("9"));
    QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
}

void TestBatchPipe::pipeInAnInputFolderIsRefused_data()
{
    PipeImageFilesRows();
}

// A pipe named like an image in an input folder, with no program writing to
// it, is reported at once as a file that cannot be read, under the input
// policy, rather than holding a pool thread in its open; the photo beside it
// is processed and the run ends.
void TestBatchPipe::pipeInAnInputFolderIsRefused()
{
    QFETCH(int, imageFiles);
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make(BatchServerTest::Tree::ImageFiles(imageFiles)));
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    const QString out = work.filePath(QStringLiteral("out"));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    const QString in = work.filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(in));
    const QString good = in + QStringLiteral("/good_0.jpg");
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(qRgb(10, 200, 30));
    QVERIFY(photo.save(good, "JPG"));
    const QString pipe = in + QStringLiteral("/stuck.png");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    document.GetInputModel()->InsertBranch(
        BatchServerTest::FolderNode(in, {BatchServerTest::FileNode(pipe), BatchServerTest::FileNode(good)}),
        QModelIndex());

    PipeServer server;
    QVERIFY(server.Start(tree));
    QStringList written;
    QStringList errors;
    PipeRunSkippingFailures(server, document, written, errors);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(errors, QStringList{QStringLiteral("stuck.png action 1 code %1").arg(int(KLBatchMessage::ReadFileError))});
    QCOMPARE(written, QStringList{QStringLiteral("good_0.jpg")});
    const QStringList lines = PipeLogLines();
    QVERIFY2(PipeLogHas(lines, QStringLiteral("\"%1\": not a regular file; it is not read.").arg(pipe)),
             qPrintable(lines.join('\n')));
}

void TestBatchPipe::serverWithoutItsEditorEnds_data()
{
    QTest::addColumn<int>("stage");
    QTest::newRow("no editor connects") << int(PipeNoEditor);
    QTest::newRow("another process killed once connected") << int(PipeEditorConnected);
    QTest::newRow("another process killed with a session") << int(PipeEditorSession);
}

// A server whose editor never came ends by itself and gives back the lock of
// its socket and its swap file. Another process that connects, with a session
// or without, and is killed does not end it: the server goes on serving its
// editor (this process) until its close message, and then gives them back
// all the same.
void TestBatchPipe::serverWithoutItsEditorEnds()
{
    QFETCH(int, stage);
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make());
    QByteArray frames;
    if (stage == PipeEditorSession)
        frames += PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("s")));

    PipeServer server;
    // Without an editor the server waits a second for one; with others, far
    // longer than the test waits, so that only they or the editor could end it.
    QVERIFY(server.Start(tree, false, {QString::number(stage == PipeNoEditor ? 1000 : 600000)}));
    const qint64 pid = server.process.processId();
    const QString socket = KLPipeSession::SocketPath(server.name);
    PipeEditorProcess other;
    if (stage != PipeNoEditor)
    {
        QTRY_VERIFY(QFileInfo::exists(socket));
        QVERIFY(other.Start(socket, frames));
        if (stage == PipeEditorSession)
            QTRY_VERIFY(PipeLogHas(PipeLogLines(), QStringLiteral("Start session: s")));
        QVERIFY(other.Kill());
        QVERIFY(QTest::qWaitFor([&server] { return server.TryConnect(); }, VARNEX_TRY_TIMEOUT_MS));
        QCOMPARE(server.process.processId(), pid);
        server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("e")));
        QVERIFY(PipePing(server.client, QStringLiteral("e")) >= 0);
        server.client->Send(QStringLiteral("21"), QByteArray());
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
