// Colour profiles that damage cost their files: a TIFF file cut inside its
// ICC tag, a PNG file whose iCCP chunk fails its CRC or, its CRC made to
// match, no longer inflates, a JPEG file whose ICC_PROFILE chunks miss one,
// repeat one or have one cut, a PSD file whose profile resource was cut, and
// a profile whole in its file that the colour management cannot read. Such
// a file opens as a file without a profile, with the damage warning told
// once, and gives its preview and its size with that warning, never
// silently in colours that the file did not mean; the same files with their profiles whole open converted from
// them (also a JPEG whose chunks stand out of their order, and the common
// sRGB profile that ImageMagick's PNG coder recognises), and without a
// profile as they are. A whole profile that cannot be used on the
// picture's pixels (a grey one on a colour picture, in every format, or one
// that gives no colour transform, or an RGB one on a grey picture) is lost
// as a damaged one is; grey pictures open with a grey profile.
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

#include <cmath>

#include <lcms2.h>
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

// The profile with its red curve's tag renamed: whole, read by the colour
// management, but no transform is built from it.
QByteArray WithoutRedCurve(QByteArray icc)
{
    const int tags = int(qFromBigEndian<quint32>(icc.constData() + 128));
    for (int i = 0; i < tags; ++i)
        if (icc.mid(132 + 12 * i, 4) == "rTRC")
            icc.replace(132 + 12 * i, 4, "xTRC");
    return icc;
}

// A grey profile of gamma 2.2, which a colour picture cannot use.
QByteArray GreyProfile()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    QByteArray bytes;
    if (cmsSaveProfileToMem(profile, nullptr, &size))
    {
        bytes.resize(int(size));
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    cmsCloseProfile(profile);
    return bytes;
}

