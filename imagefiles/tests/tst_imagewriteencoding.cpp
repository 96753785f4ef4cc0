// Encoding of the general writer: pixels, the options of each format's
// record, the size and file size limits, embedded profiles, the progress it
// reports and file names that ImageMagick would otherwise read as syntax.
#include "ImageFilesTestSupport.h"
#include "ImageWriteTestSupport.h"
#include "VNImageFilesJpegEncoder.h"
#include "VNImageFilesWriter.h"
#include "VNJPEGCompressionSettings.h"
#include "VNPNGCompressionSettings.h"
#include "VNTIFFCompressionSettings.h"

#include <Magick++.h>

#include <cstdio>
#include <cstring>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>

namespace
{
// Fields not set here keep the record's defaults, so two records made with the same quality differ
// in the DCT method alone.
QByteArray EncodingJPEG(int dctMethod, int quality = 75)
{
    VNJPEGCompressionSettings record;
    record.m_dctMethod = dctMethod;
    record.m_quality = quality;
    return record.Serialize();
}

// Colour space 0 gives a greyscale file, 2 RGB and 3 RGB with alpha, as pngPixelFormats checks.
// The level defaults to 1, the level of the fallback record.
QByteArray EncodingPNG(int colorSpace, bool embed, int level = 1)
{
    VNPNGCompressionSettings record;
    record.m_colorSpace = colorSpace;
    record.m_embedICCProfile = embed;
    record.m_compressionLevel = level;
    return record.Serialize();
}

// Compression 0 is none, 1 PackBits and 2 LZW, as tiffCompression checks. Colour space 1 is used
// for RGB and 2 for CMYK.
QByteArray EncodingTIFF(int compression, int colorSpace, bool embed)
{
    VNTIFFCompressionSettings record;
    record.m_compression = compression;
    record.m_colorSpace = colorSpace;
    record.m_embedICCProfile = embed;
    return record.Serialize();
}

// The picture in a file, decoded from its bytes, so that no part of the
// name is read as ImageMagick syntax.
Magick::Image EncodingDecode(const QString& path)
{
    const QByteArray bytes = ImageWriteTest::FileBytes(path);
    Magick::Image image;
    image.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    return image;
}

QImage EncodingPixels(const QString& path)
{
    Magick::Image image = EncodingDecode(path);
    // Format_ARGB32 takes 4 bytes per pixel, so its rows have no padding and ImageMagick can fill
    // the image as one block. On a little-endian machine the bytes of a QRgb lie in the order B,
    // G, R, A, which is the map asked for.
    QImage result(int(image.columns()), int(image.rows()), QImage::Format_ARGB32);
    image.write(0, 0, image.columns(), image.rows(), "BGRA", Magick::CharPixel, result.bits());
    return result;
}
} // namespace

