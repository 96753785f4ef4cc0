// The colours of a batch's outputs, the real image file plug-in reading and
// writing. Without an output profile every output shows the colours its input
// file shows: a file's RGB profile travels into an output that holds it, a
// CMYK file comes out in sRGB, and an output that holds no profile is written
// in sRGB. With an output profile the outputs are in it. Grey files whose
// profile is an RGB one come out as their plain greys, told as a lost profile,
// in every format alike; a grey profile still applies. Every output is read
// back and taken into sRGB with Little CMS here, as a colour-managed viewer
// shows it, beside the input taken into sRGB the same way.

#include "BatchTransformationFixture.h"
#include "ColourBlocksSupport.h"
#include "VNImageFilesPlugin.h"
#include "VNTIFFCompressionSettings.h"

#include <Magick++.h>
#include <lcms2.h>

#include <QtCore/QtEndian>
#include <QtTest/QtTest>

#include <cmath>
#include <vector>

namespace
{
using ColourBlocksTest::Side;

QByteArray ColoursGrey()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    return ProfileFileTest::DescribedProfileBytes(profile, "Test grey");
}

// A press whose inks darken more than their complements would: each ink's
// share of light is (1 - ink) squared, then black takes its share off.
int ColoursSampleCMYK(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::pow(1.0 - in[i] / 65535.0, 2.0) * (1.0 - k);
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

// A CMYK profile of one table from the inks to Lab.
QByteArray ColoursCMYK()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, ColoursSampleCMYK, toLab, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return ProfileFileTest::DescribedProfileBytes(profile, "Test CMYK");
}

// A PNG chunk of the type and data, its length and CRC in front and behind.
QByteArray ColoursPngChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray body = type + data;
    quint32 crc = 0xffffffffu;
    for (char byte : body)
    {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    QByteArray tail(4, '\0');
    qToBigEndian(~crc, tail.data());
    return chunk + body + tail;
}

// A grey 8-bit PSD of the samples, the profile in its image resources
// (ImageMagick's coder writes grey files that its own reader finds short).
QByteArray ColoursGreyPsd(const std::vector<unsigned char>& samples, const QByteArray& icc)
{
    const auto u16 = [](int value) {
        QByteArray bytes(2, '\0');
        qToBigEndian(quint16(value), bytes.data());
        return bytes;
    };
    const auto u32 = [](int value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(quint32(value), bytes.data());
        return bytes;
    };
    QByteArray resources;
    if (!icc.isEmpty())
        resources = "8BIM" + u16(1039) + QByteArray(2, '\0') + u32(icc.size()) + icc +
                    QByteArray(icc.size() % 2, '\0');
    return "8BPS" + u16(1) + QByteArray(6, '\0') + u16(1) + u32(Side) + u32(Side) + u16(8) + u16(1) +
           u32(0) + u32(resources.size()) + resources + u32(0) + u16(0) +
           QByteArray(reinterpret_cast<const char*>(samples.data()), int(samples.size()));
}

// Writes the samples ("RGB", "CMYK" or "I" for grey) with the profile.
bool ColoursWriteInput(const QString& path, const std::string& map, const QByteArray& icc)
{
    const std::vector<unsigned char> samples = ColourBlocksTest::Samples(int(map.size()));
    if (path.endsWith(QLatin1String(".psd")))
    {
        QFile file(path);
        return map == "I" && file.open(QIODevice::WriteOnly) && file.write(ColoursGreyPsd(samples, icc)) > 0;
    }
    Magick::Image image;
    image.read(size_t(Side), size_t(Side), map, Magick::CharPixel, samples.data());
    if (map == "I")
        image.type(Magick::GrayscaleType);
    image.quality(95);
    // Without gamma, chromaticity or sRGB chunks beside the profile.
    image.defineValue("png", "exclude-chunk", "all");
    const bool png = path.endsWith(QLatin1String(".png"));
    if (!icc.isEmpty() && !png)
        image.iccColorProfile(Magick::Blob(icc.constData(), size_t(icc.size())));
    image.write(path.toStdString());
    if (png && !icc.isEmpty())
    {
        // libpng writes no profile of another colour space than the
        // picture's: the chunk goes in after the header by hand.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        const QByteArray bytes = file.readAll();
        constexpr int headerEnd = 8 + 12 + 13;
        const QByteArray iccp = QByteArray("Embedded", 9) + '\0' + qCompress(icc).mid(4);
        file.seek(0);
        file.write(bytes.left(headerEnd) + ColoursPngChunk("iCCP", iccp) + bytes.mid(headerEnd));
    }
    return QFileInfo::exists(path);
}