// The 3,144-byte sRGB IEC61966-2.1 display profile of 1998 that tools most
// often embed, laid out from its published content: header, 17 tags, the
// descriptions (each repeated as its Macintosh script text), the colorants
// adapted to D50, and one curve of 1024 samples of the sRGB function that
// the three channels share. Its rendering intent is media-relative.
QByteArray StandardSRGBProfile()
{
    const auto u32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const auto xyz = [&](quint32 x, quint32 y, quint32 z) { return "XYZ " + u32(0) + u32(x) + u32(y) + u32(z); };
    const auto text = [&](const char* ascii) {
        const QByteArray terminated(ascii, int(qstrlen(ascii)) + 1);
        return "desc" + u32(0) + u32(quint32(terminated.size())) + terminated + u32(0) + u32(0) +
               QByteArray(2, '\0') + char(terminated.size()) + terminated.leftJustified(67, '\0');
    };
    QByteArray curve = "curv" + u32(0) + u32(1024);
    for (int i = 0; i < 1024; ++i)
    {
        const double x = i / 1023.0;
        const double linear = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        curve += u32(quint32(std::floor(linear * 65535.0 + 0.5))).mid(2);
    }
    const QList<QPair<QByteArray, QByteArray>> tags = {
        {"cprt", "text" + u32(0) + QByteArray("Copyright (c) 1998 Hewlett-Packard Company", 43)},
        {"desc", text("sRGB IEC61966-2.1")},
        {"wtpt", xyz(0xF351, 0x10000, 0x116CC)},
        {"bkpt", xyz(0, 0, 0)},
        {"rXYZ", xyz(0x6FA2, 0x38F5, 0x0390)},
        {"gXYZ", xyz(0x6299, 0xB785, 0x18DA)},
        {"bXYZ", xyz(0x24A0, 0x0F84, 0xB6CF)},
        {"dmnd", text("IEC http://www.iec.ch")},
        {"dmdd", text("IEC 61966-2.1 Default RGB colour space - sRGB")},
        {"vued", text("Reference Viewing Condition in IEC61966-2.1")},
        {"view", "view" + u32(0) + u32(0x13A4FE) + u32(0x145F2E) + u32(0x10CF14) + u32(0x3EDCC) + u32(0x4130B) +
                     u32(0x35C9E) + u32(1)},
        {"lumi", xyz(0x4C0956, 0x500000, 0x571FE7)},
        {"meas", "meas" + u32(0) + u32(1) + QByteArray(12, '\0') + u32(0) + u32(0x28F) + u32(2)},
        {"tech", "sig " + u32(0) + "CRT "},
    };
    const quint32 tagCount = quint32(tags.size()) + 3;
    const quint32 dataStart = 128 + 4 + 12 * tagCount;
    QByteArray table = u32(tagCount), data;
    for (const auto& tag : tags)
    {
        table += tag.first + u32(dataStart + quint32(data.size())) + u32(quint32(tag.second.size()));
        data += tag.second;
        data += QByteArray((4 - data.size() % 4) % 4, '\0');
    }
    for (const char* channel : {"rTRC", "gTRC", "bTRC"})
        table += QByteArray(channel) + u32(dataStart + quint32(data.size())) + u32(quint32(curve.size()));
    data += curve;
    QByteArray header = u32(dataStart + quint32(data.size())) + "Lino" + u32(0x02100000) + "mntr" + "RGB " + "XYZ ";
    for (quint16 field : {1998, 2, 9, 6, 49, 0})
        header += u32(field).mid(2);
    header += "acsp" + QByteArray("MSFT") + u32(0) + "IEC " + "sRGB" + QByteArray(8, '\0') + u32(1) + u32(0xF6D6) +
              u32(0x10000) + u32(0xD32D) + "HP  ";
    return header.leftJustified(128, '\0') + table + data;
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

// The PNG with a byte near the end of its iCCP data changed, the chunk's CRC
// left as it was.
QByteArray WithIccpCrcFailing(QByteArray png)
{
    int length = 0;
    const int at = IccpData(png, &length) + length - 10;
    png[at] = char(png.at(at) ^ 0x55);
    return png;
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

// A grey 8-bit PSD of the picture's red samples, the profile in its image
// resources (ImageMagick's coder writes grey files that its own reader
// finds short).
QByteArray GreyPsd(const QImage& picture, const QByteArray& icc)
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
    QByteArray samples;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            samples += char(qGray(picture.pixel(x, y)));
    return "8BPS" + u16(1) + QByteArray(6, '\0') + u16(1) + u32(picture.height()) + u32(picture.width()) + u16(8) +
           u16(1) + u32(0) + u32(resources.size()) + resources + u32(0) + u16(0) + samples;
}

// The PSD with the length of its profile resource changed by change bytes.
QByteArray WithProfileLengthChanged(QByteArray psd, int change)
{
    // Signature, id, an empty name and its pad byte, then the length.
    const int at = psd.indexOf(QByteArray("8BIM\x04\x0f", 6)) + 8;
    qToBigEndian(quint32(qint64(qFromBigEndian<quint32>(psd.constData() + at)) + change), psd.data() + at);
    return psd;
}

// Sets the policy for files without a profile to ask no question; gives the
// policy it replaced, to be set back.
VNApplication::ColorManagementMissingPolicy AskNoMissingProfileQuestion()
{
    const VNApplication::ColorManagementMissingPolicy policy = VNApplication::GetColorManagementMissingPolicy();
    VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
    return policy;
}

// A reader that converts into the working profile; loaded is false when
// the profile does not load.
class WorkingReader : public VNImageFilesReader
{
public:
    WorkingReader()
        : loaded(working.Load(workingBytes.constData(), workingBytes.size()))
    {
        if (loaded)
            SetColorProfile(working);
    }

    const QByteArray workingBytes = WorkingProfile();
    VNCMSProfile working;
    const bool loaded;
};

// The columns both tables begin with: the file's suffix and bytes, and the
// same picture in the same format without a profile.
void AddFileColumns()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("plain");
}

