// The output colour profile of a batch: a file task reads its picture into
// the profile through the image file plug-in and writes it with it; the
// pixels are those of Little CMS's own transform.

#include "BatchTransformationFixture.h"
#include "VNImageFilesPlugin.h"

#include <Magick++.h>
#include <lcms2.h>

#include <QtTest/QtTest>

namespace
{
QByteArray OutputProfileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// A wide-gamut profile of Adobe RGB's primaries with a plain 2.2 curve.
cmsHPROFILE OutputProfileWide()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return profile;
}

// Colours spread over the cube, opaque.
QImage OutputProfilePattern()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 17) % 256, (y * 17) % 256, ((x + y) * 37) % 256));
    }
    return image;
}
} // namespace

class TestOutputProfile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pixelsFollowLittleCMS();

private:
    VNImageFilesPlugin* m_imageFiles = nullptr;
    BatchServerTest::Registries* m_registries = nullptr;
};

void TestOutputProfile::initTestCase()
{
    m_imageFiles = new VNImageFilesPlugin;
    m_registries = new BatchServerTest::Registries(m_imageFiles);
}

void TestOutputProfile::cleanupTestCase()
{
    delete m_registries;
    delete m_imageFiles;
}

void TestOutputProfile::pixelsFollowLittleCMS()
{
    QTemporaryDir dir;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE wide = OutputProfileWide();
    const QByteArray srgbBytes = OutputProfileBytes(srgb);
    const QByteArray wideBytes = OutputProfileBytes(wide);

    // The input: the pattern with an sRGB profile of its own, as Magick++
    // writes it.
    const QImage pattern = OutputProfilePattern();
    const QString input = dir.filePath(QStringLiteral("in/pattern.png"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("in"))));
    {
        Magick::Image magick(Magick::Geometry(size_t(pattern.width()), size_t(pattern.height())),
                             Magick::Color(0, 0, 0));
        magick.read(size_t(pattern.width()), size_t(pattern.height()), "BGRA", Magick::CharPixel, pattern.constBits());
        magick.iccColorProfile(Magick::Blob(srgbBytes.constData(), size_t(srgbBytes.size())));
        magick.write(input.toStdString());
    }

    KLBatchDocument document(nullptr);
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    document.GetOutputSettings()->SetICCProfile(wideBytes);
    const SaveResult result = BatchServerTest::ProcessFileRun(&document, input, out);
    QCOMPARE(result.errorCode, 0);

    const QImage output = QImage(result.output).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(output.size(), pattern.size());
    // The written file carries the output profile.
    QVERIFY(Magick::Image(result.output.toStdString()).iccColorProfile().length() > 0);

    // The reference is Little CMS's transform in double precision: its
    // optimised 8 and 16 bit paths stray by up to 4 near black on a plain
    // gamma curve.
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_DBL, wide, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
    QVERIFY(transform);
    QImage expected(pattern.size(), QImage::Format_ARGB32);
    for (int y = 0; y < pattern.height(); ++y)
    {
        for (int x = 0; x < pattern.width(); ++x)
        {
            const QRgb p = pattern.pixel(x, y);
            const double in[3] = {qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0};
            double converted[3] = {0.0, 0.0, 0.0};
            cmsDoTransform(transform, in, converted, 1);
            const auto byte = [](double value) { return qBound(0, int(value * 255.0 + 0.5), 255); };
            expected.setPixel(x, y, qRgb(byte(converted[0]), byte(converted[1]), byte(converted[2])));
        }
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(wide);

    int largest = 0;
    int moved = 0;
    for (int y = 0; y < pattern.height(); ++y)
    {
        for (int x = 0; x < pattern.width(); ++x)
        {
            const QRgb a = output.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            const QRgb p = pattern.pixel(x, y);
            largest = qMax(largest, qMax(qAbs(qRed(a) - qRed(e)),
                                         qMax(qAbs(qGreen(a) - qGreen(e)), qAbs(qBlue(a) - qBlue(e)))));
            moved = qMax(moved, qMax(qAbs(qRed(p) - qRed(e)), qMax(qAbs(qGreen(p) - qGreen(e)), qAbs(qBlue(p) - qBlue(e)))));
        }
    }
    // The profiles differ enough for the check to mean something.
    QVERIFY2(moved > 20, qPrintable(QString::number(moved)));
    QVERIFY2(largest <= 2, qPrintable(QStringLiteral("largest difference %1").arg(largest)));
}

VARNEX_TEST_MAIN(TestOutputProfile)
#include "tst_outputprofile.moc"
