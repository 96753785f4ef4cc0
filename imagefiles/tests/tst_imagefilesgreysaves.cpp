// Grey pictures saved under an RGB profile: every writer keeps the profile
// on samples it fits, so that the saved file opens again clean, with its
// profile and its pixels, in the general and the native reader; colour
// pictures are saved as before.
#include "ImageFilesTestSupport.h"
#include "ImageWriteTestSupport.h"
#include "InternalTestSupport.h"
#include "KLDocumentInterface.h"
#include "VNCMSProfile.h"
#include "VNImageFilesReader.h"
#include "VNImageFilesWriter.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"
#include "VNJPEGCompressionSettings.h"
#include "VNPNGCompressionSettings.h"
#include "VNTIFFCompressionSettings.h"

#include <Magick++.h>
#include <lcms2.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
QByteArray GreySavesJpeg(int quality)
{
    VNJPEGCompressionSettings record;
    record.m_quality = quality;
    return record.Serialize();
}

QByteArray GreySavesPng(int colorSpace, int interlace)
{
    VNPNGCompressionSettings record;
    record.m_colorSpace = colorSpace;
    record.m_interlace = interlace;
    record.m_embedICCProfile = true;
    return record.Serialize();
}

QByteArray GreySavesTiff(int compression)
{
    VNTIFFCompressionSettings record;
    record.m_compression = compression;
    record.m_colorSpace = 1;
    record.m_embedICCProfile = true;
    return record.Serialize();
}

QByteArray GreySavesSRGB()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(srgb, bytes.data(), &size);
    cmsCloseProfile(srgb);
    return bytes;
}

VNCMSProfile GreySavesProfile(const QByteArray& bytes)
{
    VNCMSProfile profile;
    profile.FromByteArray(bytes);
    return profile;
}

// Every grey level, in rows and columns, opaque.
QImage GreySavesGrey(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int level = (x * 7 + y * 3) % 256;
            picture.setPixel(x, y, qRgb(level, level, level));
        }
    return picture;
}

// What a JPEG file may be off by: the largest error of its pixels as
// ImageMagick decodes them, and a few steps more, as two decoders' rounding
// of the same coefficients may differ.
int GreySavesJpegTolerance(const QImage& picture, const QString& path)
{
    return ImageFilesTest::MaxDifference(picture, ImageFilesTest::MagickPixels(path)) + 3;
}
} // namespace