// Writes a row's bytes to "picture.<suffix>" and its plain bytes to
// "plain.<suffix>" in the folder; false when the folder or a file cannot be
// written.
bool WriteRowFiles(const QTemporaryDir& dir, const QString& suffix, const QByteArray& bytes,
                   const QByteArray& plain, QString* path, QString* plainPath)
{
    *path = QDir(dir.path()).filePath(QStringLiteral("picture.") + suffix);
    *plainPath = QDir(dir.path()).filePath(QStringLiteral("plain.") + suffix);
    return dir.isValid() && ImageFilesTest::ReplaceFile(*path, bytes) &&
           ImageFilesTest::ReplaceFile(*plainPath, plain);
}

// What the reader answers for the file: the picture with its status,
// warning, profile and pixels, the preview's status and pixels, the size.
QByteArray Outcome(const QString& path)
{
    WorkingReader reader;
    QByteArray outcome;
    const auto add = [&](const char* what, const QImage& pixels) {
        outcome += QByteArray(what) + ' ' + QByteArray::number(reader.GetLastError()) + ' ' +
                   reader.GetReadWarning().toUtf8() + ' ' +
                   QByteArray(reinterpret_cast<const char*>(pixels.constBits()), int(pixels.sizeInBytes())) + '\n';
    };
    const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
    add(read.GetProfile() == reader.working ? "read, working profile" : "read", ImageFilesTest::ToQImage(read));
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
        AddFileColumns();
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
        QTest::newRow("PNG, iCCP fails its CRC") << "png" << WithIccpCrcFailing(png) << plainPng << Expect::Told;
        QByteArray header = png.mid(data, length);
        // The zlib stream's first byte: no longer deflate.
        header[10] = char(header.at(10) ^ 0x0f);
        QTest::newRow("PNG, iCCP does not inflate, CRC matching")
            << "png" << WithIccpData(png, header) << plainPng << Expect::Told;
        QTest::newRow("PNG, iCCP stream cut, CRC matching")
            << "png" << WithIccpData(png, png.mid(data, length / 2)) << plainPng << Expect::Told;
        // libpng leaves a profile of a colour space that the picture may not
        // carry out, whole or not.
        const QByteArray grey = Png(picture, GreyProfile());
        QTest::newRow("PNG, grey profile on a colour picture") << "png" << grey << plainPng << Expect::Told;
        QTest::newRow("PNG, grey profile on a colour picture fails its CRC")
            << "png" << WithIccpCrcFailing(grey) << plainPng << Expect::Told;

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
        // The chunks are numbered; the format leaves their order free.
        const int part = icc.size() / 3;
        QTest::newRow("JPEG, chunks stored 3, 1, 2")
            << "jpg"
            << WithSegments(jpeg, {IccChunk(3, 3, icc.mid(2 * part)), IccChunk(1, 3, icc.left(part)),
                                   IccChunk(2, 3, icc.mid(part, part))})
            << jpeg << Expect::Converted;
        QTest::newRow("JPEG, chunks stored 2, 1") << "jpg" << WithSegments(jpeg, {second, first}) << jpeg
                                                  << Expect::Converted;
        QTest::newRow("JPEG, chunks stored 2, 1, the second cut")
            << "jpg" << WithSegments(jpeg, {IccChunk(2, 2, icc.mid(300, 100)), first}) << jpeg << Expect::Told;

        // Whole profiles that cannot be used on the picture's pixels: a grey
        // one would take a colour picture into greys, and one without its red
        // curve gives no transform.
        QTest::newRow("TIFF, grey profile on a colour picture")
            << "tif" << Tiff(picture, GreyProfile()) << plainTiff << Expect::Told;
        QTest::newRow("JPEG, grey profile on a colour picture")
            << "jpg" << WithSegments(jpeg, {IccChunk(1, 1, GreyProfile())}) << jpeg << Expect::Told;
        QTest::newRow("PSD, grey profile on a colour picture")
            << "psd" << Psd(picture, GreyProfile()) << Psd(picture, QByteArray()) << Expect::Told;
        QTest::newRow("TIFF, profile without a red curve")
            << "tif" << Tiff(picture, WithoutRedCurve(icc)) << plainTiff << Expect::Told;
        QTest::newRow("JPEG, profile without a red curve")
            << "jpg" << WithSegments(jpeg, {IccChunk(1, 1, WithoutRedCurve(icc))}) << jpeg << Expect::Told;
        QTest::newRow("PNG, profile without a red curve")
            << "png" << Png(picture, WithoutRedCurve(icc)) << plainPng << Expect::Told;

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
        QString path;
        QString plainPath;
        QVERIFY(ProfileDamageTest::WriteRowFiles(dir, suffix, bytes, plain, &path, &plainPath));
        const QByteArray outcome = ProfileDamageTest::Outcome(path);
        if (ImageFilesTest::IsOutcomeChild())
        {
            QVERIFY(ImageFilesTest::WriteChildOutcome(outcome));
            return;
        }
        // No colour profile question comes between.
        const VNApplication::ColorManagementMissingPolicy policy = ProfileDamageTest::AskNoMissingProfileQuestion();
        ProfileDamageTest::WorkingReader reader;
        QVERIFY(reader.loaded);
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
            QVERIFY(read.GetProfile() == reader.working);
        if (expect == Expect::Converted)
        {
            const QImage converted =
                ImageFilesTest::TransformRGB(stored, ProfileDamageTest::EmbeddedProfile(), reader.workingBytes);
            QVERIFY2(ImageFilesTest::MaxDifference(pixels, converted) <= 2,
                     qPrintable(QString::number(ImageFilesTest::MaxDifference(pixels, converted))));
            // The conversion really moved the pixels.
            QVERIFY(ImageFilesTest::MaxDifference(pixels, stored) > 2);
        }
        else if (expect != Expect::Refused)
        {
            QCOMPARE(ImageFilesTest::MaxDifference(pixels, stored), 0);
        }

        // The preview answers as the picture does, with its warning.
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(preview.isNull(), expect == Expect::Refused);
        if (expect == Expect::Refused)
            QCOMPARE(reader.GetLastError(), 256);
        else
            QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(reader.GetReadWarning(), warning);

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

    // A grey picture takes a grey profile: it opens converted from it into
    // the working profile without a word, with its preview and its size. An
    // RGB profile does not fit grey pixels, in any format: the file opens as
    // its plain greys with the lost profile told, by the full read, the
    // document and the prompted read alike, and gives no preview, as a PNG
    // whose decoder leaves such a profile out always did.
    void greyPictures_data()
    {
        QTest::addColumn<QString>("coder");
        QTest::addColumn<bool>("rgbProfile");
        for (const char* coder : {"PNG", "JPEG", "TIFF", "PSD"})
            for (bool rgb : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 profile")
                                             .arg(QLatin1String(coder), rgb ? QStringLiteral("RGB")
                                                                            : QStringLiteral("grey"))))
                    << QString::fromLatin1(coder) << rgb;
    }
    void greyPictures()
    {
        QFETCH(QString, coder);
        QFETCH(bool, rgbProfile);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("grey.") + coder.toLower());
        const QString plainPath = QDir(dir.path()).filePath(QStringLiteral("plain.") + coder.toLower());
        // A grey curve far from the working profile's, so that applying it
        // shows.
        cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.4);
        cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        cmsFreeToneCurve(curve);
        cmsUInt32Number greySize = 0;
        cmsSaveProfileToMem(grey, nullptr, &greySize);
        QByteArray greyBytes(int(greySize), '\0');
        cmsSaveProfileToMem(grey, greyBytes.data(), &greySize);
        Magick::Image image = ImageFilesTest::ToMagick(ProfileDamageTest::Picture());
        image.matte(false);
        image.type(Magick::GrayscaleType);
        // Without gamma, chromaticity or sRGB chunks beside the profile.
        image.defineValue("png", "exclude-chunk", "all");
        const QByteArray icc = rgbProfile ? ProfileDamageTest::EmbeddedProfile() : greyBytes;
        if (coder == QLatin1String("PSD"))
        {
            const QImage picture = ProfileDamageTest::Picture();
            QVERIFY(ImageFilesTest::ReplaceFile(plainPath, ProfileDamageTest::GreyPsd(picture, QByteArray())));
            QVERIFY(ImageFilesTest::ReplaceFile(path, ProfileDamageTest::GreyPsd(picture, icc)));
        }
        else if (coder == QLatin1String("PNG"))
        {
            // libpng writes no profile of another colour space than the
            // picture's: the chunk goes in after the header by hand.
            ImageFilesTest::Write(image, plainPath, coder.toStdString(), QByteArray());
            QFile plain(plainPath);
            QVERIFY(plain.open(QIODevice::ReadOnly));
            const QByteArray bytes = plain.readAll();
            constexpr int headerEnd = 8 + 12 + 13;
            QVERIFY(ImageFilesTest::ReplaceFile(
                path, bytes.left(headerEnd) +
                          ImageFilesTest::PngChunk("iCCP", QByteArray("Embedded", 9) + '\0' + qCompress(icc).mid(4)) +
                          bytes.mid(headerEnd)));
        }
        else
        {
            ImageFilesTest::Write(image, plainPath, coder.toStdString(), QByteArray());
            ImageFilesTest::Write(image, path, coder.toStdString(), icc);
        }
        const VNApplication::ColorManagementMissingPolicy policy = ProfileDamageTest::AskNoMissingProfileQuestion();
        ProfileDamageTest::WorkingReader reader;
        QVERIFY(reader.loaded);
        const QImage stored = ImageFilesTest::ToQImage(reader.Read(plainPath, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);

        const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        const QString warning = reader.GetReadWarning();
        QVERIFY(read.GetProfile() == reader.working);
        const QImage pixels = ImageFilesTest::ToQImage(read);
        if (rgbProfile)
        {
            QVERIFY2(warning.startsWith(QStringLiteral("The embedded colour profile is lost: ")) &&
                         warning.contains(QStringLiteral("RGB")) && warning.contains(QStringLiteral("GRAY")),
                     qPrintable(warning));
            QCOMPARE(ImageFilesTest::MaxDifference(pixels, stored), 0);
        }
        else
        {
            QVERIFY2(warning.isEmpty(), qPrintable(warning));
            // Little CMS's own conversion of the stored greys.
            cmsHPROFILE working =
                cmsOpenProfileFromMem(reader.workingBytes.constData(), cmsUInt32Number(reader.workingBytes.size()));
            cmsHTRANSFORM transform =
                cmsCreateTransform(grey, TYPE_GRAY_DBL, working, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
            QVERIFY(transform);
            QImage expected = stored;
            for (int y = 0; y < stored.height(); ++y)
            {
                for (int x = 0; x < stored.width(); ++x)
                {
                    const double in = qRed(stored.pixel(x, y)) / 255.0;
                    double out[3] = {0.0, 0.0, 0.0};
                    cmsDoTransform(transform, &in, out, 1);
                    const auto byte = [](double v) { return qBound(0, int(std::lround(v * 255.0)), 255); };
                    expected.setPixel(x, y, qRgb(byte(out[0]), byte(out[1]), byte(out[2])));
                }
            }
            cmsDeleteTransform(transform);
            cmsCloseProfile(working);
            QVERIFY2(ImageFilesTest::MaxDifference(pixels, expected) <= 2,
                     qPrintable(QString::number(ImageFilesTest::MaxDifference(pixels, expected))));
            QVERIFY(ImageFilesTest::MaxDifference(pixels, stored) > 10);
        }
        cmsCloseProfile(grey);

        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(document);
        KLDocumentFactory::Instance()->Release(document);
        QCOMPARE(reader.GetReadWarning(), warning);
        if (rgbProfile)
        {
            // A prompted read tells the user once, and the document opens.
            MessageBoxAnswerer answerer({}, false);
            document = reader.ReadDocument(path, true, nullptr);
            QCOMPARE(reader.GetLastError(), 0);
            QVERIFY(document);
            KLDocumentFactory::Instance()->Release(document);
            QCOMPARE(answerer.boxes,
                     QStringList(QStringLiteral("Warning|File \"%1\" is damaged. Only the part that could be read is "
                                                "opened.")
                                     .arg(path)));
        }

        // The preview and the size answer as the read does: the picture
        // opens, with the same warning.
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(!preview.isNull());
        QCOMPARE(reader.GetReadWarning(), warning);
        QCOMPARE(reader.GetImageSize(path), QSize(ProfileDamageTest::Width, ProfileDamageTest::Height));
        VNApplication::SetColorManagementMissingPolicy(policy);
    }

    // The common 3,144-byte sRGB profile, which ImageMagick's PNG coder
    // recognises by its bytes: a PNG opens with it as its peers in the other
    // formats do, converted from it, with no warning, its preview and its
    // size; its iCCP chunk failing its CRC is still told.
    void standardSRGBProfile_data()
    {
        using namespace ProfileDamageTest;
        AddFileColumns();
        QTest::addColumn<bool>("told");
        const QImage picture = Picture();
        const QByteArray srgb = StandardSRGBProfile();
        const QByteArray png = Png(picture, srgb);
        const QByteArray plainPng = Png(picture, QByteArray());
        QTest::newRow("PNG") << "png" << png << plainPng << false;
        QTest::newRow("PNG, iCCP fails its CRC") << "png" << WithIccpCrcFailing(png) << plainPng << true;
        const QByteArray jpeg = Jpeg(picture);
        QTest::newRow("JPEG") << "jpg" << WithSegments(jpeg, {IccChunk(1, 1, srgb)}) << jpeg << false;
        QTest::newRow("TIFF") << "tif" << Tiff(picture, srgb) << Tiff(picture, QByteArray()) << false;
    }
    void standardSRGBProfile()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, plain);
        QFETCH(bool, told);
        const QByteArray srgb = ProfileDamageTest::StandardSRGBProfile();
        QCOMPARE(srgb.size(), 3144);
        QTemporaryDir dir;
        QString path;
        QString plainPath;
        QVERIFY(ProfileDamageTest::WriteRowFiles(dir, suffix, bytes, plain, &path, &plainPath));
        const VNApplication::ColorManagementMissingPolicy policy = ProfileDamageTest::AskNoMissingProfileQuestion();
        ProfileDamageTest::WorkingReader reader;
        QVERIFY(reader.loaded);
        const QImage stored = ImageFilesTest::ToQImage(reader.Read(plainPath, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);

        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(document);
        KLDocumentFactory::Instance()->Release(document);
        QCOMPARE(reader.GetReadWarning().isEmpty(), !told);
        const QImage pixels = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(reader.GetReadWarning().isEmpty(), !told);
        const QImage expected = told ? stored
                                     : ImageFilesTest::TransformRGB(stored, ProfileDamageTest::StandardSRGBProfile(),
                                                                    reader.workingBytes);
        QVERIFY2(ImageFilesTest::MaxDifference(pixels, expected) <= 2,
                 qPrintable(QString::number(ImageFilesTest::MaxDifference(pixels, expected))));
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(!preview.isNull());
        QCOMPARE(reader.GetReadWarning().isEmpty(), !told);
        // The size reads the header alone, and tells nothing of the profile.
        QCOMPARE(reader.GetImageSize(path), QSize(ProfileDamageTest::Width, ProfileDamageTest::Height));
        QVERIFY(reader.GetReadWarning().isEmpty());
        VNApplication::SetColorManagementMissingPolicy(policy);
    }
};

VARNEX_TEST_MAIN(tst_ImageFilesProfileDamage)
#include "tst_imagefilesprofiledamage.moc"
