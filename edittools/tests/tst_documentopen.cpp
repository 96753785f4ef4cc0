// Opening files through the document input/output tool's open callback: the
// reader's answers as a table (text, box, proceed flag, what is released),
// requests of three files (one missing, or no regular file), an unknown
// suffix and a call from a pool thread.
#include "DocumentFixture.h"
#include "OpenTestSupport.h"
#include "VNCMSManager.h"
#include "VNDocumentIO.h"
#include "VNImageFileManager.h"

#include <QtCore/QThread>
#include <QtCore/QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace DocumentOpenTest
{
using namespace OpenTest;

const QString kOpenRest = QStringLiteral(" cannot be opened.");

// The image file manager with the chosen plug-in, a recording document
// manager, the document factory and a folder of (empty) files.
struct OpenFixture
{
    OpenFixture()
        : plugin(&readers)
    {
        VNImageFileManager::InitInstance();
        VNImageFileManager::GetInstance()->Register(&plugin);
        tool.Initialize();
    }
    ~OpenFixture()
    {
        VNImageFileManager::GetInstance()->Unregister(&plugin);
        VNImageFileManager::ReleaseInstance();
    }
    OpenFixture(const OpenFixture&) = delete;
    OpenFixture& operator=(const OpenFixture&) = delete;

    QString File(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }
    int Documents() const { return KLDocumentFactory::Instance()->CreatedDocuments().size(); }

    DocumentFixture documents;
    ReaderLog readers;
    ChosenImageFilePlugin plugin;
    RecordingDocumentManager manager;
    QTemporaryDir folder;
    VNDocumentIO tool;
};
} // namespace DocumentOpenTest

using namespace DocumentOpenTest;

class tst_DocumentOpen : public QObject
{
    Q_OBJECT
private slots:
    void readerAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("document");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("proceed");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("failure");

