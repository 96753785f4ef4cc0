// TIFF files whose pixels libtiff cannot decode as stored, while it only
// warns: JPEG strips whose tables lie past the end of the file, and an
// old-style JPEG file cut inside the tag that its colours need. They are
// refused, never opened from memory that no decoder wrote; the same files
// whole open without a word, and so does a file whose metadata alone
// cannot be read.
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "VNImageFilesReader.h"

#include <Magick++.h>

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

namespace TiffTest
{
constexpr int Width = 300;
constexpr int Height = 225;

// TIFF field types.
constexpr quint16 Ascii = 2;
constexpr quint16 Short = 3;
constexpr quint16 Long = 4;
constexpr quint16 Rational = 5;
constexpr quint16 Undefined = 7;

// Tags.
constexpr quint16 ArtistTag = 315;
constexpr quint16 JpegTablesTag = 347;
constexpr quint16 ReferenceBlackWhiteTag = 532;

QByteArray Little(quint32 value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = 0; i < width; ++i, value >>= 8)
        bytes[i] = char(value & 0xff);
    return bytes;
}

// Every pixel a value of its own: red by column, green by row.
QImage Gradient()
{
    QImage picture(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / Width, y * 255 / Height, (x + y) % 256));
    return picture;
}

// The gradient as a baseline JPEG with 2 x 2 chroma subsampling and Huffman
// tables of its own (not the standard ones a decoder falls back on).
QByteArray Jpeg()
{
    Magick::Image image = ImageFilesTest::ToMagick(Gradient());
    image.matte(false);
    image.magick("JPEG");
    // Below quality 90 the coder subsamples the chroma 2 x 2.
    image.quality(85);
    image.defineValue("jpeg", "optimize-coding", "true");
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
}

// A JPEG stream's marker segments up to its scan, by marker; the scan with
// the data and the end marker under 0xda.
QMap<int, QByteArray> JpegSegments(const QByteArray& jpeg)
{
    QMap<int, QByteArray> segments;
    for (int at = 2; at + 4 <= jpeg.size();)
    {
        const int marker = quint8(jpeg.at(at + 1));
        if (marker == 0xda)
        {
            segments[marker] = jpeg.mid(at);
            break;
        }
        const int size = 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        segments[marker] += jpeg.mid(at, size);
        at += size;
    }
    return segments;
}

// A little-endian TIFF of one directory: the blocks first, then the
// directory, then the values that do not fit in their entries, in tag order,
// so that the last of them ends the file.
class Writer
{
public:
    // The offset that the block will have.
    quint32 AddBlock(const QByteArray& bytes)
    {
        const quint32 offset = quint32(8 + m_blocks.size());
        m_blocks += bytes;
        if (m_blocks.size() % 2 != 0)
            m_blocks += '\0';
        return offset;
    }
    void Add(quint16 tag, quint16 type, quint32 count, const QByteArray& value) { m_entries[tag] = {type, count, value}; }
    void AddShorts(quint16 tag, const QList<quint32>& values)
    {
        QByteArray bytes;
        for (quint32 value : values)
            bytes += Little(value, 2);
        Add(tag, Short, quint32(values.size()), bytes);
    }
    void AddLong(quint16 tag, quint32 value) { Add(tag, Long, 1, Little(value, 4)); }
    QByteArray Bytes() const
    {
        const quint32 directory = quint32(8 + m_blocks.size());
        quint32 outside = directory + 2 + quint32(m_entries.size()) * 12 + 4;
        QByteArray entries, values;
        for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry)
        {
            entries += Little(entry.key(), 2) + Little(entry->type, 2) + Little(entry->count, 4);
            if (entry->value.size() <= 4)
            {
                entries += entry->value.leftJustified(4, '\0');
                continue;
            }
            entries += Little(outside + quint32(values.size()), 4);
            values += entry->value;
        }
        return QByteArray("II*\0", 4) + Little(directory, 4) + m_blocks + Little(quint32(m_entries.size()), 2) +
               entries + Little(0, 4) + values;
    }

private:
    struct Entry
    {
        quint16 type;
        quint32 count;
        QByteArray value;
    };
    QByteArray m_blocks;
    QMap<quint16, Entry> m_entries;
};