// Most tests save through Write, which uses a fresh writer and no prompt, and then decode the
// bytes of the file with EncodingDecode or look at them directly. The profile tests for chunks and
// the MCU test call the JPEG encoder itself, to control its bands and see its stream.
class tst_ImageWriteEncoding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
        m_profile = ImageFilesTest::RGBProfile("writer test RGB", 2.2, 0.62);
    }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void losslessFormatsKeepThePixels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("associatedAlpha");
        QTest::newRow("png, fallback record") << "fallback.png" << QByteArray() << false;
        QTest::newRow("png, level 9") << "level9.png" << EncodingPNG(3, true, 9) << false;
        QTest::newRow("bmp") << "pixels.bmp" << QByteArray() << false;
        QTest::newRow("tiff, PackBits") << "packbits.tif" << EncodingTIFF(1, 1, false) << true;
        QTest::newRow("tiff, LZW") << "lzw.tiff" << EncodingTIFF(2, 1, false) << true;
        // The upper case suffix also checks that the format is found without regard to case.
        QTest::newRow("tiff, uncompressed") << "plain.TIF" << EncodingTIFF(0, 1, true) << true;
    }
    void losslessFormatsKeepThePixels()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, settings);
        QFETCH(bool, associatedAlpha);
        // No pixel may have alpha 0, since the tolerance below divides by the alpha.
        const QImage source = ImageWriteTest::Gradient(300, 200, 1);
        const QString path = m_dir.filePath(name);
        QCOMPARE(Write(ImageWriteTest::FromQImage(source), settings, path), 0);
        const QImage written = EncodingPixels(path);
        QCOMPARE(written.size(), source.size());
        // The pixels are checked in plain code and the first one off is
        // named: a check macro per pixel would cost more than the save.
        for (int y = 0; y < source.height(); ++y)
        {
            const auto* sourceRow = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            const auto* writtenRow = reinterpret_cast<const QRgb*>(written.constScanLine(y));
            for (int x = 0; x < source.width(); ++x)
            {
                const QRgb s = sourceRow[x];
                const QRgb w = writtenRow[x];
                // Associated alpha stores colour times alpha in a byte: a
                // colour comes back within one step of the stored value.
                const int tolerance = associatedAlpha ? 1 + 255 / qAlpha(s) : 0;
                // Alpha must match exactly in each format. Only the colours are given a tolerance,
                // and only where the file stores them multiplied by alpha. An alpha of 255 allows
                // a difference of 2, an alpha of 100 one of 3, and an alpha of 1 allows 256, so
                // there the colour is not checked at all.
                bool kept = qAlpha(w) == qAlpha(s);
                for (int shift : {0, 8, 16})
                    kept = kept && std::abs(int((s >> shift) & 255) - int((w >> shift) & 255)) <= tolerance;
                if (!kept)
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2: written %3, source %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(w, 8, 16, QLatin1Char('0'))
                                         .arg(s, 8, 16, QLatin1Char('0'))));
            }
        }
    }

    void jpegRecordDefaults()
    {
        const QString path = m_dir.filePath(QStringLiteral("defaults.jpg"));
        // Empty settings stand for the fallback record here: quality 75, not progressive, DCT
        // method "fastest".
        QCOMPARE(Write(ImageWriteTest::FromQImage(ImageWriteTest::Noise(64, 48)), QByteArray(), path), 0);
        Magick::Image image = EncodingDecode(path);
        QCOMPARE(image.quality(), size_t(75));
        QCOMPARE(image.interlaceType(), Magick::NoInterlace);
        // "fastest" is the fast integer method of the encoder.
        const QByteArray fast = ImageWriteTest::FileBytes(path);
        // The second record names the fast integer method outright and shares the other defaults.
        // Equal files also need Noise to give the same picture for the same size on each call.
        QCOMPARE(Write(ImageWriteTest::FromQImage(ImageWriteTest::Noise(64, 48)), EncodingJPEG(1), path), 0);
        QCOMPARE(ImageWriteTest::FileBytes(path), fast);
    }

    // JPEG keeps no transparency: transparent areas come out white, half
    // transparent ones lightened, opaque ones as they are; with or without
    // a record.
    void jpegTransparencyOverWhite_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("record") << EncodingJPEG(0, 95);
        QTest::newRow("no record") << QByteArray();
    }
    void jpegTransparencyOverWhite()
    {
        QFETCH(QByteArray, record);
        // Three areas of 16 columns each: transparent, half transparent black, opaque red. An edge
        // at a multiple of 16 keeps the areas in separate MCUs even with halved colour resolution,
        // so they do not bleed into one another.
        QImage picture(48, 16, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < 16; ++y)
            for (int x = 16; x < 48; ++x)
                picture.setPixel(x, y, x < 32 ? qRgba(0, 0, 0, 128) : qRgba(200, 20, 20, 255));
        const QString path = m_dir.filePath(QStringLiteral("transparent.jpg"));
        QCOMPARE(Write(ImageWriteTest::FromQImage(picture), record, path), 0);
        const QImage written = EncodingPixels(path);
        // JPEG is lossy, so each channel may be off by 12. The pixels compared lie in the middle
        // of their areas.
        const auto near = [](QRgb actual, QRgb expected) {
            return qAbs(qRed(actual) - qRed(expected)) <= 12 && qAbs(qGreen(actual) - qGreen(expected)) <= 12
                && qAbs(qBlue(actual) - qBlue(expected)) <= 12;
        };
        QVERIFY2(near(written.pixel(8, 8), qRgb(255, 255, 255)), qPrintable(QString::number(written.pixel(8, 8), 16)));
        // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127 in each channel.
        QVERIFY2(near(written.pixel(24, 8), qRgb(127, 127, 127)), qPrintable(QString::number(written.pixel(24, 8), 16)));
        QVERIFY2(near(written.pixel(40, 8), qRgb(200, 20, 20)), qPrintable(QString::number(written.pixel(40, 8), 16)));
    }

    void withoutRecordImageMagickDecides()
    {
        // The pixels reach ImageMagick as they are: the file equals what
        // Magick++ writes of the same bytes with its own defaults.
        const QImage source = ImageWriteTest::Noise(96, 64);
        const QString path = m_dir.filePath(QStringLiteral("imagemagick.jpg"));
        VNImageFilesWriter writer;
        // This overload takes no settings at all, and no record is applied. Passing an empty
        // QByteArray, as Write does, would bring in the fallback record instead.
        writer.WriteImage(ImageWriteTest::FromQImage(source), path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        Magick::Image reference(size_t(source.width()), size_t(source.height()), "BGRA", Magick::CharPixel,
                                 source.constBits());
        // Set to 8 bits per channel to match the samples, as both files have to agree byte for
        // byte.
        reference.depth(8);
        Magick::Blob blob;
        reference.write(&blob, "JPEG");
        QCOMPARE(ImageWriteTest::FileBytes(path),
                 QByteArray(static_cast<const char*>(blob.data()), int(blob.length())));
    }

    // With a record, opaque pixels give the very file that ImageMagick's coder
    // writes of them with the same settings: quality, subsampling (full from
    // quality 90 on), DCT method, progression, optimised tables, the profile
    // and a grey file for grey pixels without a profile. The bands are
    // encoded apart: sizes not a multiple of a band or an MCU, one row, one
    // column, a band and a row, and more bands than the pool has threads.
    void jpegRecordAsImageMagickWrites_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("dctMethod");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<bool>("profile");
        // The red channel is copied into green and blue, so each pixel is a true grey, while
        // neighbouring pixels still differ as noise does.
        QImage grey = ImageWriteTest::Noise(203, 77);
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                grey.setPixel(x, y, qRgb(qRed(grey.pixel(x, y)), qRed(grey.pixel(x, y)), qRed(grey.pixel(x, y))));
        // One opaque picture that is tall enough for many bands and has a width that is no
        // multiple of 8 or 16.
        const QImage tall = ImageWriteTest::Gradient(301, 2100, 255);
        QTest::newRow("defaults") << ImageWriteTest::Noise(130, 97) << 75 << 3 << false << false;
        QTest::newRow("quality 90, islow, progressive") << ImageWriteTest::Noise(131, 50) << 90 << 0 << true << false;
        QTest::newRow("quality 40, float, profile") << ImageWriteTest::Noise(64, 129) << 40 << 2 << false << true;
        QTest::newRow("grey") << grey << 75 << 1 << false << false;
        QTest::newRow("grey, profile") << grey << 75 << 1 << false << true;
        QTest::newRow("many bands") << tall << 85 << 3 << false << true;
        // Full resolution colour: the tables come from counts made in parts
        // of the picture at once, each part's first block coded against the
        // last block of the part above. Flat colour under two steps leaves
        // that difference at 0, a size no other block of the file has unless
        // a part's first block is coded against another.
        QTest::newRow("many bands, full colour") << ImageWriteTest::Noise(301, 2100) << 90 << 0 << false << false;
        QImage steps(301, 2100, QImage::Format_ARGB32);
        steps.fill(qRgb(170, 150, 150));
        // The two steps are the first two rows of 8 x 8 blocks. From row 16 on the colour is
        // constant, so a block coded against its real predecessor has a difference of 0.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < steps.width(); ++x)
                steps.setPixel(x, y, y < 8 ? qRgb(128, 128, 128) : qRgb(180, 160, 170));
        QTest::newRow("many bands, flat full colour") << steps << 90 << 0 << false << false;
        QTest::newRow("one row") << ImageWriteTest::Noise(300, 1) << 90 << 0 << false << false;
        QTest::newRow("one column, subsampled") << ImageWriteTest::Noise(1, 300) << 75 << 0 << false << false;
        QTest::newRow("a band and a row, subsampled") << ImageWriteTest::Noise(37, 129) << 75 << 0 << false << false;
        QTest::newRow("a band and a row, progressive")
            << ImageWriteTest::Noise(50, 257) << 95 << 0 << true << false;
        // scaled() uses the fast transformation by default, which repeats pixels instead of
        // blending them, so the result is as grey as its source.
        QImage greyBands = grey.scaled(203, 300);
        QTest::newRow("grey, several bands") << greyBands << 60 << 0 << false << false;
        // Grey bands composed before the one coloured pixel is met give a
        // colour file all the same.
        greyBands.setPixel(202, 299, qRgb(40, 41, 40));
        // The row above keeps its grey picture: setPixel detached greyBands from the copy stored
        // in the table.
        QTest::newRow("grey but the last pixel, several bands") << greyBands << 60 << 0 << false << false;
    }
    void jpegRecordAsImageMagickWrites()
    {
        QFETCH(QImage, picture);
        QFETCH(int, quality);
        QFETCH(int, dctMethod);
        QFETCH(bool, progressive);
        QFETCH(bool, profile);
        // Indexed by the record's m_dctMethod, so the order of the names has to follow the values
        // of that field.
        static const char* const methods[] = {"islow", "ifast", "float", "fastest"};
        VNJPEGCompressionSettings record;
        record.m_quality = quality;
        record.m_dctMethod = dctMethod;
        record.m_progressive = progressive;
        const QByteArray icc = profile ? m_profile : QByteArray();
        const QString path = m_dir.filePath(QStringLiteral("asmagick.jpg"));
        QCOMPARE(Write(ImageWriteTest::FromQImage(picture, icc), record.Serialize(), path), 0);

        // The conversion ensures 4 bytes per pixel in the order "BGRA" for the reference, whatever
        // format the row's picture has.
        const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
        Magick::Image reference(size_t(pixels.width()), size_t(pixels.height()), "BGRA", Magick::CharPixel,
                                pixels.constBits());
        reference.depth(8);
        // Without its alpha channel the reference is taken as an opaque picture, which is the case
        // this test compares.
        reference.matte(false);
        reference.quality(size_t(quality));
        reference.defineValue("jpeg", "dct-method", methods[dctMethod]);
        // For JPEG, ImageMagick writes a progressive file when plane interlacing is set.
        if (progressive)
            reference.interlaceType(Magick::PlaneInterlace);
        if (profile)
        {
            // An RGB profile is only embedded with colour samples.
            reference.iccColorProfile(Magick::Blob(icc.constData(), size_t(icc.size())));
            reference.type(Magick::TrueColorType);
        }
        Magick::Blob blob;
        reference.write(&blob, "JPEG");
        // The comparison covers the whole file, so a change to a table, a marker or the order of
        // segments in the encoder shows here even if the pixels stay the same.
        QCOMPARE(ImageWriteTest::FileBytes(path),
                 QByteArray(static_cast<const char*>(blob.data()), int(blob.length())));
    }

    void dctMethods()
    {
        const ImageWriteTest::Image image = ImageWriteTest::FromQImage(ImageWriteTest::Noise(128, 96));
        QMap<int, QByteArray> files;
        // 0 to 3 are the known methods, 7 is one that no record should hold.
        for (int method : {0, 1, 2, 3, 7})
        {
            const QString path = m_dir.filePath(QStringLiteral("dct%1.jpg").arg(method));
            QCOMPARE(Write(image, EncodingJPEG(method), path), 0);
            files.insert(method, ImageWriteTest::FileBytes(path));
        }
        // An unlisted method is the encoder's default, the integer method.
        QCOMPARE(files[7], files[0]);
        // "fastest" is another name for the fast integer method, so 3 and 1 must give the same
        // file.
        QCOMPARE(files[3], files[1]);
        // The three real methods round differently. Were two of these files equal, the setting
        // would not have reached the encoder.
        QVERIFY(files[0] != files[1]);
        QVERIFY(files[0] != files[2]);
        QVERIFY(files[1] != files[2]);
    }

    void jpegFileSizeLimit()
    {
        const ImageWriteTest::Image image = ImageWriteTest::FromQImage(ImageWriteTest::Noise(640, 480));
        const QString free = m_dir.filePath(QStringLiteral("free.jpg"));
        QCOMPARE(Write(image, EncodingJPEG(3, 95), free), 0);
        // Without this the limit could be met by chance: the same picture and quality must first
        // exceed 200000 bytes when no limit is set.
        QVERIFY(QFileInfo(free).size() > 200000);
        const QString limited = m_dir.filePath(QStringLiteral("limited.jpg"));
        // The limit is given in bytes. It wins over the quality 95 of the record.
        QCOMPARE(Write(image, EncodingJPEG(3, 95), limited, {MaxFileSize, QVariant(qlonglong(200000))}), 0);
        QVERIFY(QFileInfo(limited).size() <= 200000);
        QVERIFY(QFileInfo(limited).size() > 0);
    }

    // The profile goes into as few APP2 chunks as hold it, numbered and
    // counted, none of them empty, whatever its size.
    void jpegProfileChunks_data()
    {
        // The length field of a segment is 16 bits and counts its own 2 bytes. Taking off those,
        // the 12 byte tag and the chunk's number and count leaves 65535 - 2 - 12 - 2 = 65519 bytes
        // of profile per chunk.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chunks");
        QTest::newRow("1 byte") << 1 << 1;
        QTest::newRow("one byte short of a chunk") << 65518 << 1;
        QTest::newRow("one chunk") << 65519 << 1;
        QTest::newRow("one byte over a chunk") << 65520 << 2;
        QTest::newRow("two chunks") << 2 * 65519 << 2;
        // The count is a single byte, so 255 chunks are the limit, 255 * 65519 = 16707345 bytes.
        // One byte more is the case of jpegProfileTooLarge.
        QTest::newRow("the most chunks a count holds") << 255 * 65519 << 255;
    }
    void jpegProfileChunks()
    {
        QFETCH(int, size);
        QFETCH(int, chunks);
        VNImageFilesJpegEncoder::Settings settings;
        settings.iccProfile.resize(size);
        char* profile = settings.iccProfile.data();
        // i * 7 alone would repeat every 256 bytes. The slowly growing i / 251 breaks that period,
        // so chunks that are swapped, repeated or shifted change the joined profile.
        for (int i = 0; i < size; ++i)
            profile[i] = char(i * 7 + i / 251);
        const QString path = m_dir.filePath(QStringLiteral("chunks.jpg"));
        // An 8 x 8 picture of one flat colour with 3 bytes per pixel. It is encoded as a single
        // band, so the callback can copy the whole buffer.
        const QByteArray samples(8 * 8 * 3, '\x40');
        {
            FILE* stream = std::fopen(QFile::encodeName(path).constData(), "wb");
            QVERIFY(stream);
            QString error;
            const bool written = VNImageFilesJpegEncoder::Encode(
                stream, 8, 8, settings, 8,
                [&](int, uchar* band) {
                    std::memcpy(band, samples.constData(), size_t(samples.size()));
                    return true;
                },
                error);
            // Closed before the check, which returns on failure, and before the file is read back,
            // so that buffered bytes have reached it.
            std::fclose(stream);
            QVERIFY2(written, qPrintable(error));
        }
        const QByteArray bytes = ImageWriteTest::FileBytes(path);
        // The length is given because the tag includes its closing zero byte. Without it the text
        // would end after 11 bytes.
        const QByteArray tag("ICC_PROFILE\0", 12);
        QList<QByteArray> found;
        // The markers up to the start of the scan.
        for (int at = 2; at + 4 <= bytes.size() && uchar(bytes[at]) == 0xFF && uchar(bytes[at + 1]) != 0xDA;)
        {
            // The length is big-endian and counts its own 2 bytes. The payload therefore has
            // length - 2 bytes and the next marker is 2 + length further on. A full chunk has
            // length 65535 and a payload of 65533 bytes, 14 of them tag, number and count.
            const int length = int(uchar(bytes[at + 2])) << 8 | int(uchar(bytes[at + 3]));
            const QByteArray payload = bytes.mid(at + 4, length - 2);
            if (uchar(bytes[at + 1]) == 0xE2 && payload.startsWith(tag))
            {
                // Chunk numbers start at 1 and must come in order, while each chunk carries the
                // same total.
                QCOMPARE(int(uchar(payload[12])), found.size() + 1);
                QCOMPARE(int(uchar(payload[13])), chunks);
                QVERIFY(payload.size() > 14);
                found.append(payload.mid(14));
            }
            at += 2 + length;
        }
        QCOMPARE(found.size(), chunks);
        // The chunks joined in file order must give back the profile, so no byte is lost or
        // doubled at a border.
        QCOMPARE(found.join(), settings.iccProfile);
    }

    // A profile beyond 255 chunks cannot be counted in them: the encoding
    // fails with a message that says so and writes nothing.
    void jpegProfileTooLarge()
    {
        VNImageFilesJpegEncoder::Settings settings;
        // One byte more than 255 full chunks hold, so a 256th would be needed, a number that the
        // count byte cannot store.
        settings.iccProfile = QByteArray(255 * 65519 + 1, '\x5a');
        const QString path = m_dir.filePath(QStringLiteral("too-large-profile.jpg"));
        const QByteArray samples(8 * 8 * 3, '\x40');
        int bands = 0;
        FILE* stream = std::fopen(QFile::encodeName(path).constData(), "wb");
        QVERIFY(stream);
        QString error;
        const bool written = VNImageFilesJpegEncoder::Encode(
            stream, 8, 8, settings, 8,
            [&](int, uchar* band) {
                ++bands;
                std::memcpy(band, samples.constData(), size_t(samples.size()));
                return true;
            },
            error);
        // The position has to be taken while the stream is open. 0 shows that not even the start
        // marker was written.
        const long end = std::ftell(stream);
        std::fclose(stream);
        QVERIFY(!written);
        QVERIFY2(error.contains(QLatin1String("colour profile")), qPrintable(error));
        QCOMPARE(end, 0L);
        // The profile is refused before the first band is asked for, so no pixels are composed for
        // a file that cannot be made.
        QCOMPARE(bands, 0);
    }

    // Bands of a subsampled picture that would start inside an MCU row are
    // refused before anything is written; a picture of one band takes any.
    void jpegBandsStartOnMcuRows_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("written");
        // With colour at half resolution an MCU row is 16 pixel rows. A second band would start at
        // row 8, inside the first MCU row. A picture of 8 rows has no second band, so the same
        // band height is accepted.
        QTest::newRow("one band of 8 rows") << 8 << true;
        QTest::newRow("bands of 8 rows") << 24 << false;
    }
    void jpegBandsStartOnMcuRows()
    {
        QFETCH(int, height);
        QFETCH(bool, written);
        const QString path = m_dir.filePath(QStringLiteral("mcu-rows.jpg"));
        const QByteArray samples(8 * 8 * 3, '\x40');
        FILE* stream = std::fopen(QFile::encodeName(path).constData(), "wb");
        QVERIFY(stream);
        QString error;
        // Default settings are enough here, as they subsample the colour.
        const bool done = VNImageFilesJpegEncoder::Encode(
            stream, 8, height, VNImageFilesJpegEncoder::Settings(), 8,
            [&](int, uchar* band) {
                std::memcpy(band, samples.constData(), size_t(samples.size()));
                return true;
            },
            error);
        const long end = std::ftell(stream);
        std::fclose(stream);
        QCOMPARE(done, written);
        // Result, stream and message have to agree: success writes bytes and leaves the message
        // empty, a refusal writes nothing and gives a reason.
        QCOMPARE(end > 0, written);
        QCOMPARE(error.isEmpty(), written);
    }

    // A document whose profile no JPEG file can hold fails to save as JPEG,
    // whichever encoder writes it, and leaves no file behind.
    void jpegWriteRefusesProfileTooLarge_data()
    {
        QTest::addColumn<bool>("sizeLimit");
        QTest::newRow("own encoder") << false;
        // A file size limit leaves the encoding to ImageMagick's coder.
        QTest::newRow("ImageMagick's coder") << true;
    }
    void jpegWriteRefusesProfileTooLarge()
    {
        QFETCH(bool, sizeLimit);
        // A description of 8.5 million characters, stored as UTF-16; made
        // once for both rows.
        static const QByteArray profile =
            ImageFilesTest::RGBProfile(std::string(8500000, 'd').c_str(), 2.2);
        // 8500000 characters of 2 bytes are 17000000 bytes, more than the 16707345 that 255 chunks
        // hold. The check guards the test itself: with a smaller profile the save would rightly
        // succeed.
        QVERIFY(profile.size() > 255 * 65519);
        const QString path = m_dir.filePath(QStringLiteral("profile-too-large.jpg"));
        const ImageWriteTest::Image image = ImageWriteTest::FromQImage(ImageWriteTest::Gradient(40, 30, 255), profile);
        // The size limit serves only to choose the encoder. The picture is far too small for it to
        // matter otherwise.
        const int status = sizeLimit ? Write(image, EncodingJPEG(3, 95), path, {MaxFileSize, QVariant(qlonglong(200000))})
                                     : Write(image, EncodingJPEG(3, 95), path);
        QVERIFY(status != 0);
        QVERIFY(!QFileInfo::exists(path));
    }

    void pngPixelFormats_data()
    {
        QTest::addColumn<int>("colorSpace");
        QTest::addColumn<int>("colorType");
        QTest::addColumn<bool>("profile");
        // Each row asks for the profile. An RGB profile does not describe grey samples, so the
        // greyscale file must go without it.
        QTest::newRow("greyscale, never a profile") << 0 << 0 << false;
        QTest::newRow("RGB 8 bit") << 2 << 2 << true;
        QTest::newRow("RGB 8 bit with alpha") << 3 << 6 << true;
    }
    void pngPixelFormats()
    {
        QFETCH(int, colorSpace);
        QFETCH(int, colorType);
        QFETCH(bool, profile);
        const QString path = m_dir.filePath(QStringLiteral("format%1.png").arg(colorSpace));
        QCOMPARE(Write(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(64, 32, 255), m_profile),
                       EncodingPNG(colorSpace, true), path),
                 0);
        const QByteArray bytes = ImageWriteTest::FileBytes(path);
        QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
        // Byte 24 is the bit depth and byte 25 the colour type of IHDR, after 8 bytes of
        // signature, 8 of chunk length and type, and 8 of width and height.
        QCOMPARE(int(uchar(bytes.at(24))), 8);
        QCOMPARE(int(uchar(bytes.at(25))), colorType);
        QCOMPARE(bytes.contains("iCCP"), profile);
    }

    // RGB and RGB with alpha are encoded in strips on the pool at every
    // level: a picture of several strips with every byte value and every
    // alpha reads back in ImageMagick and in Qt with the pixels written (RGB
    // without their alpha), and with the profile.
    void pngStripsReadBack_data()
    {
        QTest::addColumn<int>("colorSpace");
        QTest::addColumn<int>("level");
        // Level 0 stores the data without compressing it, 9 compresses most. Each level has to
        // join its strips into one valid stream.
        for (int level : {0, 1, 6, 9})
        {
            QTest::newRow(qPrintable(QStringLiteral("RGB with alpha, level %1").arg(level))) << 3 << level;
            QTest::newRow(qPrintable(QStringLiteral("RGB, level %1").arg(level))) << 2 << level;
        }
    }
    void pngStripsReadBack()
    {
        QFETCH(int, colorSpace);
        QFETCH(int, level);
        const QImage source = ImageWriteTest::Gradient(900, 1000, 0);
        const QString path = m_dir.filePath(QStringLiteral("strips.png"));
        QCOMPARE(Write(ImageWriteTest::FromQImage(source, m_profile), EncodingPNG(colorSpace, true, level), path), 0);
        QImage expected = source;
        // Saving without alpha must only drop it. The expected colours stay as they are and are
        // not blended with a background, unlike in JPEG.
        if (colorSpace == 2)
            for (int y = 0; y < expected.height(); ++y)
            {
                QRgb* row = reinterpret_cast<QRgb*>(expected.scanLine(y));
                for (int x = 0; x < expected.width(); ++x)
                    row[x] |= 0xff000000u;
            }
        QCOMPARE(EncodingPixels(path), expected);
        QImage qt;
        QVERIFY(qt.load(path, "PNG"));
        // Qt may load a file without alpha in another format, so both sides are brought to ARGB32
        // before they are compared.
        QCOMPARE(qt.convertToFormat(QImage::Format_ARGB32), expected);
        const Magick::Blob icc = EncodingDecode(path).iccColorProfile();
        QCOMPARE(QByteArray(static_cast<const char*>(icc.data()), int(icc.length())), m_profile);
    }

    // Each strip of the PNG encoder reads its rows out of the tiles on a pool
    // thread of its own; with as many threads as a large workstation has
    // (more than the picture's strips of about 26 rows), a picture 10,000
    // pixels wide still saves and reads back with its pixels.
    void pngManyPoolThreads_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("64 threads") << 64;
        QTest::newRow("128 threads") << 128;
    }
    void pngManyPoolThreads()
    {
        QFETCH(int, threads);
        const QImage source = ImageWriteTest::Gradient(10000, 3400, 0);
        QThreadPool* pool = QThreadPool::globalInstance();
        // The global pool is shared by the whole process, so its size is remembered and put back.
        const int before = pool->maxThreadCount();
        pool->setMaxThreadCount(threads);
        const QString path = m_dir.filePath(QStringLiteral("wide.png"));
        const int status = Write(ImageWriteTest::FromQImage(source), EncodingPNG(3, false, 1), path);
        // Restored before the first check: QCOMPARE returns on failure and would leave the later
        // tests with the changed pool.
        pool->setMaxThreadCount(before);
        QCOMPARE(status, 0);
        QImage read;
        QVERIFY(read.load(path, "PNG"));
        QVERIFY(read.convertToFormat(QImage::Format_ARGB32) == source);
    }

    void tiffCompression_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("tag");
        QTest::newRow("uncompressed") << 0 << 1;
        QTest::newRow("PackBits") << 1 << 32773;
        QTest::newRow("LZW") << 2 << 5;
        // An unknown compression value falls back to an uncompressed file and does not make the
        // save fail.
        QTest::newRow("unknown value") << 9 << 1;
    }
    void tiffCompression()
    {
        QFETCH(int, compression);
        QFETCH(int, tag);
        const QString path = m_dir.filePath(QStringLiteral("compression%1.tif").arg(compression));
        QCOMPARE(Write(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(64, 32, 255)),
                       EncodingTIFF(compression, 1, false), path),
                 0);
        const QByteArray bytes = ImageWriteTest::FileBytes(path);
        // "II" marks little-endian byte order, which TiffTag takes for granted.
        QVERIFY(bytes.startsWith("II*"));
        // Tag 259 is the compression and 258 the bits per sample. An RGB file has one bit count
        // for each channel, so TiffTag follows an offset to reach the first.
        QCOMPARE(TiffTag(bytes, 259), tag);
        QCOMPARE(TiffTag(bytes, 258), 8);
    }

    void tiffCMYKWithoutProfile()
    {
        const QString path = m_dir.filePath(QStringLiteral("cmyk.tif"));
        QCOMPARE(Write(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(64, 32, 255), m_profile),
                       EncodingTIFF(2, 2, true), path),
                 0);
        Magick::Image image = EncodingDecode(path);
        QCOMPARE(image.colorSpace(), Magick::CMYKColorspace);
        // The record asks for the profile, but it describes RGB and the samples are CMYK, so it
        // must be left out.
        QCOMPARE(image.iccColorProfile().length(), size_t(0));
        // Photometric interpretation "separated".
        QCOMPARE(TiffTag(ImageWriteTest::FileBytes(path), 262), 5);
    }

    void embeddedProfile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("embedded");
        // The JPEG record has no switch for the profile, so it is embedded even with empty
        // settings. PNG and TIFF embed it only when their record says so.
        QTest::newRow("jpeg, always") << "icc.jpg" << QByteArray() << true;
        QTest::newRow("png, asked") << "icc.png" << EncodingPNG(3, true) << true;
        QTest::newRow("png, not asked") << "plain.png" << EncodingPNG(3, false) << false;
        QTest::newRow("png greyscale, asked") << "grey.png" << EncodingPNG(0, true) << false;
        QTest::newRow("tiff RGB, asked") << "icc.tif" << EncodingTIFF(1, 1, true) << true;
        QTest::newRow("tiff RGB, not asked") << "plain.tif" << EncodingTIFF(1, 1, false) << false;
        QTest::newRow("bmp, no record") << "icc.bmp" << QByteArray() << false;
    }
    void embeddedProfile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, settings);
        QFETCH(bool, embedded);
        const QString path = m_dir.filePath(name);
        QCOMPARE(Write(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(40, 30, 255), m_profile), settings, path),
                 0);
        const Magick::Blob icc = EncodingDecode(path).iccColorProfile();
        const QByteArray bytes(static_cast<const char*>(icc.data()), int(icc.length()));
        // A file without a profile gives a blob of length 0, which compares equal to an empty
        // array.
        QCOMPARE(bytes, embedded ? m_profile : QByteArray());
    }

    void sizeLimit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<QSize>("written");
        // The smaller of 100 / 400 and 100 / 200 scales both sides: 400 x 200 becomes 100 x 50.
        // The limit is a box to fit into, not the size to produce.
        QTest::newRow("fits 100 x 100") << QSize(400, 200) << QVariant(QSize(100, 100)) << QSize(100, 50);
        QTest::newRow("0 x 50 ignored") << QSize(400, 200) << QVariant(QSize(0, 50)) << QSize(400, 200);
        // A limit never enlarges a picture.
        QTest::newRow("larger than the image") << QSize(400, 200) << QVariant(QSize(500, 300)) << QSize(400, 200);
        QTest::newRow("not a QSize") << QSize(400, 200) << QVariant(QStringLiteral("100x100")) << QSize(400, 200);
        QTest::newRow("no limit") << QSize(400, 200) << QVariant() << QSize(400, 200);
        // The ratio is 100 / 10000, so the height of 1 would become 0.01 and round to 0. It is
        // held at 1, as a picture needs at least one row.
        QTest::newRow("a side rounded to 0 keeps 1") << QSize(10000, 1) << QVariant(QSize(100, 100)) << QSize(100, 1);
    }
    void sizeLimit()
    {
        QFETCH(QSize, size);
        QFETCH(QVariant, limit);
        QFETCH(QSize, written);
        const QString path = m_dir.filePath(QStringLiteral("limit.bmp"));
        QCOMPARE(Write(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(size.width(), size.height(), 255)),
                       QByteArray(), path, {MaxImageSize, limit}),
                 0);
        Magick::Image image = EncodingDecode(path);
        QCOMPARE(QSize(int(image.columns()), int(image.rows())), written);
    }

    void everySuffixHasItsCoder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("coder");
        const char* const rows[][2] = {{"a.bmp", "BMP"},   {"a.pbm", "PBM"},   {"a.pgm", "PGM"},  {"a.ppm", "PPM"},
                                       {"a.xbm", "XBM"},   {"a.xpm", "XPM"},   {"a.jpg", "JPEG"}, {"a.jpeg", "JPEG"},
                                       {"a.jpe", "JPEG"},  {"a.png", "PNG"},   {"a.tiff", "TIFF"}, {"a.tif", "TIFF"},
                                       {"UPPER.PNG", "PNG"}, {"Mixed.JpG", "JPEG"}, {"gif.jpeg.bmp", "BMP"}};
        for (const auto& row : rows)
            QTest::newRow(row[0]) << row[0] << row[1];
    }
    void everySuffixHasItsCoder()
    {
        QFETCH(QString, name);
        QFETCH(QString, coder);
        const QString path = m_dir.filePath(name);
        QCOMPARE(Write(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(24, 16, 255)), QByteArray(), path), 0);
        Magick::Image image = EncodingDecode(path);
        QCOMPARE(QString::fromStdString(image.magick()), coder);
        QCOMPARE(QSize(int(image.columns()), int(image.rows())), QSize(24, 16));
    }

    void damagedRecordsStillWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("logLines");
        const QByteArray png = EncodingPNG(2, true);
        // A record that belongs to another format is reported once in the log, and the write goes
        // on.
        QTest::newRow("jpeg, a PNG record") << "foreign.jpg" << png << 1;
        QTest::newRow("tiff, random bytes") << "random.tif" << QByteArray::fromHex("000000046162") << 1;
        // The tag and nothing else: the fields read as 0.
        QTest::newRow("png, cut after the tag") << "cut.png" << png.left(66) << 0;
        // Empty settings are the normal way to ask for the fallback record, so they are not logged
        // as damage.
        QTest::newRow("png, empty") << "empty.png" << QByteArray() << 0;
    }
    void damagedRecordsStillWrite()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, settings);
        QFETCH(int, logLines);
        // The log has to be collected from before the write, or the line looked for would be
        // missed.
        ImageWriteTest::WriteLog log;
        const QString path = m_dir.filePath(name);
        QCOMPARE(Write(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(24, 16, 255)), settings, path), 0);
        QCOMPARE(EncodingDecode(path).columns(), size_t(24));
        QCOMPARE(log.Count(QStringLiteral("Wrong data to restore file options.")), logLines);
    }

    void progressRunsUpTo100()
    {
        VNImageFilesWriter writer;
        // The spies are connected before the write starts, so the first value, 0, is recorded too.
        QSignalSpy values(&writer, &VNImageFileWriter::WriteProgressChanged);
        QSignalSpy ranges(&writer, &VNImageFileWriter::WriteProgressRangeChanged);
        QSignalSpy stages(&writer, &VNImageFileWriter::ProgressStageChanged);
        writer.WriteImage(ImageWriteTest::FromQImage(ImageWriteTest::Noise(300, 400)), EncodingPNG(3, false),
                          m_dir.filePath(QStringLiteral("progress.png")), false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        // The last values may arrive only once events are processed, so the test waits for them
        // instead of reading the list at once.
        QTRY_VERIFY(!values.isEmpty() && values.last().at(0).toInt() >= 90);
        QCOMPARE(values.first().at(0).toInt(), 0);
        int previous = -1;
        bool encoderReported = false;
        for (const QVariantList& value : values)
        {
            const int v = value.at(0).toInt();
            // Each value must be larger than the one before: a repeated value fails as well as a
            // falling one.
            QVERIFY(v > previous && v <= 100);
            // Some value above 30 shows that progress is also reported while the encoder works,
            // beyond the early part of the save.
            encoderReported = encoderReported || v > 30;
            previous = v;
        }
        QVERIFY(encoderReported);
        QVERIFY(ranges.isEmpty());
        QVERIFY(stages.isEmpty());
    }

    void namesAreWrittenExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("percent") << "a%d.png";
        QTest::newRow("frame brackets") << "b[1].png";
        QTest::newRow("coder prefix") << "png:c.bmp";
        QTest::newRow("non-ASCII") << QStringLiteral("\u00e4rger \u00fc\u4e2d.png");
        QTest::newRow("leading colon") << ":d.png";
    }
    void namesAreWrittenExactly()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The name is relative: it is the only entry of the current folder.
        const QString current = QDir::currentPath();
        // The current folder is a setting of the whole process. The relative name lets the test's
        // prefix or colon stand at the very start of the string the writer gets, which an absolute
        // path would hide.
        QVERIFY(QDir::setCurrent(dir.path()));
        const int status = Write(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(30, 20, 255)), QByteArray(), name);
        // Put back before the checks, which may return early, and before the temporary folder is
        // removed at the end of the test.
        QDir::setCurrent(current);
        QCOMPARE(status, 0);
        // Exactly one entry with exactly this name: no frame number was filled in, no prefix cut
        // off and no temporary file left behind.
        QCOMPARE(ImageWriteTest::FolderEntries(dir.path()), QStringList{name});
        // For "png:c.bmp" the expected coder is BMP, from the suffix and not from the prefix.
        // Comparing suffix and coder directly works because the suffixes used here, png and bmp,
        // are spelled like their coders.
        Magick::Image image = EncodingDecode(dir.path() + QLatin1Char('/') + name);
        // The suffix chose the coder.
        QCOMPARE(QString::fromStdString(image.magick()), QFileInfo(name).suffix().toUpper());
        QCOMPARE(image.columns(), size_t(30));
    }

