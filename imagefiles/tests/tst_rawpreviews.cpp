// The embedded previews of raw files: bitmaps, grey bitmaps, JPEG previews
// reduced to fit 256 by 256 after the general reader's checks, their EXIF
// lists, and previews LibRaw must not be asked to read.

#include "DngTestWriter.h"
#include "ImageFilesTestSupport.h"
#include "OrientedPhotos.h"
#include "VNImageFilesRAWReadProcessor.h"
#include "VNImageFilesRAWReader.h"
#include "VNImageFilesReader.h"
#include "VarnexTestLog.h"

#include <Magick++.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QtEndian>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
QByteArray PreviewEncoded(int width, int height, const char* coder)
{
    Magick::Image image = ImageFilesTest::ToMagick(ImageFilesTest::Pattern(width, height, 7));
    image.magick(coder);
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
}

QByteArray PreviewFrameHeader(const QSize& size)
{
    QByteArray header = QByteArray::fromHex("ffc0001108") + QByteArray(4, '\0');
    qToBigEndian(quint16(size.height()), header.data() + 5);
    qToBigEndian(quint16(size.width()), header.data() + 7);
    return header;
}

// A colour JPEG of the given size whose frame header claims another size.
QByteArray PreviewClaiming(QByteArray jpeg, const QSize& size, const QSize& claimed)
{
    const QByteArray header = PreviewFrameHeader(size);
    if (jpeg.count(header) != 1)
        return QByteArray();
    return jpeg.replace(header, PreviewFrameHeader(claimed));
}

QMap<int, QString> PreviewExifMap(const QList<VNEXIFElement>& exif)
{
    QMap<int, QString> map;
    for (const VNEXIFElement& element : exif)
        map.insert(element.GetType(), element.GetValue().toString());
    return map;
}
} // namespace

class TestRawPreviews : public QObject
{
    Q_OBJECT

    DngTest::Folder m_files;

    QString WriteDng(const QString& name, const DngTest::Preview& preview)
    {
        DngTest::Mosaic mosaic;
        mosaic.preview = preview;
        return m_files.Write(name, mosaic);
    }

