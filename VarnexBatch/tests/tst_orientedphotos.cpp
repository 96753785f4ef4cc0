// Photos that state an orientation (a JPEG in its EXIF block, a TIFF in its
// Orientation tag) through the image file plug-in that the build makes: a
// file task writes them upright, at the size measured on the upright
// picture (also when the JPEG is decoded at a reduced scale for it), and no
// output states an orientation other than 1; and a run of the server
// program over its pipe does the same.

#include "BatchPipeTestSupport.h"
#include "BatchTransformationFixture.h"
#include "KLBatchManager.h"
#include "../../imagefiles/tests/OrientedPhotos.h"
#include "VNImageFilesPlugin.h"
#include "VNJPEGCompressionSettings.h"

#include <Magick++.h>

#include <QtTest/QtTest>

namespace
{
// The file's first picture as ImageMagick decodes it, as stored (a JPEG at
// the reduced scale the coder takes for a valid least size); the outputs
// are read so too, TIFF files included.
QImage OrientedStored(const QString& path, const QSize& least = QSize())
{
    Magick::Image image;
    if (least.isValid())
        image.defineValue("jpeg", "size", std::to_string(least.width()) + "x" + std::to_string(least.height()));
    try
    {
        image.read(path.toStdString() + "[0]");
    }
    catch (const Magick::Exception& e)
    {
        qWarning("%s", e.what());
        return QImage();
    }
    QImage result(int(image.columns()), int(image.rows()), QImage::Format_ARGB32);
    image.write(0, 0, image.columns(), image.rows(), "BGRA", Magick::CharPixel, result.bits());
    return result;
}

int OrientedDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = qMax(largest, qMax(qAbs(qRed(p) - qRed(q)),
                                         qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    }
    return largest;
}

// The orientation a written file states: a JPEG's EXIF Orientation as
// ImageMagick reads it, a TIFF's own tag; empty (or "0" for a TIFF) when it
// states none.
QString OrientedOutputStates(const QString& path)
{
    if (path.endsWith(QLatin1String(".tif")))
        return QString::number(OrientedPhotos::TiffOrientation(path));
    Magick::Image image;
    image.ping(path.toStdString());
    return QString::fromStdString(image.attribute("EXIF:Orientation"));
}

bool OrientedInput(const QString& path, const QImage& picture, int orientation)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path.endsWith(QLatin1String(".tif")) ? OrientedPhotos::WriteTiff(path, picture, orientation)
                                                 : OrientedPhotos::WriteJpeg(path, picture, quint16(orientation));
}
} // namespace

class TestOrientedPhotos : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void writtenUpright_data();
    void writtenUpright();
    void reducedToTheUprightSize_data();
    void reducedToTheUprightSize();
    void serverRunWritesUpright();

private:
    VNImageFilesPlugin* m_imageFiles = nullptr;
    BatchServerTest::Registries* m_registries = nullptr;
};

void TestOrientedPhotos::initTestCase()
{
    m_imageFiles = new VNImageFilesPlugin;
    m_registries = new BatchServerTest::Registries(m_imageFiles);
}

void TestOrientedPhotos::cleanupTestCase()
{
    delete m_registries;
    delete m_imageFiles;
}

void TestOrientedPhotos::cleanup()
{
    KLBatchManager::ReleaseInstance();
    KLBatchManager::SetServerProgramForTesting(QString(), 0);
}

// Every orientation of a JPEG written as a PNG (the pixels exact) and in
// its own format (by ImageMagick's coder, or with a record by the writer's
// own encoder), and of a TIFF in its own format (exact): upright, and the
// output states no orientation but 1.
void TestOrientedPhotos::writtenUpright_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("orientation");
    VNJPEGCompressionSettings jpeg;
    jpeg.m_quality = 92;
    for (int orientation = 1; orientation <= 8; ++orientation)
    {
        QTest::addRow("jpeg %d as png", orientation) << "photo.jpg" << "PNG" << QByteArray() << orientation;
        QTest::addRow("jpeg %d as jpeg", orientation) << "photo.jpg" << QString() << QByteArray() << orientation;
        QTest::addRow("jpeg %d as jpeg with a record", orientation)
            << "photo.jpg" << "JPG" << jpeg.Serialize() << orientation;
        QTest::addRow("tiff %d as tiff", orientation) << "photo.tif" << QString() << QByteArray() << orientation;
    }
}

