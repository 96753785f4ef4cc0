// Colour profiles that damage cost their files: a TIFF file cut inside its
// ICC tag, a PNG file whose iCCP chunk fails its CRC or, its CRC made to
// match, no longer inflates, a JPEG file whose ICC_PROFILE chunks miss one,
// repeat one or have one cut, a PSD file whose profile resource was cut, and
// a profile whole in its file that the colour management cannot read. Such
// a file opens as a file without a profile, with the damage warning told
// once, and gives no preview, never silently in colours that the file did
// not mean; the same files with their profiles whole open converted from
// them, and without a profile as they are.
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "MessageBoxAnswerer.h"
#include "VNApplication.h"
#include "VNImageFilesReader.h"

#include <Magick++.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

#include <tiffio.h>

namespace ProfileDamageTest
{
constexpr int Width = 40;
constexpr int Height = 30;

// What the reader makes of a file.
enum class Expect
{
    // Opens converted from its embedded profile into the working profile.
    Converted,
    // Opens as it is: no profile, or one that damage took.
    AsItIs,
    // Opens as it is, with the damage warning; no preview.
    Told,
    // Refused: no picture, no preview.
    Refused
};

QImage Picture()
{
    return ImageFilesTest::Pattern(Width, Height, 60);
}

QByteArray EmbeddedProfile()
{
    return ImageFilesTest::RGBProfile("Test embedded RGB", 2.6, 0.60);
}

QByteArray WorkingProfile()
{
    return ImageFilesTest::RGBProfile("Test working RGB", 2.2);
}

// The profile with its signature ("acsp") overwritten: whole, but no
// profile that the colour management reads.
QByteArray UnreadableProfile()
{
    QByteArray icc = EmbeddedProfile();
    icc.replace(36, 4, "xxxx");
    return icc;
}

// An 8-bit RGB TIFF in one strip, written by libtiff; with the profile, its
// ICC tag's value is the last bytes of the file.
QByteArray Tiff(const QImage& picture, const QByteArray& icc)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("written.tif"));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff)
        return QByteArray();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(picture.height()));
    if (!icc.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    QByteArray row(picture.width() * 3, '\0');
    for (int y = 0; y < picture.height(); ++y)
    {
        for (int x = 0; x < picture.width(); ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            row[3 * x] = char(qRed(pixel));
            row[3 * x + 1] = char(qGreen(pixel));
            row[3 * x + 2] = char(qBlue(pixel));
        }
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The TIFF with its ICC tag of another type, the count and the offset of
// its value left as they are, as a file retyped on purpose would have it.
QByteArray WithIccType(QByteArray tiff, quint16 type)
{
    constexpr quint16 profileTag = 34675;
    const quint32 directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int count = qFromLittleEndian<quint16>(tiff.constData() + directory);
    for (int i = 0; i < count; ++i)
    {
        char* entry = tiff.data() + directory + 2 + i * 12;
        if (qFromLittleEndian<quint16>(entry) == profileTag)
            qToLittleEndian(type, entry + 2);
    }
    return tiff;
}

// An 8-bit RGB PNG, the profile in an iCCP chunk before the pixels.
QByteArray Png(const QImage& picture, const QByteArray& icc)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(picture.width()), header.data());
    qToBigEndian(quint32(picture.height()), header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    QByteArray rows;
    for (int y = 0; y < picture.height(); ++y)
    {
        rows += '\0';
        for (int x = 0; x < picture.width(); ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            rows.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
        }
    }
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + ImageFilesTest::PngChunk("IHDR", header);
    // The name, its end, compression method 0, then the zlib stream.
    if (!icc.isEmpty())
        png += ImageFilesTest::PngChunk("iCCP", QByteArray("Embedded", 9) + '\0' + qCompress(icc).mid(4));
    return png + ImageFilesTest::PngChunk("IDAT", qCompress(rows).mid(4)) +
           ImageFilesTest::PngChunk("IEND", QByteArray());
}

// Where the data of the iCCP chunk begins, and how long it is.
int IccpData(const QByteArray& png, int* length)
{
    const int type = png.indexOf("iCCP");
    *length = int(qFromBigEndian<quint32>(png.constData() + type - 4));
    return type + 4;
}

// The iCCP chunk with data in place of its own, its length and CRC made to
// match, as whoever damaged it on purpose would.
QByteArray WithIccpData(const QByteArray& png, const QByteArray& data)
{
    int length = 0;
    const int at = IccpData(png, &length);
    return png.left(at - 8) + ImageFilesTest::PngChunk("iCCP", data) + png.mid(at + length + 4);
}

QByteArray Jpeg(const QImage& picture)
{
    Magick::Image image = ImageFilesTest::ToMagick(picture);
    image.matte(false);
    image.magick("JPEG");
    image.quality(95);
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
}

// An APP2 segment holding part number of count of a profile.
QByteArray IccChunk(int number, int count, const QByteArray& part)
{
    QByteArray segment = QByteArray::fromHex("ffe20000") + QByteArray("ICC_PROFILE", 12) + char(number) +
                         char(count) + part;
    qToBigEndian(quint16(segment.size() - 2), segment.data() + 2);
    return segment;
}

// The JPEG with the segments right after its start marker.
QByteArray WithSegments(const QByteArray& jpeg, const QList<QByteArray>& segments)
{
    QByteArray bytes = jpeg.left(2);
    for (const QByteArray& segment : segments)
        bytes += segment;
    return bytes + jpeg.mid(2);
}

// ImageMagick's PSD of the picture, the profile in its resource 1039.
QByteArray Psd(const QImage& picture, const QByteArray& icc)
{
    Magick::Image image = ImageFilesTest::ToMagick(picture);
    image.matte(false);
    image.magick("PSD");
    if (!icc.isEmpty())
        image.iccColorProfile(Magick::Blob(icc.constData(), size_t(icc.size())));
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
}

// The PSD with the length of its profile resource changed by change bytes.
QByteArray WithProfileLengthChanged(QByteArray psd, int change)
{
    // Signature, id, an empty name and its pad byte, then the length.
    const int at = psd.indexOf(QByteArray("8BIM\x04\x0f", 6)) + 8;
    qToBigEndian(quint32(qint64(qFromBigEndian<quint32>(psd.constData() + at)) + change), psd.data() + at);
    return psd;
}

// What the reader answers for the file: the picture with its status,
// warning, profile and pixels, the preview's status and pixels, the size.
QByteArray Outcome(const QString& path)
{
    VNImageFilesReader reader;
    VNCMSProfile working;
    const QByteArray workingBytes = WorkingProfile();
    working.Load(workingBytes.constData(), workingBytes.size());
    reader.SetColorProfile(working);
    QByteArray outcome;
    const auto add = [&](const char* what, const QImage& pixels) {
        outcome += QByteArray(what) + ' ' + QByteArray::number(reader.GetLastError()) + ' ' +
                   reader.GetReadWarning().toUtf8() + ' ' +
                   QByteArray(reinterpret_cast<const char*>(pixels.constBits()), int(pixels.sizeInBytes())) + '\n';
    };
    const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
    add(read.GetProfile() == working ? "read, working profile" : "read", ImageFilesTest::ToQImage(read));
    add("preview", reader.ReadThumbnail(path));
    const QSize size = reader.GetImageSize(path);
    return outcome + "size " + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
}
} // namespace ProfileDamageTest