// The tags of a YCbCr picture of the test's size in one strip.
void AddYCbCrStrip(Writer& writer, quint32 compression, quint32 strip, quint32 stripSize)
{
    writer.AddShorts(256, {quint32(Width)});
    writer.AddShorts(257, {quint32(Height)});
    writer.AddShorts(258, {8, 8, 8});
    writer.AddShorts(259, {compression});
    writer.AddShorts(262, {6});
    writer.AddLong(273, strip);
    writer.AddShorts(277, {3});
    writer.AddShorts(278, {quint32(Height)});
    writer.AddLong(279, stripSize);
    writer.AddShorts(284, {1});
    writer.AddShorts(530, {2, 2});
}

// JPEG compression as TIFF writes it: the strip is an abbreviated stream
// (quantisation tables, frame and scan) and the Huffman tables are shared in
// the JPEGTables tag; with the artist's name when given.
QByteArray JpegInTiff(const QByteArray& artist = QByteArray())
{
    const QMap<int, QByteArray> segments = JpegSegments(Jpeg());
    const QByteArray soi = QByteArray::fromHex("ffd8");
    const QByteArray strip = soi + segments.value(0xdb) + segments.value(0xc0) + segments.value(0xda);
    Writer writer;
    AddYCbCrStrip(writer, 7, writer.AddBlock(strip), quint32(strip.size()));
    const QByteArray tables = soi + segments.value(0xc4) + QByteArray::fromHex("ffd9");
    writer.Add(JpegTablesTag, Undefined, quint32(tables.size()), tables);
    if (!artist.isEmpty())
        writer.Add(ArtistTag, Ascii, quint32(artist.size() + 1), artist + '\0');
    return writer.Bytes();
}

// Old-style JPEG: the strip is a whole JPEG stream, found through the
// interchange format fields, and ReferenceBlackWhite holds the studio range
// that the YCbCr samples are in. Its value is the last bytes of the file.
QByteArray OldStyleJpegTiff()
{
    const QByteArray jpeg = Jpeg();
    Writer writer;
    const quint32 strip = writer.AddBlock(jpeg);
    AddYCbCrStrip(writer, 6, strip, quint32(jpeg.size()));
    writer.AddLong(513, strip);
    writer.AddLong(514, quint32(jpeg.size()));
    QByteArray range;
    for (quint32 value : {16u, 235u, 128u, 240u, 128u, 240u})
        range += Little(value, 4) + Little(1, 4);
    writer.Add(ReferenceBlackWhiteTag, Rational, 6, range);
    return writer.Bytes();
}

// The value offset of the directory entry of tag pointed past the end of
// the file, as a file damaged on purpose would have it.
QByteArray PointPastEnd(QByteArray tiff, quint16 tag)
{
    const quint32 directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int count = qFromLittleEndian<quint16>(tiff.constData() + directory);
    for (int i = 0; i < count; ++i)
    {
        char* entry = tiff.data() + directory + 2 + i * 12;
        if (qFromLittleEndian<quint16>(entry) == tag)
            qToLittleEndian(quint32(tiff.size() + 100), entry + 8);
    }
    return tiff;
}

// What the reader answers for a file: the picture read, the document opened
// and the preview, each with its status, warning and pixels.
QByteArray Outcome(const QString& path)
{
    VNImageFilesReader reader;
    QByteArray outcome;
    const auto add = [&](const char* what, const QImage& pixels) {
        outcome += QByteArray(what) + ' ' + QByteArray::number(reader.GetLastError()) + ' ' +
                   reader.GetReadWarning().toUtf8() + ' ' +
                   QByteArray(reinterpret_cast<const char*>(pixels.constBits()), int(pixels.sizeInBytes())) + '\n';
    };
    add("read", ImageFilesTest::ToQImage(reader.Read(path, false, nullptr)));
    KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
    add(document ? "document" : "no document", QImage());
    if (document)
        KLDocumentFactory::Instance()->Release(document);
    const QImage thumbnail = reader.ReadThumbnail(path);
    add("preview", thumbnail);
    return outcome;
}

} // namespace TiffTest

