// Opening through the real image file plug-in: good PNG and JPEG files, an
// upper-case suffix among them, open into one document each without a
// message (TIFF opening is checked end to end, where Magick++ writes one); missing, suffixless, unknown, empty, cut and mislabelled
// files and a folder named like a picture give one message each and leave no
// document behind.
#include "DocumentFixture.h"
#include "OpenTestSupport.h"
#include "SaveTestSupport.h"
#include "VNDocumentIO.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace DocumentOpenFilesTest
{
// The bytes of a small picture in the format.
QByteArray OpenFilesPicture(const char* format)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 8, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

bool OpenFilesWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace DocumentOpenFilesTest

using namespace DocumentOpenFilesTest;

class tst_DocumentOpenFiles : public QObject
{
    Q_OBJECT
    SaveTest::ManagerInstance* m_manager = nullptr;
    SaveTest::RealImageFiles* m_files = nullptr;

private slots:
    void initTestCase()
    {
        m_manager = new SaveTest::ManagerInstance;
        m_files = new SaveTest::RealImageFiles;
        QVERIFY(VNImageFileManager::GetInstance()->GetPluginForRead(QStringLiteral("png")));
        // The files carry no colour profile: no question is asked.
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
    }
    void cleanupTestCase()
    {
        delete m_files;
        delete m_manager;
    }

    void open_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        const QByteArray png = OpenFilesPicture("PNG");
        const QByteArray jpeg = OpenFilesPicture("JPEG");
        QTest::newRow("png") << "a.png" << png << true;
        QTest::newRow("jpeg") << "a.jpg" << jpeg << true;
        QTest::newRow("upper-case suffix") << "A.PNG" << png << true;
        QTest::newRow("suffixless") << "picture" << png << false;
        QTest::newRow("unknown suffix") << "a.xyz" << png << false;
        QTest::newRow("empty png") << "empty.png" << QByteArray() << false;
        QTest::newRow("png cut in its header") << "cut.png" << png.left(20) << false;
        QTest::newRow("png with a broken signature") << "flipped.png" << QByteArray(png).replace(1, 1, "Q") << false;
        QTest::newRow("jpeg cut in its header") << "cut.jpg" << jpeg.left(10) << false;
        QTest::newRow("empty varnx") << "empty.varnx" << QByteArray() << false;
        QTest::newRow("png named varnx") << "png.varnx" << png << false;
        QTest::newRow("cut varnx") << "cut.varnx" << QByteArray("VARNX\0\0\0", 8) << false;
    }

    void open()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        DocumentFixture documents;
        OpenTest::RecordingDocumentManager manager;
        OpenTest::BoxAnswerer answerer;
        VNDocumentIO tool;
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QVERIFY(OpenFilesWrite(path, bytes));
        const int before = KLDocumentFactory::Instance()->CreatedDocuments().size();
        bool goOn = true;
        const bool opened = VNDocumentIO::OpenCallback(path, &goOn, &tool);
        QCOMPARE(opened, opens);
        QCOMPARE(manager.added.size(), opens ? 1 : 0);
        QCOMPARE(answerer.boxes.size(), opens ? 0 : 1);
        if (!opens)
            QCOMPARE(KLDocumentFactory::Instance()->CreatedDocuments().size(), before);
    }

    // A folder named like a picture and a missing file: one message each,
    // and the next file of the request still opens.
    void notFilesThenAPicture()
    {
        DocumentFixture documents;
        OpenTest::RecordingDocumentManager manager;
        OpenTest::BoxAnswerer answerer;
        VNDocumentIO tool;
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("x.png")));
        const QString good = folder.filePath(QStringLiteral("good.png"));
        QVERIFY(OpenFilesWrite(good, OpenFilesPicture("PNG")));
        for (const QString& path : {folder.filePath(QStringLiteral("x.png")), folder.filePath(QStringLiteral("gone.png")), good})
        {
            bool goOn = true;
            VNDocumentIO::OpenCallback(path, &goOn, &tool);
            QVERIFY(goOn);
        }
        QCOMPARE(answerer.boxes.size(), 2);
        QCOMPARE(manager.added.size(), 1);
        QVERIFY(manager.added.first().startsWith(QStringLiteral("good.png|")));
    }
};

VARNEX_TEST_MAIN(tst_DocumentOpenFiles)
#include "tst_documentopenfiles.moc"