Q_DECLARE_METATYPE(ProfileDamageTest::Expect)

class tst_ImageFilesProfileDamage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ImageFilesTest::InitEnvironment(); }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void profiles_data()
    {
        using namespace ProfileDamageTest;
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        // The same picture in the same format without a profile.
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<Expect>("expect");
        const QImage picture = Picture();
        const QByteArray icc = EmbeddedProfile();

        const QByteArray tiff = Tiff(picture, icc);
        const QByteArray plainTiff = Tiff(picture, QByteArray());
        QTest::newRow("TIFF, profile whole") << "tif" << tiff << plainTiff << Expect::Converted;
        QTest::newRow("TIFF, no profile") << "tif" << plainTiff << plainTiff << Expect::AsItIs;
        QTest::newRow("TIFF, cut inside the profile")
            << "tif" << tiff.left(tiff.indexOf(icc) + icc.size() / 2) << plainTiff << Expect::Told;
        QTest::newRow("TIFF, profile that cannot be read")
            << "tif" << Tiff(picture, UnreadableProfile()) << plainTiff << Expect::Told;
        // libtiff reads the tag only as bytes, and leaves it out otherwise.
        const struct
        {
            const char* name;
            quint16 type;
        } types[] = {{"SHORT", 3}, {"LONG", 4}, {"SLONG", 9}, {"FLOAT", 11}};
        for (const auto& type : types)
            QTest::newRow(qPrintable(QStringLiteral("TIFF, ICC tag of type %1").arg(QLatin1String(type.name))))
                << "tif" << WithIccType(tiff, type.type) << plainTiff << Expect::Told;

        const QByteArray png = Png(picture, icc);
        const QByteArray plainPng = Png(picture, QByteArray());
        int length = 0;
        const int data = IccpData(png, &length);
        QTest::newRow("PNG, profile whole") << "png" << png << plainPng << Expect::Converted;
        QTest::newRow("PNG, no profile") << "png" << plainPng << plainPng << Expect::AsItIs;
        QByteArray flipped = png;
        flipped[data + length - 10] = char(flipped.at(data + length - 10) ^ 0x55);
        QTest::newRow("PNG, iCCP fails its CRC") << "png" << flipped << plainPng << Expect::Told;
        QByteArray header = png.mid(data, length);
        // The zlib stream's first byte: no longer deflate.
        header[10] = char(header.at(10) ^ 0x0f);
        QTest::newRow("PNG, iCCP does not inflate, CRC matching")
            << "png" << WithIccpData(png, header) << plainPng << Expect::Told;
        QTest::newRow("PNG, iCCP stream cut, CRC matching")
            << "png" << WithIccpData(png, png.mid(data, length / 2)) << plainPng << Expect::Told;

        const QByteArray jpeg = Jpeg(picture);
        const QByteArray first = IccChunk(1, 2, icc.left(300));
        const QByteArray second = IccChunk(2, 2, icc.mid(300));
        QTest::newRow("JPEG, profile in two chunks")
            << "jpg" << WithSegments(jpeg, {first, second}) << jpeg << Expect::Converted;
        QTest::newRow("JPEG, no profile") << "jpg" << jpeg << jpeg << Expect::AsItIs;
        QTest::newRow("JPEG, second chunk missing") << "jpg" << WithSegments(jpeg, {first}) << jpeg << Expect::Told;
        QTest::newRow("JPEG, first chunk missing") << "jpg" << WithSegments(jpeg, {second}) << jpeg << Expect::Told;
        QTest::newRow("JPEG, first chunk twice")
            << "jpg" << WithSegments(jpeg, {first, first, second}) << jpeg << Expect::Told;
        QTest::newRow("JPEG, second chunk cut")
            << "jpg" << WithSegments(jpeg, {first, IccChunk(2, 2, icc.mid(300, 100))}) << jpeg << Expect::Told;

        const QByteArray psd = Psd(picture, icc);
        const QByteArray plainPsd = Psd(picture, QByteArray());
        QTest::newRow("PSD, profile whole") << "psd" << psd << plainPsd << Expect::Converted;
        QTest::newRow("PSD, no profile") << "psd" << plainPsd << plainPsd << Expect::AsItIs;
        QTest::newRow("PSD, profile resource cut")
            << "psd" << WithProfileLengthChanged(psd, -100) << plainPsd << Expect::Told;
        QTest::newRow("PSD, profile resource past its section")
            << "psd" << WithProfileLengthChanged(psd, 1000) << plainPsd << Expect::Refused;
    }
    // Each file read without a prompt into the working profile, with its
    // preview and size, and once more with the prompt where it is told.
    void profiles()
    {
        using ProfileDamageTest::Expect;
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, plain);
        QFETCH(Expect, expect);
        QVERIFY(!bytes.isEmpty() && !plain.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("picture.") + suffix);
        const QString plainPath = QDir(dir.path()).filePath(QStringLiteral("plain.") + suffix);
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        QVERIFY(ImageFilesTest::ReplaceFile(plainPath, plain));
        const QByteArray outcome = ProfileDamageTest::Outcome(path);
        if (ImageFilesTest::IsOutcomeChild())
        {
            QVERIFY(ImageFilesTest::WriteChildOutcome(outcome));
            return;
        }
        // No colour profile question comes between.
        const VNApplication::ColorManagementMissingPolicy policy = VNApplication::GetColorManagementMissingPolicy();
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        VNCMSProfile working;
        const QByteArray workingBytes = ProfileDamageTest::WorkingProfile();
        QVERIFY(working.Load(workingBytes.constData(), workingBytes.size()));

        VNImageFilesReader reader;
        reader.SetColorProfile(working);
        // The pixels as the file stores them.
        const QImage stored = ImageFilesTest::ToQImage(reader.Read(plainPath, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(reader.GetReadWarning().isEmpty());
        QCOMPARE(stored.size(), QSize(ProfileDamageTest::Width, ProfileDamageTest::Height));

        const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
        const QImage pixels = ImageFilesTest::ToQImage(read);
        const QString warning = reader.GetReadWarning();
        QCOMPARE(reader.GetLastError(), expect == Expect::Refused ? 256 : 0);
        QCOMPARE(read.IsEmpty(), expect == Expect::Refused);
        QVERIFY2(warning.isEmpty() == (expect != Expect::Told), qPrintable(warning));
        if (expect == Expect::Told)
            QVERIFY2(warning.contains(QStringLiteral("colour profile")), qPrintable(warning));
        if (expect != Expect::Refused)
            QVERIFY(read.GetProfile() == working);
        if (expect == Expect::Converted)
        {
            const QImage converted =
                ImageFilesTest::TransformRGB(stored, ProfileDamageTest::EmbeddedProfile(), workingBytes);
            QVERIFY2(ImageFilesTest::MaxDifference(pixels, converted) <= 2,
                     qPrintable(QString::number(ImageFilesTest::MaxDifference(pixels, converted))));
            // The conversion really moved the pixels.
            QVERIFY(ImageFilesTest::MaxDifference(pixels, stored) > 2);
        }
        else if (expect != Expect::Refused)
        {
            QCOMPARE(ImageFilesTest::MaxDifference(pixels, stored), 0);
        }

        const QImage preview = reader.ReadThumbnail(path);
        const bool previewed = expect == Expect::Converted || expect == Expect::AsItIs;
        QCOMPARE(preview.isNull(), !previewed);
        if (previewed)
            QCOMPARE(reader.GetLastError(), 0);
        else if (expect == Expect::Told)
            QCOMPARE(reader.GetLastError(), 16);
        else
            QVERIFY(reader.GetLastError() != 0);

        if (expect == Expect::Told)
        {
            // A prompted read tells the user once, and the document opens.
            MessageBoxAnswerer answerer({}, false);
            KLDocumentInterface* document = reader.ReadDocument(path, true, nullptr);
            QCOMPARE(reader.GetLastError(), 0);
            QVERIFY(document);
            KLDocumentFactory::Instance()->Release(document);
            QCOMPARE(answerer.boxes,
                     QStringList(QStringLiteral("Warning|File \"%1\" is damaged. Only the part that could be read is "
                                                "opened.")
                                     .arg(path)));
        }
        VNApplication::SetColorManagementMissingPolicy(policy);

        // The same answers whatever new allocations hold.
#ifdef __SANITIZE_ADDRESS__
        for (int fillByte : {0x00, 0xff})
        {
            QByteArray output;
            const QByteArray filled = ImageFilesTest::OutcomeUnderFillByte(__FILE__, fillByte, &output);
            QVERIFY2(!filled.isEmpty(), output.constData());
            QVERIFY2(filled == outcome, qPrintable(QStringLiteral("fill byte %1").arg(fillByte)));
        }
#endif
    }
};

VARNEX_TEST_MAIN(tst_ImageFilesProfileDamage)
#include "tst_imagefilesprofiledamage.moc"