// A file's pixels as a colour-managed viewer shows them: its samples taken
// from its profile (sRGB without one) into sRGB, as doubles 0 to 255, three a
// pixel; also its profile's bytes and the map of its samples.
struct ColoursSeen
{
    std::vector<double> rgb;
    QByteArray icc;
    bool cmyk = false;
};

ColoursSeen ColoursView(const QString& path)
{
    ColoursSeen seen;
    Magick::Image image(path.toStdString());
    const Magick::Blob icc = image.iccColorProfile();
    seen.icc = QByteArray(static_cast<const char*>(icc.data()), int(icc.length()));
    seen.cmyk = image.colorSpace() == Magick::CMYKColorspace;
    const bool grey = ColourBlocksTest::Description(seen.icc) == QLatin1String("Test grey");
    const std::string map = seen.cmyk ? "CMYK" : grey ? "I" : "RGB";
    const size_t count = image.columns() * image.rows();
    std::vector<cmsUInt16Number> samples(count * map.size());
    image.write(0, 0, image.columns(), image.rows(), map, Magick::ShortPixel, samples.data());
    const cmsUInt32Number format = seen.cmyk ? TYPE_CMYK_16 : grey ? TYPE_GRAY_16 : TYPE_RGB_16;
    seen.rgb = ColourBlocksTest::SeenInSRGB(samples, format, seen.icc);
    return seen;
}

QByteArray ColoursEmbeddingTiff()
{
    VNTIFFCompressionSettings settings;
    settings.m_embedICCProfile = true;
    return settings.Serialize();
}
} // namespace

class TestOutputColours : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void outputsShowTheInputsColours_data();
    void outputsShowTheInputsColours();
    void greyFilesWithRGBProfiles_data();
    void greyFilesWithRGBProfiles();

private:
    VNImageFilesPlugin* m_imageFiles = nullptr;
    BatchServerTest::Registries* m_registries = nullptr;
};

void TestOutputColours::initTestCase()
{
    m_imageFiles = new VNImageFilesPlugin;
    m_registries = new BatchServerTest::Registries(m_imageFiles);
}

void TestOutputColours::cleanupTestCase()
{
    delete m_registries;
    delete m_imageFiles;
}

void TestOutputColours::outputsShowTheInputsColours_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("formatSettings");
    QTest::addColumn<bool>("outputProfileSet");
    // The description of the profile the output carries; empty for none.
    QTest::addColumn<QString>("carried");
    const QString adobe = QStringLiteral("Test Adobe RGB");
    const QString builtIn = QStringLiteral("sRGB built-in");
    const QString chosen = QStringLiteral("Test sRGB");
    struct Output
    {
        const char* name;
        const char* format;
        QByteArray settings;
        bool holds;
    };
    const QList<Output> outputs = {{"PNG", "png", QByteArray(), true},
                                   {"JPEG", "jpg", QByteArray(), true},
                                   {"TIFF embedding its profile", "tif", ColoursEmbeddingTiff(), true},
                                   {"TIFF without a profile", "tif", QByteArray(), false},
                                   {"BMP", "bmp", QByteArray(), false}};
    for (const char* input : {"adobe.tif", "adobe.jpg", "adobe.png", "cmyk.tif"})
    {
        const bool cmyk = QByteArray(input).startsWith("cmyk");
        for (const Output& output : outputs)
        {
            for (bool set : {false, true})
            {
                QString carried;
                if (output.holds)
                    carried = set ? chosen : cmyk ? builtIn : adobe;
                QTest::newRow(qPrintable(QStringLiteral("%1 into %2, output profile %3")
                                             .arg(QLatin1String(input), QLatin1String(output.name),
                                                  set ? QStringLiteral("sRGB") : QStringLiteral("not set"))))
                    << QString::fromLatin1(input) << QString::fromLatin1(output.format) << output.settings << set
                    << carried;
            }
        }
    }
}