        const QString file = QStringLiteral("Warning|File \"%1\"");
        QTest::newRow("opened") << 0 << true << QSize(8, 6) << true << true << QString() << true << 1 << QString();
        QTest::newRow("refused by the manager")
            << 0 << true << QSize(8, 6) << false << false << QString() << true << 0 << QString();
        QTest::newRow("no document") << 0 << false << QSize() << true << false << QString() << true << 0 << QString();
        QTest::newRow("width 0") << 0 << true << QSize(0, 6) << true << false
                                 << file + kOpenRest +
                                        "\nUnexpected error.\nThis may be caused by insufficient  memory.\nClose "
                                        "some files in this case."
                                 << false << 0 << QString();
        QTest::newRow("2") << 2 << true << QSize(8, 6) << true << false << file + kOpenRest + " File is not found."
                           << true << 0 << QString();
        QTest::newRow("4") << 4 << false << QSize() << true << false
                           << file + kOpenRest + " File is not accessible." << true << 0 << QString();
        QTest::newRow("8") << 8 << false << QSize() << true << false
                           << QStringLiteral("Warning|Cannot open the image. Maximum dimentions exceeded.") << true << 0
                           << QString();
        QTest::newRow("16") << 16 << true << QSize(8, 6) << true << false << file + kOpenRest + " Image is broken."
                            << true << 0 << QString();
        QTest::newRow("32") << 32 << false << QSize() << true << false
                            << file + kOpenRest + " Image data is not supported." << true << 0 << QString();
        QTest::newRow("64") << 64 << false << QSize() << true << false
                            << file + " Not enough memory. Please close some files." << false << 0 << QString();
        QTest::newRow("256") << 256 << false << QSize() << true << false
                             << file + kOpenRest + " Unexpected read error." << true << 0 << QString();
        QTest::newRow("256 with the reader's reason")
            << 256 << false << QSize() << true << false
            << file + kOpenRest + " Unexpected read error.\nAnother program kept changing the file while it was read."
            << true << 0 << QStringLiteral("Another program kept changing the file while it was read.");
        QTest::newRow("7") << 7 << true << QSize(8, 6) << true << false << QString() << true << 0 << QString();
    }

    void readerAnswers()
    {
        QFETCH(int, status);
        QFETCH(bool, document);
        QFETCH(QSize, size);
        QFETCH(bool, accept);
        QFETCH(bool, result);
        QFETCH(QString, box);
        QFETCH(bool, proceed);
        QFETCH(int, kept);
        QFETCH(QString, failure);
        OpenFixture fixture;
        const QString path = fixture.File(QStringLiteral("picture.png"));
        fixture.readers.answers.insert(QStringLiteral("picture.png"), {status, document, size, failure});
        fixture.manager.accept = accept;
        BoxAnswerer answerer;
        bool goOn = true;
        QCOMPARE(VNDocumentIO::OpenCallback(path, &goOn, &fixture.tool), result);
        QCOMPARE(goOn, proceed);
        if (box.contains(QLatin1String("%1")))
            box = box.arg(path);
        QCOMPARE(answerer.boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(fixture.Documents(), kept);
        QCOMPARE(fixture.readers.made, 1);
        QCOMPARE(fixture.readers.alive, 0);
        QCOMPARE(fixture.readers.profiles, VNCMSManager::GetInstance() ? 1 : 0);
        if (document && status == 0 && size.width() > 0)
        {
            const QString added = QStringLiteral("picture.png|%1|chosen").arg(QDir::toNativeSeparators(path));
            QCOMPARE(fixture.manager.added, QStringList{added});
        }
        else
        {
            QVERIFY(fixture.manager.added.isEmpty());
        }
    }

    // The second of three files is missing: its message, the others opened.
    void missingFileInTheMiddle()
    {
        OpenFixture fixture;
        const QString first = fixture.File(QStringLiteral("one.png"));
        const QString missing = fixture.folder.filePath(QStringLiteral("two.png"));
        const QString third = fixture.File(QStringLiteral("three.jpg"));
        BoxAnswerer answerer;
        VNImageFileManager::GetInstance()->Open(QStringList{first, missing, third});
        QCOMPARE(answerer.boxes, QStringList{QStringLiteral("Open file|Cannot open file \"%1\". File does not exist.")
                                                 .arg(missing)});
        QCOMPARE(fixture.readers.reads, (QStringList{"one.png", "three.jpg"}));
        QCOMPARE(fixture.manager.added.size(), 2);
        QCOMPARE(fixture.Documents(), 2);
    }

    // The second of three names is a pipe with no program writing to it, or
    // a folder: its message comes at once and no reader is asked for it, the
    // others open; a link to a file opens as the file.
    void notRegularInTheMiddle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("pipe") << "pipe" << true;
        QTest::newRow("folder") << "folder" << true;
        QTest::newRow("link to a file") << "link" << false;
    }
    void notRegularInTheMiddle()
    {
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        OpenFixture fixture;
        const QString first = fixture.File(QStringLiteral("one.png"));
        const QString middle = fixture.folder.filePath(QStringLiteral("two.png"));
        if (kind == QLatin1String("pipe"))
            QVERIFY(::mkfifo(QFile::encodeName(middle).constData(), 0600) == 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(middle));
        else
            QVERIFY(QFile::link(fixture.File(QStringLiteral("target.png")), middle));
        const QString third = fixture.File(QStringLiteral("three.jpg"));
        BoxAnswerer answerer;
        VNImageFileManager::GetInstance()->Open(QStringList{first, middle, third});
        if (refused)
        {
            QCOMPARE(answerer.boxes,
                     QStringList{QStringLiteral("Open file|Cannot open file \"%1\". File is not a regular file.")
                                     .arg(middle)});
            QCOMPARE(fixture.readers.reads, (QStringList{"one.png", "three.jpg"}));
        }
        else
        {
            QVERIFY(answerer.boxes.isEmpty());
            QCOMPARE(fixture.readers.reads, (QStringList{"one.png", "two.png", "three.jpg"}));
        }
        QCOMPARE(fixture.Documents(), refused ? 2 : 3);
    }

    // Out of memory on the first of three files: one critical box, no more files.
    void outOfMemoryStopsTheRequest()
    {
        OpenFixture fixture;
        const QStringList paths{fixture.File(QStringLiteral("a.png")), fixture.File(QStringLiteral("b.png")),
                                fixture.File(QStringLiteral("c.png"))};
        fixture.readers.answers.insert(QStringLiteral("a.png"), {64, false, QSize()});
        BoxAnswerer answerer;
        VNImageFileManager::GetInstance()->Open(paths);
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(fixture.readers.reads, QStringList{"a.png"});
        QVERIFY(fixture.manager.added.isEmpty());
    }

    // A suffix that no reader handles, and none at all: no reader made.
    void unsupportedSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << QStringLiteral("picture.tif");
        QTest::newRow("no suffix") << QStringLiteral("picture");
    }

    void unsupportedSuffix()
    {
        QFETCH(QString, name);
        OpenFixture fixture;
        const QString path = fixture.File(name);
        BoxAnswerer answerer;
        bool goOn = true;
        QVERIFY(!VNDocumentIO::OpenCallback(path, &goOn, &fixture.tool));
        QVERIFY(goOn);
        QCOMPARE(answerer.boxes,
                 QStringList{QStringLiteral("Warning|File \"%1\" cannot be opened. Unsupported file format.").arg(path)});
        QCOMPARE(fixture.readers.made, 0);
        QCOMPARE(fixture.Documents(), 0);
    }

    // A tool deleted after registering takes its callbacks with it: a later
    // open or save finds no callback instead of the deleted tool.
    void deletedToolLeavesNoCallback()
    {
        OpenFixture fixture;
        const QString path = fixture.File(QStringLiteral("picture.png"));
        auto later = std::make_unique<VNDocumentIO>();
        later->Initialize();
        later.reset();
        VNImageFileManager* files = VNImageFileManager::GetInstance();
        BoxAnswerer answerer;
        bool goOn = true;
        QVERIFY(!files->Open(path, &goOn));
        QVERIFY(!goOn);
        QVERIFY(!files->Save(nullptr));
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(fixture.readers.made, 0);
        QCOMPARE(fixture.Documents(), 0);
    }

    // A call from another thread is refused without a box; the flag stays.
    // The call gets a thread of its own: waiting on a pool task may run it
    // on the waiting GUI thread instead.
    void poolThreadCallOnlyLogs()
    {
        OpenFixture fixture;
        const QString path = fixture.File(QStringLiteral("picture.png"));
        BoxAnswerer answerer;
        bool goOn = false;
        bool opened = true;
        VNDocumentIO* tool = &fixture.tool;
        std::unique_ptr<QThread> caller(
            QThread::create([&]() { opened = VNDocumentIO::OpenCallback(path, &goOn, tool); }));
        caller->start();
        QVERIFY(caller->wait(30000));
        QVERIFY(!opened);
        QVERIFY(!goOn);
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(fixture.readers.made, 0);
        // A null flag on the GUI thread is replaced by a local one.
        QVERIFY(VNDocumentIO::OpenCallback(path, nullptr, tool));
    }
};

VARNEX_TEST_MAIN(tst_DocumentOpen)
#include "tst_documentopen.moc"
