// A run whose server is short of memory for a file says so: the file fails
// as a picture too large to make, with a message that names the want of
// memory, and the files that fit are written.

#include "BatchPipeTestSupport.h"

using namespace BatchPipeTest;

class TestBatchShortMemory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void fileWithoutRoomSaysSo();
};

void TestBatchShortMemory::init()
{
    QVERIFY(QDir(PipeLogFolder()).removeRecursively());
}

// ImageMagick's resources are bounded far below a picture of 1600 x 1200
// (its pixel cache "exhausted", as under a bound of address space), and a
// small picture fits.
void TestBatchShortMemory::fileWithoutRoomSaysSo()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make(BatchServerTest::Tree::BuiltImageFiles));
    QTemporaryDir work;
    const QString large = work.filePath(QStringLiteral("in/large.png"));
    const QString small = work.filePath(QStringLiteral("in/small.png"));
    QVERIFY(BatchServerTest::WritePicture(large, 1600, 1200, qRgba(200, 10, 10, 255)));
    QVERIFY(BatchServerTest::WritePicture(small, 8, 6, qRgba(10, 200, 10, 255)));
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), work.filePath(QStringLiteral("out")));
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(large), QModelIndex());
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(small), QModelIndex());

    PipeServer server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* resource : {"MAGICK_MEMORY_LIMIT", "MAGICK_MAP_LIMIT", "MAGICK_DISK_LIMIT"})
        environment.insert(QLatin1String(resource), QStringLiteral("1MiB"));
    server.process.setProcessEnvironment(environment);
    QVERIFY(server.Start(tree));
    QVERIFY(QTest::qWaitFor([&server] { return server.TryConnect(); }, VARNEX_TRY_TIMEOUT_MS));
    server.client->Send(QStringLiteral("0"), PipeData(QStringLiteral("m")));
    QSignalSpy replies(server.client, &KLPipeSession::IncomingMessage);
    // Every failure is skipped: no question holds the run.
    server.client->Send(QStringLiteral("5"), PipeData(QStringLiteral("m"), document.Serialize(), qint32(0), qint32(0),
                                                      qint32(0), qint32(0), qint32(0)));
    QTRY_VERIFY(PipeReplyCount(replies, "6") > 0);

    QStringList logs;
    QList<QPair<QString, qint32>> errors;
    QStringList written;
    for (const QList<QVariant>& reply : qAsConst(replies))
    {
        QDataStream stream(reply.at(1).toByteArray());
        QString id;
        QString first;
        QString second;
        qint32 action = 0;
        qint32 code = 0;
        stream >> id >> first;
        const QString name = reply.at(0).toString();
        if (name == QLatin1String("10"))
            logs << first;
        else if (name == QLatin1String("9"))
            written << first;
        else if (name == QLatin1String("15"))
        {
            stream >> second >> action >> code;
            errors.append(qMakePair(first, code));
        }
    }
    QCOMPARE(errors, (QList<QPair<QString, qint32>>{qMakePair(large, qint32(KLBatchMessage::ImageTooLarge))}));
    QVERIFY2(logs.contains(QStringLiteral("\"%1\": The batch server has not enough memory to process this file.")
                               .arg(large)),
             qPrintable(logs.join(QLatin1Char('\n'))));
    QCOMPARE(written, QStringList(small));
    QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("out/small.png"))));
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchShortMemory, PipeChildSanitizer)
#include "tst_batchshortmemory.moc"