class tst_ImageFilesTiff : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void damagedTiff_data()
    {
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<bool>("refused");
        // Whether the whole file's pixels are those of the JPEG stream; the
        // old-style file's samples are in the studio range.
        QTest::addColumn<bool>("asJpeg");
        const QByteArray jpeg = TiffTest::JpegInTiff();
        QTest::newRow("JPEG tables past the end")
            << jpeg << TiffTest::PointPastEnd(jpeg, TiffTest::JpegTablesTag) << true << true;
        const QByteArray oldStyle = TiffTest::OldStyleJpegTiff();
        QTest::newRow("old-style JPEG cut by one byte")
            << oldStyle << oldStyle.left(oldStyle.size() - 1) << true << false;
        const QByteArray credited = TiffTest::JpegInTiff("A photographer of some renown");
        QTest::newRow("artist past the end")
            << credited << TiffTest::PointPastEnd(credited, TiffTest::ArtistTag) << false << true;
    }
    // The whole file opens without a warning, its JPEG strips decoded as
    // the JPEG stream itself decodes. Damaged, a file whose pixels libtiff
    // cannot decode as stored still tells its size, but the picture and the
    // document are refused and no preview is made; a file that loses only
    // metadata opens as the whole one.
    void damagedTiff()
    {
        QFETCH(QByteArray, whole);
        QFETCH(QByteArray, damaged);
        QFETCH(bool, refused);
        QFETCH(bool, asJpeg);
        const QString path = m_dir.filePath(QStringLiteral("picture.tif"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, whole));
        VNImageFilesReader reader;
        const QImage intact = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        QCOMPARE(intact.size(), QSize(TiffTest::Width, TiffTest::Height));
        if (asJpeg)
        {
            const QString jpeg = m_dir.filePath(QStringLiteral("strip.jpg"));
            QVERIFY(ImageFilesTest::ReplaceFile(jpeg, TiffTest::Jpeg()));
            QCOMPARE(ImageFilesTest::MaxDifference(intact, ImageFilesTest::MagickPixels(jpeg)), 0);
        }
        QCOMPARE(reader.ReadThumbnail(path).size(), QSize(256, 192));

        QVERIFY(ImageFilesTest::ReplaceFile(path, damaged));
        QCOMPARE(reader.GetImageSize(path), QSize(TiffTest::Width, TiffTest::Height));
        const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), refused ? 256 : 0);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        if (!refused)
            QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), intact), 0);
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), refused ? 256 : 0);
        QCOMPARE(document == nullptr, refused);
        if (document)
            KLDocumentFactory::Instance()->Release(document);
        QCOMPARE(reader.ReadThumbnail(path).isNull(), refused);
        QCOMPARE(reader.GetLastError(), refused ? 16 : 0);
    }

    void damagedTiffUnderFillBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("JPEG tables past the end")
            << TiffTest::PointPastEnd(TiffTest::JpegInTiff(), TiffTest::JpegTablesTag);
        const QByteArray oldStyle = TiffTest::OldStyleJpegTiff();
        QTest::newRow("old-style JPEG cut by one byte") << oldStyle.left(oldStyle.size() - 1);
    }
    // The answer for a damaged file is the same whatever new allocations
    // hold, and it is never that of a whole file.
    void damagedTiffUnderFillBytes()
    {
        QFETCH(QByteArray, bytes);
#ifndef __SANITIZE_ADDRESS__
        QSKIP("Built without AddressSanitizer, which alone fills new allocations with a chosen byte.");
#endif
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("damaged.tif"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        if (ImageFilesTest::IsFillByteChild())
        {
            QVERIFY(ImageFilesTest::WriteFillByteOutcome(TiffTest::Outcome(path)));
            return;
        }
        QByteArray output;
        const QByteArray zeros = ImageFilesTest::OutcomeUnderFillByte(__FILE__, 0x00, dir.path(), &output);
        QVERIFY2(!zeros.isEmpty(), output.constData());
        const QByteArray ones = ImageFilesTest::OutcomeUnderFillByte(__FILE__, 0xff, dir.path(), &output);
        QVERIFY2(!ones.isEmpty(), output.constData());
        QVERIFY2(zeros == ones, "the outcome follows the fill byte of new allocations");
        // Status 0 and an empty warning: the file opened without a word.
        QVERIFY2(!zeros.startsWith("read 0  "), "the damaged file opens as if whole");
    }

private:
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_ImageFilesTiff)
#include "tst_imagefilestiff.moc"