    // A DNG file whose preview is the JPEG bytes of a 96 x 64 picture.
    QString WriteJpegDng(const QString& name, const QByteArray& jpeg)
    {
        DngTest::Preview preview;
        preview.kind = DngTest::Preview::Bytes;
        preview.width = 96;
        preview.height = 64;
        preview.bytes = jpeg;
        return WriteDng(name, preview);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.IsValid());
        ImageFilesTest::InitEnvironment();
    }

    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    // Bitmap previews keep their size; a one-sample preview is grey.
    void bitmapPreviews_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("RGB") << int(DngTest::Preview::RGB);
        QTest::newRow("grey") << int(DngTest::Preview::Grey);
    }

    void bitmapPreviews()
    {
        QFETCH(int, kind);
        DngTest::Preview preview;
        preview.kind = DngTest::Preview::Kind(kind);
        const QString path = WriteDng(QStringLiteral("bitmap%1.dng").arg(kind), preview);
        VNImageFilesRAWReader reader;
        const QImage image = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(image.size(), QSize(160, 120));
        const QRgb p = image.pixel(100, 50);
        QCOMPARE(qAlpha(p), 255);
        if (kind == DngTest::Preview::Grey)
            QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        else
            QVERIFY(qRed(p) != qGreen(p));
        // The picture develops whatever the preview.
        QVERIFY(!reader.Read(path, false, nullptr).IsEmpty());
        QCOMPARE(reader.GetLastError(), 0);
    }

    // Previews laid out as colour planes that announce more bytes than
    // their size are refused before LibRaw reads them.
    void overlongPlanes()
    {
        DngTest::Preview preview;
        preview.kind = DngTest::Preview::RGB;
        preview.width = 160;
        preview.height = 1;
        preview.compressionTag = false;
        preview.announcedBytes = 57600;
        const QString path = WriteDng(QStringLiteral("planes.dng"), preview);
        VNImageFilesRAWReader reader;
        VarnexTestLog log;
        QVERIFY(reader.ReadThumbnail(path).isNull());
        QCOMPARE(reader.GetLastError(), 128);
        QVERIFY(ReadRawExif(path).isEmpty());
        QCOMPARE(log.Messages().count(QStringLiteral("The raw preview announces more bytes than its size holds.")), 2);
    }

    // JPEG previews are reduced or enlarged to fit 256 by 256.
    void jpegPreviews_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("160 x 120") << QSize(160, 120) << QSize(256, 192);
        QTest::newRow("1616 x 1080") << QSize(1616, 1080) << QSize(256, 171);
    }

    void jpegPreviews()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        DngTest::Preview preview;
        preview.kind = DngTest::Preview::Bytes;
        preview.width = size.width();
        preview.height = size.height();
        preview.bytes = PreviewEncoded(size.width(), size.height(), "JPEG");
        const QString path = WriteDng(QStringLiteral("jpeg%1.dng").arg(size.width()), preview);
        VNImageFilesRAWReader reader;
        const QImage image = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(image.size(), expected);
        QCOMPARE(qAlpha(image.pixel(10, 10)), 255);
    }

    // A JPEG preview passes the checks of the general reader and gets its
    // answer for the same JPEG: a header that claims more than a document
    // holds is too large (8) before any decoder sees it; a preview that holds
    // less than its header claims is damaged (16). Neither gives a preview.
    void jpegPreviewChecks_data()
    {
        QTest::addColumn<QSize>("claimed");
        QTest::addColumn<int>("status");
        QTest::newRow("whole") << QSize(96, 64) << 0;
        QTest::newRow("20000 x 20000") << QSize(20000, 20000) << 8;
        QTest::newRow("20000 x 1") << QSize(20000, 1) << 8;
        QTest::newRow("10001 x 10001") << QSize(10001, 10001) << 8;
        // LibRaw cannot make out a preview with a side of 65535.
        QTest::newRow("65535 x 65535") << QSize(65535, 65535) << 8;
        QTest::newRow("65535 x 1") << QSize(65535, 1) << 8;
        QTest::newRow("1 x 65535") << QSize(1, 65535) << 8;
        QTest::newRow("65535 x 2880") << QSize(65535, 2880) << 8;
        QTest::newRow("10000 x 10000 holding 96 x 64") << QSize(10000, 10000) << 16;
    }

    void jpegPreviewChecks()
    {
        QFETCH(QSize, claimed);
        QFETCH(int, status);
        const QByteArray jpeg = PreviewClaiming(PreviewEncoded(96, 64, "JPEG"), QSize(96, 64), claimed);
        QVERIFY(!jpeg.isEmpty());
        const QString path = WriteJpegDng(QStringLiteral("checked.dng"), jpeg);
        VNImageFilesRAWReader reader;
        const QImage image = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), status);
        QCOMPARE(image.isNull(), status != 0);
        if (status == 0)
            QCOMPARE(image.size(), QSize(96, 64).scaled(256, 256, Qt::KeepAspectRatio));

        const QString jpegPath = m_files.Path(QStringLiteral("checked.jpg"));
        {
            QFile file(jpegPath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(jpeg), qint64(jpeg.size()));
        }
        // The general reader's preview answers as its picture read would: a
        // JPEG that holds less than its header claims opens with the damage
        // warning.
        VNImageFilesReader general;
        const bool tooLarge = status == 8;
        QCOMPARE(general.ReadThumbnail(jpegPath).isNull(), tooLarge);
        QCOMPARE(general.GetLastError(), tooLarge ? 8 : 0);
        QCOMPARE(general.GetReadWarning().isEmpty(), status != 16);
        // The picture develops whatever the preview.
        QVERIFY(!reader.Read(path, false, nullptr).IsEmpty());
        QCOMPARE(reader.GetLastError(), 0);
    }

    // The EXIF list comes from the JPEG preview's header; a preview whose
    // header claims more than a document holds gives none.
    void previewExif_data()
    {
        QTest::addColumn<QSize>("claimed");
        QTest::addColumn<bool>("listed");
        QTest::newRow("whole") << QSize(96, 64) << true;
        QTest::newRow("20000 x 20000") << QSize(20000, 20000) << false;
    }

    void previewExif()
    {
        QFETCH(QSize, claimed);
        QFETCH(bool, listed);
        Magick::Image magick = ImageFilesTest::ToMagick(ImageFilesTest::Pattern(96, 64, 7));
        const QByteArray exif = ImageFilesTest::ExifWithDates("2020:01:02 03:04:05", "2019:06:07 08:09:10");
        magick.profile("EXIF", Magick::Blob(exif.constData(), size_t(exif.size())));
        magick.magick("JPEG");
        Magick::Blob blob;
        magick.write(&blob);
        const QByteArray jpeg = PreviewClaiming(
            QByteArray(static_cast<const char*>(blob.data()), int(blob.length())), QSize(96, 64), claimed);
        QVERIFY(!jpeg.isEmpty());
        const QMap<int, QString> listedExif = PreviewExifMap(ReadRawExif(WriteJpegDng(QStringLiteral("exif.dng"), jpeg)));
        if (!listed)
        {
            QVERIFY(listedExif.isEmpty());
            return;
        }
        QCOMPARE(listedExif.value(22), QStringLiteral("2020:01:02 03:04:05"));
        QCOMPARE(listedExif.value(47), QStringLiteral("2019:06:07 08:09:10"));
    }

    // The decoded picture comes already turned, so the EXIF list says so
    // whatever turn the preview's own header asks for.
    void previewExifSaysUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("as stored") << 1;
        QTest::newRow("half turn") << 3;
        QTest::newRow("quarter turn, big-endian") << 6;
        QTest::newRow("mirrored quarter turn") << 7;
    }

    void previewExifSaysUpright()
    {
        QFETCH(int, orientation);
        // The EXIF block goes in after the encoder, which would set its
        // Orientation to the picture's own.
        Magick::Image magick = ImageFilesTest::ToMagick(ImageFilesTest::Pattern(96, 64, 7));
        magick.magick("JPEG");
        Magick::Blob blob;
        magick.write(&blob);
        const QByteArray jpeg = OrientedPhotos::WithExif(
            QByteArray(static_cast<const char*>(blob.data()), int(blob.length())),
            OrientedPhotos::Exif(quint16(orientation), orientation == 6));
        const QMap<int, QString> listedExif = PreviewExifMap(ReadRawExif(WriteJpegDng(QStringLiteral("turned.dng"), jpeg)));
        QVERIFY(listedExif.contains(12));
        QCOMPARE(listedExif.value(12), QStringLiteral("1"));
    }

    // Bytes of other formats in place of the JPEG preview give no preview
    // but the unreadable status, and nothing is drawn or written on their
    // behalf.
    void foreignPreviewBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString written = QDir(QDir::tempPath()).filePath(QStringLiteral("raw-preview-written.txt"));
        QTest::newRow("SVG") << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                               "<image href=\"text:/etc/hostname\"/></svg>")
                                    .toUtf8();
        QTest::newRow("MVG") << QStringLiteral("push graphic-context\nviewbox 0 0 10 10\nimage over 0,0 0,0 "
                                               "'text:/etc/hostname'\npop graphic-context\n")
                                    .toUtf8();
        QTest::newRow("PNG") << PreviewEncoded(20, 10, "PNG");
    }

    void foreignPreviewBytes()
    {
        QFETCH(QByteArray, bytes);
        DngTest::Preview preview;
        preview.kind = DngTest::Preview::Bytes;
        preview.width = 20;
        preview.height = 10;
        preview.bytes = bytes;
        const QString path = WriteDng(QStringLiteral("foreign.dng"), preview);
        const QStringList before = QDir(m_files.Path(QString())).entryList(QDir::Files);
        VNImageFilesRAWReader reader;
        QVERIFY(reader.ReadThumbnail(path).isNull());
        QCOMPARE(reader.GetLastError(), 128);
        QVERIFY(ReadRawExif(path).isEmpty());
        QCOMPARE(QDir(m_files.Path(QString())).entryList(QDir::Files), before);
    }

    // A preview after the development: the file is unpacked, no preview.
    void previewAfterUnpacking()
    {
        DngTest::Preview preview;
        preview.kind = DngTest::Preview::RGB;
        const QString path = WriteDng(QStringLiteral("late.dng"), preview);
        VNImageFilesRAWReader owner;
        VNImageFilesRAWReadProcessor processor(path, &owner);
        processor.SetMode(1);
        processor.Process();
        processor.ReadThumbnail();
        QCOMPARE(processor.GetStatus(), 0);
        QVERIFY(processor.GetThumbnail().isNull());
    }
};

VARNEX_TEST_MAIN(TestRawPreviews)
#include "tst_rawpreviews.moc"