void TestOrientedPhotos::writtenUpright()
{
    QFETCH(QString, input);
    QFETCH(QString, format);
    QFETCH(QByteArray, record);
    QFETCH(int, orientation);
    QTemporaryDir dir;
    const QImage picture = OrientedPhotos::Picture(240, 150);
    const QString path = dir.filePath(QStringLiteral("in/") + input);
    QVERIFY(OrientedInput(path, picture, orientation));
    const bool tiff = input.endsWith(QLatin1String(".tif"));
    const QImage upright = OrientedPhotos::Shown(tiff ? picture : OrientedStored(path), orientation);

    KLBatchDocument document(nullptr);
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    if (!format.isEmpty())
        document.GetOutputSettings()->SetFormat(format, record);
    const SaveResult result = BatchServerTest::ProcessFileRun(&document, path, out);
    QCOMPARE(result.errorCode, 0);
    const QImage written = OrientedStored(result.output);
    QCOMPARE(written.size(), OrientedPhotos::ShownSize(picture.size(), orientation));
    if (format == QLatin1String("PNG") || tiff)
        QCOMPARE(OrientedDifference(written, upright), 0);
    else
        QVERIFY(OrientedPhotos::BlocksShown(written, picture.size(), orientation, 16));
    const QString states = OrientedOutputStates(result.output);
    QVERIFY2(states.isEmpty() || states == QLatin1String("0") || states == QLatin1String("1"), qPrintable(states));
}

// An output at a quarter of the upright width: the size follows from the
// upright picture, and the JPEG decoded at a quarter is that output, turned.
void TestOrientedPhotos::reducedToTheUprightSize_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("output");
    QTest::newRow("1") << 1 << 160 << QSize(160, 120);
    QTest::newRow("3") << 3 << 160 << QSize(160, 120);
    QTest::newRow("6") << 6 << 120 << QSize(120, 160);
    QTest::newRow("8") << 8 << 120 << QSize(120, 160);
}

void TestOrientedPhotos::reducedToTheUprightSize()
{
    QFETCH(int, orientation);
    QFETCH(int, width);
    QFETCH(QSize, output);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in/photo.jpg"));
    QVERIFY(OrientedInput(path, OrientedPhotos::Picture(640, 480), orientation));
    const QImage expected =
        OrientedPhotos::Shown(OrientedStored(path, OrientedPhotos::ShownSize(output, orientation)), orientation);
    QCOMPARE(expected.size(), output);

    KLBatchDocument document(nullptr);
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    KLBatchOutputSettings* settings = document.GetOutputSettings();
    BatchServerTest::PlainOutput(settings, out);
    settings->SetFormat(QStringLiteral("PNG"), QByteArray());
    settings->SetRestriction(KLBatchOutputSettings::RestrictionExactly);
    settings->SetSide(KLBatchOutputSettings::SideHorizontal);
    settings->SetUnit(KLBatchOutputSettings::UnitPixels);
    settings->SetSize(width);
    const SaveResult result = BatchServerTest::ProcessFileRun(&document, path, out);
    QCOMPARE(result.errorCode, 0);
    QCOMPARE(OrientedDifference(OrientedStored(result.output), expected), 0);
}

// Phone photos and a scan through the server program: every output upright,
// the previews' size of the reader upright too.
void TestOrientedPhotos::serverRunWritesUpright()
{
    BatchServerTest::Tree tree;
    QVERIFY(tree.Make(BatchServerTest::Tree::BuiltImageFiles));
    QTemporaryDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    const QImage picture = OrientedPhotos::Picture(160, 96);
    const QList<QPair<QString, int>> photos{
        {QStringLiteral("portrait.jpg"), 6}, {QStringLiteral("other.jpg"), 8}, {QStringLiteral("upside.jpg"), 3},
        {QStringLiteral("scan.tif"), 5}};
    for (const auto& photo : photos)
        QVERIFY(OrientedInput(in + QLatin1Char('/') + photo.first, picture, photo.second));

    KLBatchManager::SetServerProgramForTesting(tree.Program(), 100);
    KLBatchManager::InitInstance(work.filePath(QStringLiteral("manager")));
    KLBatchManager* manager = KLBatchManager::Instance();
    QVERIFY(manager);
    KLBatchManager::KLBatchSession* session = nullptr;
    QTRY_VERIFY((session = manager->CreateBatchSession()) != nullptr);

    using namespace BatchServerTest;
    KLBatchDocument document(nullptr);
    const QString out = work.filePath(QStringLiteral("out"));
    PlainOutput(document.GetOutputSettings(), out);
    for (const auto& photo : photos)
        document.GetInputModel()->InsertBranch(FileNode(in + QLatin1Char('/') + photo.first), QModelIndex());
    QSignalSpy errors(session, &KLBatchManager::KLBatchSession::ProcessError);
    QSignalSpy finished(session, &KLBatchManager::KLBatchSession::Finished);
    session->Process(document.Serialize());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 120000);
    QCOMPARE(errors.count(), 0);
    for (const auto& photo : photos)
    {
        const QString written = out + QLatin1Char('/') + photo.first;
        const QImage output = OrientedStored(written);
        QVERIFY2(OrientedPhotos::BlocksShown(output, picture.size(), photo.second, 16),
                 qPrintable(QStringLiteral("%1: %2 x %3").arg(photo.first).arg(output.width()).arg(output.height())));
        const QString states = OrientedOutputStates(written);
        QVERIFY2(states.isEmpty() || states == QLatin1String("0") || states == QLatin1String("1"),
                 qPrintable(photo.first + QStringLiteral(": ") + states));
    }
    delete session;
}

VARNEX_TEST_MAIN(TestOrientedPhotos)
#include "tst_orientedphotos.moc"
