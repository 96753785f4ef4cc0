// A file task's JPEG output is encoded in bands of rows on the pool. Its file
// is the one ImageMagick's coder writes of the same task's pixels with the
// same settings: the task is run once more with a lossless PNG output, and
// that output is encoded by ImageMagick in the test. Sizes where the bands
// could change a result: one row, one column, a band and a row, and heights
// that are not a multiple of a band or an MCU.

#include "BatchTransformationFixture.h"
#include "VNImageFilesPlugin.h"
#include "VNJPEGCompressionSettings.h"

#include <Magick++.h>

#include <QtTest/QtTest>

#include <random>

namespace
{
// Opaque noise with a gradient under it, hard to compress, as a PNG.
bool WriteNoise(const QString& path, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(23u);
    std::uniform_int_distribution<int> grain(-40, 40);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(qBound(0, x * 255 / size.width() + grain(random), 255),
                                      qBound(0, y * 255 / size.height() + grain(random), 255),
                                      qBound(0, 128 + grain(random), 255)));
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestJpegOutputBands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void jpegOutputAsImageMagickWrites_data();
    void jpegOutputAsImageMagickWrites();

private:
    VNImageFilesPlugin* m_imageFiles = nullptr;
    BatchServerTest::Registries* m_registries = nullptr;
};

void TestJpegOutputBands::initTestCase()
{
    m_imageFiles = new VNImageFilesPlugin;
    m_registries = new BatchServerTest::Registries(m_imageFiles);
}

void TestJpegOutputBands::cleanupTestCase()
{
    delete m_registries;
    delete m_imageFiles;
}

void TestJpegOutputBands::jpegOutputAsImageMagickWrites_data()
{
    QTest::addColumn<QSize>("input");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QSize>("output");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("progressive");

    const int horizontal = KLBatchOutputSettings::SideHorizontal;
    const int vertical = KLBatchOutputSettings::SideVertical;
    // Quality 90 keeps the colour at full resolution (MCUs of 8 rows), 75
    // halves it (MCUs of 16 rows).
    QTest::newRow("one row") << QSize(400, 3) << horizontal << 200 << QSize(200, 1) << 90 << false;
    QTest::newRow("one column, colour halved") << QSize(1, 400) << vertical << 300 << QSize(1, 300) << 75 << false;
    QTest::newRow("a band and a row") << QSize(300, 258) << horizontal << 150 << QSize(150, 129) << 90 << false;
    QTest::newRow("a band and a row, colour halved")
        << QSize(300, 258) << horizontal << 150 << QSize(150, 129) << 75 << false;
    QTest::newRow("several bands, progressive")
        << QSize(260, 700) << horizontal << 173 << QSize(173, 465) << 90 << true;
}

void TestJpegOutputBands::jpegOutputAsImageMagickWrites()
{
    QFETCH(QSize, input);
    QFETCH(int, side);
    QFETCH(int, pixels);
    QFETCH(QSize, output);
    QFETCH(int, quality);
    QFETCH(bool, progressive);

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("in/picture.png"));
    QVERIFY(WriteNoise(picture, input));
    const auto run = [&](const QString& format, const QByteArray& settings, const QString& folder) {
        KLBatchDocument document(nullptr);
        KLBatchOutputSettings* output = document.GetOutputSettings();
        BatchServerTest::PlainOutput(output, folder);
        output->SetFormat(format, settings);
        output->SetRestriction(KLBatchOutputSettings::RestrictionExactly);
        output->SetSide(KLBatchOutputSettings::Side(side));
        output->SetUnit(KLBatchOutputSettings::UnitPixels);
        output->SetSize(pixels);
        QDir().mkpath(folder);
        return BatchServerTest::ProcessFileRun(&document, picture, folder);
    };
    VNJPEGCompressionSettings jpeg;
    jpeg.m_quality = quality;
    jpeg.m_dctMethod = 0;
    jpeg.m_progressive = progressive;
    const SaveResult encoded = run(QStringLiteral("JPG"), jpeg.Serialize(), dir.filePath(QStringLiteral("out-jpeg")));
    const SaveResult lossless = run(QStringLiteral("PNG"), QByteArray(), dir.filePath(QStringLiteral("out-png")));
    QCOMPARE(encoded.errorCode, 0);
    QCOMPARE(lossless.errorCode, 0);

    const QImage pixelsOut = QImage(lossless.output).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(pixelsOut.size(), output);
    Magick::Image reference(size_t(output.width()), size_t(output.height()), "BGRA", Magick::CharPixel,
                            pixelsOut.constBits());
    reference.depth(8);
    reference.matte(false);
    reference.quality(size_t(quality));
    reference.defineValue("jpeg", "dct-method", "islow");
    if (progressive)
        reference.interlaceType(Magick::PlaneInterlace);
    // The output profile, when the task wrote one, goes into both files.
    const Magick::Blob profile = Magick::Image(encoded.output.toStdString()).iccColorProfile();
    if (profile.length() > 0)
        reference.iccColorProfile(profile);
    Magick::Blob blob;
    reference.write(&blob, "JPEG");
    QCOMPARE(FileBytes(encoded.output), QByteArray(static_cast<const char*>(blob.data()), int(blob.length())));
}

VARNEX_TEST_MAIN(TestJpegOutputBands)
#include "tst_jpegoutputbands.moc"
