// Batches whose names and paths a client makes as long as it likes: names and
// paths that the file system would not take are refused when the batch is
// read, and a batch within the bounds costs the server memory in proportion
// to its frame and log lines cut short.

#include "BatchPipeTestSupport.h"
#include "KLBatchMessage.h"
#include "KLBatchServerLog.h"

#include <climits>

using namespace BatchPipeTest;

class TestBatchPipeNames : public QObject
{
    Q_OBJECT
private slots:
    void overlongNamesAreRefused_data();
    void overlongNamesAreRefused();
    void deepBatchStaysSmall();
    void foldersOfOneNameAreReadInTime();
};

namespace
{
using BatchServerTest::FileNode;
using BatchServerTest::FolderNode;
using Node = KLBatchInputModel::Node;

// The data of a run of the batch on the session id.
QByteArray NamesRunData(const QString& id, const KLBatchDocument& document)
{
    return PipeData(id, document.Serialize(), qint32(2), qint32(2), qint32(2), qint32(0), qint32(2));
}

// The log messages of a run on the client up to its end, which comes last
// ("finished" or "cancelled"); with firstOnly, only the first log message.
QStringList NamesRun(KLPipeSession* client, const QByteArray& data, bool firstOnly)
{
    QSignalSpy replies(client, &KLPipeSession::IncomingMessage);
    client->Send(QStringLiteral("5"), data);
    QStringList logs;
    for (int seen = 0;;)
    {
        while (seen < replies.size())
        {
            const QList<QVariant> reply = replies.at(seen++);
            const KLBatchMessage::Message message = KLBatchMessage::FromName(reply.at(0).toString());
            if (message == KLBatchMessage::SessionLog)
            {
                QString text;
                PipeReplyId(reply, &text);
                logs << text;
                if (firstOnly)
                    return logs;
            }
            else if (message == KLBatchMessage::SessionFinished)
                return logs << QStringLiteral("finished");
            else if (message == KLBatchMessage::SessionCancelled)
                return logs << QStringLiteral("cancelled");
        }
        if (!replies.wait(60000))
            return logs;
    }
}

// A chain of nested folders, each named by 250 characters, the last holding
// the children; returns the first.
Node* NamesChain(int depth, const QList<Node*>& children)
{
    Node* node = nullptr;
    for (int level = depth; level > 0; --level)
    {
        const QString name = QString(250, QChar(QLatin1Char('a' + level % 26)));
        node = FolderNode(QStringLiteral("/in/") + name, node ? QList<Node*>{node} : children);
    }
    return node;
}

QList<Node*> NamesFolders(const QString& path, int count)
{
    QList<Node*> folders;
    for (int i = 0; i < count; ++i)
        folders << FolderNode(path, {});
    return folders;
}
} // namespace

void TestBatchPipeNames::overlongNamesAreRefused_data()
{
    QTest::addColumn<int>("shape");
    // What the refusal names; empty when the batch runs.
    QTest::addColumn<QString>("refused");
    QTest::newRow("a name of 1,000,000 characters and 1,000 folders in it") << 0 << QStringLiteral("the input \"/in/");
    QTest::newRow("a name of 256 bytes") << 1 << QStringLiteral("the input \"/in/");
    QTest::newRow("a name of 128 two-byte characters") << 2 << QStringLiteral("the input \"/in/");
    QTest::newRow("a path of 4,270 bytes") << 3 << QStringLiteral("the input \"/in/");
    QTest::newRow("an output folder of 17 folders of 250 characters")
        << 4 << QStringLiteral("the output folder of the input \"/in/");
    QTest::newRow("an output folder name of 256 bytes") << 5 << QStringLiteral("the output folder \"");
    QTest::newRow("a name of 255 bytes") << 6 << QString();
    QTest::newRow("an output folder of 14 folders of 250 characters") << 7 << QString();
}