void TestOutputColours::outputsShowTheInputsColours()
{
    QFETCH(QString, input);
    QFETCH(QString, format);
    QFETCH(QByteArray, formatSettings);
    QFETCH(bool, outputProfileSet);
    QFETCH(QString, carried);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("in"))));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString inputPath = dir.filePath(QStringLiteral("in/") + input);
    const bool cmyk = input.startsWith(QLatin1String("cmyk"));
    QVERIFY(ColoursWriteInput(inputPath, cmyk ? "CMYK" : "RGB", cmyk ? ColoursCMYK() : ColourBlocksTest::AdobeRGB()));
    const ColoursSeen source = ColoursView(inputPath);
    QCOMPARE(source.cmyk, cmyk);
    QVERIFY(!source.icc.isEmpty());

    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    document.GetOutputSettings()->SetFormat(format, formatSettings);
    if (outputProfileSet)
        document.GetOutputSettings()->SetICCProfile(ColourBlocksTest::SRGB());
    const SaveResult result = BatchServerTest::ProcessFileRun(&document, inputPath, out);
    QCOMPARE(result.errorCode, 0);
    QVERIFY2(result.warning.isEmpty(), qPrintable(result.warning));
    QCOMPARE(QFileInfo(result.output).suffix(), format);

    const ColoursSeen output = ColoursView(result.output);
    QCOMPARE(ColourBlocksTest::Description(output.icc), carried);
    // The plain numbers of the input differ from what it shows far more
    // than the tolerance, so an output holding them untagged fails.
    // JPEG's quantisation moves a block's samples by a few levels.
    const double tolerance = format == QLatin1String("jpg") ? 8.0 : 3.0;
    const double largest = ColourBlocksTest::LargestDifference(output.rgb, source.rgb);
    QVERIFY2(largest <= tolerance, qPrintable(QStringLiteral("largest difference %1").arg(largest)));
}

void TestOutputColours::greyFilesWithRGBProfiles_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("rgbProfile");
    for (const char* suffix : {"png", "jpg", "tif", "psd"})
    {
        for (bool rgb : {true, false})
            QTest::newRow(qPrintable(QStringLiteral("grey %1 with %2 profile")
                                         .arg(QLatin1String(suffix), rgb ? QStringLiteral("an RGB")
                                                                         : QStringLiteral("a grey"))))
                << QStringLiteral("grey.%1").arg(QLatin1String(suffix)) << rgb;
    }
}

void TestOutputColours::greyFilesWithRGBProfiles()
{
    QFETCH(QString, input);
    QFETCH(bool, rgbProfile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("in"))));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString inputPath = dir.filePath(QStringLiteral("in/") + input);
    const QString plainPath = dir.filePath(QStringLiteral("plain.") + QFileInfo(input).suffix());
    QVERIFY(ColoursWriteInput(inputPath, "I", rgbProfile ? ColourBlocksTest::AdobeRGB() : ColoursGrey()));
    QVERIFY(ColoursWriteInput(plainPath, "I", QByteArray()));

    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    document.GetOutputSettings()->SetFormat(QStringLiteral("png"), QByteArray());
    const SaveResult result = BatchServerTest::ProcessFileRun(&document, inputPath, out);
    QCOMPARE(result.errorCode, 0);
    const ColoursSeen output = ColoursView(result.output);
    // An RGB profile cannot be applied to grey samples: the file reads as
    // its plain greys (those of the same file without a profile, as other
    // readers show it), and the log tells that its profile was lost.
    const ColoursSeen expected = ColoursView(rgbProfile ? plainPath : inputPath);
    const double largest = ColourBlocksTest::LargestDifference(output.rgb, expected.rgb);
    QVERIFY2(largest <= 1.0, qPrintable(QStringLiteral("largest difference %1").arg(largest)));
    if (rgbProfile)
    {
        QVERIFY2(result.warning.contains(QLatin1String("The embedded colour profile is lost")) &&
                     result.warning.contains(QLatin1String("RGB")),
                 qPrintable(result.warning));
        QVERIFY(output.icc.isEmpty());
    }
    else
    {
        QVERIFY2(result.warning.isEmpty(), qPrintable(result.warning));
        // The grey profile moved the greys far enough to tell.
        QVERIFY(ColourBlocksTest::LargestDifference(output.rgb, ColoursView(plainPath).rgb) > 10.0);
    }
}

VARNEX_TEST_MAIN(TestOutputColours)
#include "tst_outputcolours.moc"