private:
    static constexpr int MaxImageSize = VNImageFilesWriter::MaxImageSize;
    static constexpr int MaxFileSize = VNImageFilesWriter::MaxFileSize;

    // Writes without a prompt with the settings and one format option.
    static int Write(const ImageWriteTest::Image& image, const QByteArray& settings, const QString& path,
                     const QPair<int, QVariant>& option = {0, QVariant()})
    {
        // A new writer for each call, because format options stay with a writer and would
        // otherwise reach the next save.
        VNImageFilesWriter writer;
        // Key 0 stands for "no option". The option is stored under the suffix of the file, as the
        // writer looks it up by the format it saves.
        if (option.first != 0)
            writer.SetFormatOption(QFileInfo(path).suffix(), option.first, option.second);
        writer.WriteImage(image, settings, path, false, nullptr);
        return writer.GetLastError();
    }

    // The first value of a tag in the first directory of a little-endian
    // TIFF file; -1 when it is missing.
    static int TiffTag(const QByteArray& bytes, int tag)
    {
        // Bytes are put together by hand, low byte first, so the result does not depend on the
        // machine or on alignment.
        const auto u16 = [&](int at) { return int(uchar(bytes.at(at))) | int(uchar(bytes.at(at + 1))) << 8; };
        const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
        // Bytes 4 to 7 of the header hold the offset of the first directory.
        const int directory = u32(4);
        for (int i = 0; i < u16(directory); ++i)
        {
            // A directory starts with a 2 byte count, followed by entries of 12 bytes: tag at 0,
            // type at 2, number of values at 4, and at 8 the value itself or the offset where the
            // values lie.
            const int entry = directory + 2 + i * 12;
            if (u16(entry) != tag)
                continue;
            // Short values of more than two are stored apart.
            if (u16(entry + 2) == 3)
                return u32(entry + 4) > 2 ? u16(u32(entry + 8)) : u16(entry + 8);
            // Type 3 is a 16 bit value. Other types are read as one 32 bit value stored in the
            // entry itself, which suits the tags asked for here.
            return u32(entry + 8);
        }
        return -1;
    }

    QTemporaryDir m_dir;
    // Set once in initTestCase. Tests that pass it to FromQImage compare the embedded bytes with
    // it or check that none were embedded.
    QByteArray m_profile;
};

VARNEX_TEST_MAIN(tst_ImageWriteEncoding)
#include "tst_imagewriteencoding.moc"