class tst_ImageFilesGreySaves : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InternalTest::Init(m_dir.filePath(QStringLiteral("profiles")));
        m_srgb = GreySavesSRGB();
        QVERIFY(!m_srgb.isEmpty());
        // Wider primaries than sRGB's and gamma 2.2, as Adobe RGB has.
        m_wide = ImageFilesTest::RGBProfile("Wide test RGB", 2.2, 0.64);
    }
    void cleanupTestCase() { InternalTest::Release(); }

    // Each writer's file of a grey and of a colour picture under each RGB
    // profile opens again without a warning, with the profile kept where
    // the format holds one and the pixels saved.
    void picturesOpenAsSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("option");
        QTest::addColumn<QVariant>("optionValue");
        QTest::addColumn<bool>("holdsProfile");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<QByteArray>("profileName");
        QTest::addColumn<bool>("grey");
        struct Writer
        {
            const char* label;
            const char* name;
            QByteArray settings;
            int option;
            QVariant optionValue;
            bool holdsProfile;
            bool jpeg;
        };
        const Writer writers[] = {
            {"JPEG, record", "record.jpg", GreySavesJpeg(80), 0, QVariant(), true, 1},
            // A file size limit leaves the encoding to ImageMagick's coder.
            {"JPEG, record, file size limit", "limited.jpg", GreySavesJpeg(80), int(VNImageFilesWriter::MaxFileSize),
             QVariant(qlonglong(1) << 30), true, 1},
            {"JPEG, record quality the coder replaces", "coder.jpg", GreySavesJpeg(0), 0, QVariant(), true, 1},
            // Without a record the writer takes the format's default one.
            {"JPEG, default record", "default.jpg", QByteArray(), 0, QVariant(), true, 1},
            {"PNG, RGB", "rgb.png", GreySavesPng(2, 0), 0, QVariant(), true, 0},
            {"PNG, RGB and alpha", "rgba.png", GreySavesPng(3, 0), 0, QVariant(), true, 0},
            // Interlacing leaves the encoding to ImageMagick's coder.
            {"PNG, RGB, interlaced", "interlaced.png", GreySavesPng(2, 1), 0, QVariant(), true, 0},
            {"PNG, RGB and alpha, interlaced", "interlaced-alpha.png", GreySavesPng(3, 1), 0, QVariant(), true, 0},
            {"PNG, default record", "default.png", QByteArray(), 0, QVariant(), true, 0},
            // A record from elsewhere may name the colour form no option sets.
            {"PNG, unnamed colour form", "unnamed-form.png", GreySavesPng(1, 0), 0, QVariant(), true, 0},
            {"TIFF, LZW", "lzw.tif", GreySavesTiff(2), 0, QVariant(), true, 0},
            {"TIFF, uncompressed", "plain.tiff", GreySavesTiff(0), 0, QVariant(), true, 0},
            {"BMP", "picture.bmp", QByteArray(), 0, QVariant(), false, 0},
        };
        for (const Writer& writer : writers)
            for (const char* profile : {"sRGB", "wide"})
                for (const bool grey : {true, false})
                    QTest::addRow("%s, %s, %s", writer.label, profile, grey ? "grey" : "colour")
                        << QString::fromLatin1(writer.name) << writer.settings << writer.option << writer.optionValue
                        << writer.holdsProfile << bool(writer.jpeg) << QByteArray(profile) << grey;
    }
    void picturesOpenAsSaved()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, settings);
        QFETCH(int, option);
        QFETCH(QVariant, optionValue);
        QFETCH(bool, holdsProfile);
        QFETCH(bool, jpeg);
        QFETCH(QByteArray, profileName);
        QFETCH(bool, grey);
        const QByteArray icc = profileName == "sRGB" ? m_srgb : m_wide;
        const QImage picture = grey ? GreySavesGrey(157, 83) : ImageFilesTest::Pattern(157, 83, 9);
        const QString path = m_dir.filePath(name);
        {
            VNImageFilesWriter writer;
            if (option != 0)
                writer.SetFormatOption(QFileInfo(path).suffix(), option, optionValue);
            writer.WriteImage(ImageWriteTest::FromQImage(picture, icc), settings, path, false, nullptr);
            QCOMPARE(writer.GetLastError(), 0);
        }

        VNImageFilesReader reader;
        reader.SetKeepFileProfile(true);
        const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        if (holdsProfile)
            QVERIFY(read.GetProfile() == GreySavesProfile(icc));
        else
            QVERIFY(read.GetProfile().IsEmpty());
        const QImage pixels = ImageFilesTest::ToQImage(read);
        const int tolerance = jpeg ? GreySavesJpegTolerance(picture, path) : 0;
        const int difference = ImageFilesTest::MaxDifference(pixels, picture);
        QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("%1 > %2").arg(difference).arg(tolerance)));
    }

    // A native file of a grey document under an RGB profile opens again
    // clean, with its profile and its pixels.
    void nativeGreyDocument_data()
    {
        QTest::addColumn<QByteArray>("profileName");
        QTest::newRow("sRGB") << QByteArray("sRGB");
        QTest::newRow("wide") << QByteArray("wide");
    }
    void nativeGreyDocument()
    {
        QFETCH(QByteArray, profileName);
        const QByteArray icc = profileName == "sRGB" ? m_srgb : m_wide;
        const QImage picture = GreySavesGrey(201, 140);
        const QString path = m_dir.filePath(QStringLiteral("grey.varnx"));
        KLDocumentInterface* document = InternalTest::NewDocument();
        document->SetSize(picture.size());
        QVERIFY(document->AddLayer(QStringLiteral("Background layer"), ImageWriteTest::FromQImage(picture)));
        document->SetICCProfile(GreySavesProfile(icc));
        VNInternalIOWriter writer;
        writer.WriteDocument(document, path, QByteArray(), false, nullptr);
        InternalTest::ReleaseDocument(document);
        QCOMPARE(writer.GetLastError(), 0);

        VNInternalIOReader reader;
        reader.SetColorProfile(GreySavesProfile(icc));
        KLDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        QVERIFY(read);
        QVERIFY(read->GetICCProfile() == GreySavesProfile(icc));
        QCOMPARE(ImageFilesTest::MaxDifference(InternalTest::ToQImage(read->ComposeImage()), picture), 0);
        InternalTest::ReleaseDocument(read);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_srgb;
    QByteArray m_wide;
};

VARNEX_TEST_MAIN(tst_ImageFilesGreySaves)
#include "tst_imagefilesgreysaves.moc"