// The client hears which name was too long before anything of the batch is
// made; names within the bounds run.
void TestBatchPipeNames::overlongNamesAreRefused()
{
    QFETCH(int, shape);
    QFETCH(QString, refused);
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    QString output = work.filePath(QStringLiteral("out"));
    if (shape == 5)
        output += QLatin1Char('/') + QString(256, QLatin1Char('o'));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), output);
    KLBatchInputModel* model = document.GetInputModel();
    switch (shape)
    {
    case 0:
        model->InsertBranch(FolderNode(QStringLiteral("/in/") + QString(1000000, QLatin1Char('n')),
                                       NamesFolders(QStringLiteral("x/.."), 1000)),
                            QModelIndex());
        break;
    case 1:
        model->InsertBranch(FileNode(QStringLiteral("/in/") + QString(252, QLatin1Char('n')) + QStringLiteral(".png")),
                            QModelIndex());
        break;
    case 2:
        model->InsertBranch(FolderNode(QStringLiteral("/in/") + QString(128, QChar(0xe9)), {}), QModelIndex());
        break;
    case 3:
    {
        QString path = QStringLiteral("/in");
        for (int i = 0; i < 17; ++i)
            path += QLatin1Char('/') + QString(250, QLatin1Char('p'));
        model->InsertBranch(FolderNode(path, {}), QModelIndex());
        break;
    }
    case 4:
        model->InsertBranch(NamesChain(17, {}), QModelIndex());
        break;
    case 5:
        model->InsertBranch(FolderNode(QStringLiteral("/in/f"), {}), QModelIndex());
        break;
    case 6:
        model->InsertBranch(FolderNode(QStringLiteral("/in/") + QString(255, QLatin1Char('n')), {}), QModelIndex());
        break;
    default:
        model->InsertBranch(NamesChain(14, {}), QModelIndex());
        break;
    }
    const QStringList logs = NamesRun(server.client, NamesRunData(QStringLiteral("s"), document), !refused.isEmpty());
    QVERIFY(!logs.isEmpty());
    if (refused.isEmpty())
    {
        QCOMPARE(logs.last(), QStringLiteral("finished"));
        QVERIFY(QFileInfo(output).isDir());
        return;
    }
    const QString shown = logs.first();
    QVERIFY2(shown.startsWith(QStringLiteral("The batch cannot be read: ") + refused)
                 && shown.endsWith(QStringLiteral(" is longer than the file system allows.")),
             qPrintable(shown.left(300)));
    QVERIFY(shown.size() < 400);
    QVERIFY(!QFileInfo::exists(output));
    // The session runs the next batch.
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
}

// A batch within the bounds whose folders lead out of the output folder from
// deep inside it: 14 folders of 250 characters, 13 folders ".." in one
// another and 10,000 folders ".." in the last of them, each a line of the
// log. The server's memory grows by a small multiple of the batch's frame,
// and the lines are cut short.
void TestBatchPipeNames::deepBatchStaysSmall()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(PipeStartMeasuredServer(server, tree));
    const qint64 pid = server.process.processId();
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), work.filePath(QStringLiteral("out")));
    const int outside = 10000;
    Node* up = FolderNode(QStringLiteral("x/.."), NamesFolders(QStringLiteral("x/.."), outside));
    for (int i = 0; i < 12; ++i)
        up = FolderNode(QStringLiteral("x/.."), {up});
    document.GetInputModel()->InsertBranch(NamesChain(14, {up}), QModelIndex());
    const QByteArray data = NamesRunData(QStringLiteral("s"), document);

    QVERIFY(PipeResetPeakResident(pid));
    const qint64 baseline = PipeResidentKb(pid);
    const QStringList logs = NamesRun(server.client, data, false);
    QVERIFY(!logs.isEmpty());
    QCOMPARE(logs.last(), QStringLiteral("finished"));
    const qint64 peak = PipeResidentKb(pid, QByteArrayLiteral("VmHWM:"));
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));

    const QString outsideLine = QStringLiteral("Output folder outside the output folder: ");
    int lines = 0;
    int longest = 0;
    qint64 bytes = 0;
    for (const QString& line : PipeLogLines())
    {
        if (!line.contains(outsideLine))
            continue;
        ++lines;
        longest = qMax(longest, int(line.size()));
        bytes += line.toUtf8().size() + 1;
    }
    qInfo("a frame of %d bytes: server resident %lld KiB before, peak %lld KiB; %d lines of %lld bytes, the "
          "longest %d characters",
          int(data.size()), baseline, peak, lines, bytes, longest);
    QCOMPARE(lines, outside);
    QVERIFY(longest <= KLBatchServerLog::MaxClientLineCharacters + 30);
    // Reading a frame of tiny folders takes some ten times its size with the
    // sanitizer's bookkeeping; a copy of the path for each folder took forty.
    QVERIFY2((peak - baseline) * 1024 <= 24 * qint64(data.size()), qPrintable(QString::number(peak - baseline)));
}

// 40,000 folders of one name in one folder: each goes after its equals by
// bisection, so the batch is read in time that grows with the folders, not
// with their square (which took minutes).
void TestBatchPipeNames::foldersOfOneNameAreReadInTime()
{
    BatchServerTest::Tree tree;
    PipeServer server;
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    QTemporaryDir work;
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), work.filePath(QStringLiteral("out")));
    document.GetOutputSettings()->SetFolderStructure(KLBatchOutputSettings::OneFolder);
    const int folders = 40000;
    document.GetInputModel()->InsertBranch(
        FolderNode(QStringLiteral("/in/top"), NamesFolders(QStringLiteral("/in/same"), folders)), QModelIndex());
    const QByteArray data = NamesRunData(QStringLiteral("s"), document);
    QElapsedTimer clock;
    clock.start();
    const QStringList logs = NamesRun(server.client, data, false);
    const qint64 elapsed = clock.elapsed();
    qInfo("%d folders of one name in a frame of %d bytes: run in %lld ms", folders, int(data.size()), elapsed);
    QVERIFY(!logs.isEmpty());
    QCOMPARE(logs.last(), QStringLiteral("finished"));
    QVERIFY(elapsed < 60000);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeNames, PipeChildSanitizer)
#include "tst_batchpipenames.moc"
