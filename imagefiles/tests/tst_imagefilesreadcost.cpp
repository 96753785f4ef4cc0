// What a file costs the general reader. The size of a picture comes from its
// file's header and the checks of its structure: however large the picture,
// the size reads a little of the file and holds little memory. A TIFF file
// whose strips or tiles would cost far more than its picture (a tile far
// larger than the picture, a strip that its bytes cannot decode to or that
// runs past the end of the file) is refused on every path before memory is
// taken for them; unusual blocks that the picture fills only in part open
// with libtiff's picture.

#include "ImageFilesTestSupport.h"
#include "VNApplication.h"
#include "VNImageFilesReader.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

namespace CostTest
{
using ImageFilesTest::Answers;
using ImageFilesTest::Little;

// What a job cost: the growth of the memory the process held at its peak,
// and the bytes it read from files.
struct Cost
{
    qint64 heldKb = -1;
    qint64 readBytes = -1;
};

Cost Measure(const std::function<void()>& job)
{
    Cost cost;
    if (!ImageFilesTest::ResetPeakMemory())
        return cost;
    const qint64 held = ImageFilesTest::PeakMemory();
    const qint64 read = ImageFilesTest::BytesRead();
    job();
    cost.heldKb = ImageFilesTest::PeakMemory() - held;
    cost.readBytes = ImageFilesTest::BytesRead() - read;
    return cost;
}

// The sample of channel c (0 red, 1 green, 2 blue) at x, y of the pictures
// written here.
unsigned char Sample(quint32 x, quint32 y, int c)
{
    return (unsigned char)(c == 0 ? x * 7 + y : c == 1 ? y * 3 : x + y * 5);
}

// Raw Deflate data of the bytes, ended with a full flush: it decodes on its
// own, whatever was decoded before it.
QByteArray RawDeflate(const QByteArray& bytes)
{
    z_stream zip = {};
    deflateInit2(&zip, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zip, uLong(bytes.size()))) + 64, '\0');
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    zip.avail_in = uInt(bytes.size());
    zip.next_out = reinterpret_cast<Bytef*>(out.data());
    zip.avail_out = uInt(out.size());
    deflate(&zip, Z_FULL_FLUSH);
    out.resize(out.size() - int(zip.avail_out));
    deflateEnd(&zip);
    return out;
}

// A zlib stream of the block's rows (rowBytes each): the first rows as
// given, then `zeroRows` rows of zeros, which repeat one compressed run of
// zeros so that a block of gigabytes is written in moments.
QByteArray DeflatedBlock(const QByteArray& firstRows, int rowBytes, quint32 zeroRows)
{
    constexpr quint32 runRows = 16;
    const QByteArray zeros(rowBytes * int(runRows), '\0');
    const QByteArray run = RawDeflate(zeros);
    const uLong zerosSum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()),
                                   uInt(zeros.size()));
    uLong sum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(firstRows.constData()),
                        uInt(firstRows.size()));
    QByteArray stream = QByteArray::fromHex("78da") + RawDeflate(firstRows);
    QByteArray tail(rowBytes * int(zeroRows % runRows), '\0');
    for (quint32 r = 0; r < zeroRows / runRows; ++r)
    {
        stream += run;
        sum = adler32_combine(sum, zerosSum, z_off_t(zeros.size()));
    }
    if (!tail.isEmpty())
    {
        stream += RawDeflate(tail);
        sum = adler32(sum, reinterpret_cast<const Bytef*>(tail.constData()), uInt(tail.size()));
    }
    // A last, empty block of fixed codes, and the checksum.
    stream += QByteArray::fromHex("0300");
    for (int shift = 24; shift >= 0; shift -= 8)
        stream += char((sum >> shift) & 0xff);
    return stream;
}

// The first rows of an RGB block blockWidth wide that the picture's
// width x rows fill, padded with zeros to the block's width.
QByteArray PictureRows(quint32 width, quint32 rows, quint32 blockWidth)
{
    QByteArray bytes(int(blockWidth * 3 * rows), '\0');
    for (quint32 y = 0; y < rows; ++y)
        for (quint32 x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                bytes[int((y * blockWidth + x) * 3 + quint32(c))] = char(Sample(x, y, c));
    return bytes;
}

// A little-endian RGB TIFF file of one Deflate strip or tile: the directory
// right after the header, then the block's bytes.
QByteArray OneBlockTiff(quint32 width, quint32 height, bool tiled, quint32 blockWidth, quint32 blockLength,
                        const QByteArray& block)
{
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        quint32 value;
    };
    const quint32 entries = tiled ? 12 : 10;
    const quint32 bitsAt = 8 + 2 + entries * 12 + 4;
    const quint32 dataAt = bitsAt + 6;
    const quint32 count = quint32(block.size());
    std::vector<Entry> tags = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, bitsAt}, {259, 3, 1, 8},
                               {262, 3, 1, 2},     {277, 3, 1, 3},      {284, 3, 1, 1}};
    if (tiled)
        tags.insert(tags.end(), {{322, 4, 1, blockWidth}, {323, 4, 1, blockLength}, {324, 4, 1, dataAt},
                                 {325, 4, 1, count}, {339, 3, 1, 1}});
    else
        tags.insert(tags.end(), {{273, 4, 1, dataAt}, {278, 4, 1, blockLength}, {279, 4, 1, count}});
    std::sort(tags.begin(), tags.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    QByteArray bytes = QByteArray("II*\0", 4) + Little(8, 4) + Little(quint32(tags.size()), 2);
    for (const Entry& entry : tags)
        bytes += Little(entry.tag, 2) + Little(entry.type, 2) + Little(entry.count, 4) +
                 (entry.type == 3 && entry.count == 1 ? Little(entry.value, 2) + Little(0, 2)
                                                      : Little(entry.value, 4));
    bytes += Little(0, 4) + Little(8, 2) + Little(8, 2) + Little(8, 2);
    return bytes + block;
}

// A 16 x 16 picture in one Deflate tile of side x side.
QByteArray SmallPictureInTile(quint32 side)
{
    return OneBlockTiff(16, 16, true, side, side, DeflatedBlock(PictureRows(16, 16, side), int(side * 3), side - 16));
}

// A picture of width x height written by libtiff in strips or tiles.
QByteArray LibTiffPicture(const QString& folder, quint32 width, quint32 height, quint16 compression,
                          quint32 tileWidth, quint32 tileLength, quint32 rowsPerStrip = 0)
{
    const QString path = QDir(folder).filePath(QStringLiteral("written.tif"));
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return QByteArray();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    const bool tiled = tileWidth != 0;
    if (tiled)
    {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tileWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tileLength);
    }
    else
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    const quint32 blockWidth = tiled ? tileWidth : width;
    const quint32 blockRows = tiled ? tileLength : qMin(rowsPerStrip, height);
    std::vector<unsigned char> block(size_t(blockWidth) * blockRows * 3);
    bool written = true;
    for (quint32 top = 0; top < height && written; top += blockRows)
        for (quint32 left = 0; left < width && written; left += blockWidth)
        {
            const quint32 rows = tiled ? blockRows : qMin(blockRows, height - top);
            for (quint32 y = 0; y < rows; ++y)
                for (quint32 x = 0; x < blockWidth; ++x)
                    for (int c = 0; c < 3; ++c)
                        block[(size_t(y) * blockWidth + x) * 3 + size_t(c)] =
                            left + x < width && top + y < height ? Sample(left + x, top + y, c) : 0;
            const tmsize_t size = tmsize_t(size_t(blockWidth) * rows * 3);
            written = tiled ? TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, left, top, 0, 0), block.data(), size) ==
                                  size
                            : TIFFWriteEncodedStrip(tiff, TIFFComputeStrip(tiff, top, 0), block.data(), size) == size;
        }
    TIFFClose(tiff);
    return written ? ImageFilesTest::FileBytes(path) : QByteArray();
}

// A JPEG file of width x height written row by row.
bool WriteLargeJpeg(const QString& path, int width, int height)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height)
    {
        const quint32 y = info.next_scanline;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + size_t(c)] = Sample(quint32(x), y, c);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

Answers AskEveryPath(const QString& path)
{
    VNImageFilesReader reader;
    return ImageFilesTest::AskEveryPath(reader, path);
}
} // namespace CostTest

class tst_ImageFilesReadCost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
        m_policy = VNApplication::GetColorManagementMissingPolicy();
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
    }
    void cleanupTestCase()
    {
        VNApplication::SetColorManagementMissingPolicy(m_policy);
        ImageFilesTest::ReleaseEnvironment();
    }

    // The size of a large picture reads its header and the structure that
    // the checks walk, not its pixels: less than a megabyte of the file, and
    // a few megabytes of memory, however large the file.
    void sizeOfLargeFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("100 MP LZW TIFF, directory after the strips") << "tif" << QSize(10000, 10000);
        QTest::newRow("100 MP JPEG") << "jpg" << QSize(10000, 10000);
        QTest::newRow("49 MP 16-bit PNG") << "png" << QSize(7000, 7000);
    }
    void sizeOfLargeFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("large.") + kind);
        if (kind == QLatin1String("tif"))
        {
            const QByteArray tiff = CostTest::LibTiffPicture(dir.path(), quint32(size.width()),
                                                             quint32(size.height()), COMPRESSION_LZW, 0, 0, 64);
            QVERIFY(!tiff.isEmpty());
            QVERIFY(ImageFilesTest::ReplaceFile(path, tiff));
        }
        else if (kind == QLatin1String("jpg"))
            QVERIFY(CostTest::WriteLargeJpeg(path, size.width(), size.height()));
        else
            QVERIFY(ImageFilesTest::WriteLargePng(path, size.width(), size.height(), 16));
        const qint64 fileSize = QFileInfo(path).size();
        VNImageFilesReader reader;
        QSize answered;
        const CostTest::Cost cost = CostTest::Measure([&] { answered = reader.GetImageSize(path); });
        if (cost.heldKb < 0 || cost.readBytes < 0)
            QSKIP("This system does not let a process measure its peak memory and its reads.");
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(answered, size);
        qInfo("%s: %lld bytes of %lld read, %lld kB more held", qPrintable(kind), cost.readBytes, fileSize,
              cost.heldKb);
        QVERIFY2(cost.readBytes < 1 << 20, qPrintable(QStringLiteral("%1 bytes read").arg(cost.readBytes)));
        QVERIFY2(cost.heldKb < 32 * 1024, qPrintable(QStringLiteral("%1 kB more held").arg(cost.heldKb)));
    }

    // Strips and tiles that would cost far more than the picture: every
    // path refuses the file before it takes memory for them. Blocks larger
    // than the picture that still fit it, and blocks whose bytes are as few
    // as their compression allows, open on every path with libtiff's
    // picture, at the cost of the picture.
    void blocksCostWhatThePictureNeeds_data()
    {
        using namespace CostTest;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("16 x 16 in a Deflate tile of 32768 x 32768") << SmallPictureInTile(32768) << false;
        QTest::newRow("16 x 16 in a Deflate tile of 16384 x 16384") << SmallPictureInTile(16384) << false;
        // 100 MP of zeros in one strip, the file cut after 204 bytes.
        const QByteArray strip = DeflatedBlock(QByteArray(), 30000, 10000);
        QTest::newRow("100 MP in one cut Deflate strip, 204 bytes")
            << OneBlockTiff(10000, 10000, false, 10000, 10000, strip).left(204) << false;
        QTest::newRow("100 MP in a Deflate strip of 100 bytes")
            << OneBlockTiff(10000, 10000, false, 10000, 10000, strip.left(100)) << false;
        QTest::newRow("16 x 16 in a Deflate tile of 256 x 256") << SmallPictureInTile(256) << true;
        QTest::newRow("120 x 70 in an LZW tile of 2048 x 2048")
            << LibTiffPicture(m_dir.path(), 120, 70, COMPRESSION_LZW, 2048, 2048) << true;
        QTest::newRow("300 x 40 in Deflate tiles of 64 x 4096")
            << LibTiffPicture(m_dir.path(), 300, 40, COMPRESSION_ADOBE_DEFLATE, 64, 4096) << true;
        QTest::newRow("200 x 30 in a PackBits strip of 4294967295 rows")
            << LibTiffPicture(m_dir.path(), 200, 30, COMPRESSION_PACKBITS, 0, 0, 0xffffffffu) << true;
        QTest::newRow("600 x 600 of zeros in one Deflate strip of a few kB")
            << OneBlockTiff(600, 600, false, 600, 600, DeflatedBlock(QByteArray(), 1800, 600)) << true;
    }
    void blocksCostWhatThePictureNeeds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("blocks.tif"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        CostTest::Answers answers;
        const CostTest::Cost cost = CostTest::Measure([&] { answers = CostTest::AskEveryPath(path); });
        if (cost.heldKb < 0)
            QSKIP("This system does not let a process measure its peak memory.");
        qInfo("%d bytes: %lld kB more held on the four paths", int(bytes.size()), cost.heldKb);
        QVERIFY2(cost.heldKb < 128 * 1024, qPrintable(QStringLiteral("%1 kB more held").arg(cost.heldKb)));
        if (!opens)
        {
            QCOMPARE(answers.readStatus, 256);
            QCOMPARE(answers.documentStatus, 256);
            QCOMPARE(answers.previewStatus, 256);
            QVERIFY(answers.preview.isNull());
            QCOMPARE(answers.sizeStatus, 256);
            QCOMPARE(answers.size, QSize(-1, -1));
            return;
        }
        const QImage expected = ImageFilesTest::LibTiffPixels(m_dir.path(), bytes, true);
        QVERIFY(!expected.isNull());
        QCOMPARE(answers.readStatus, 0);
        QCOMPARE(answers.documentStatus, 0);
        QCOMPARE(answers.previewStatus, 0);
        QCOMPARE(answers.sizeStatus, 0);
        QCOMPARE(answers.size, expected.size());
        QCOMPARE(ImageFilesTest::MaxDifference(answers.picture, expected), 0);
        QCOMPARE(answers.preview.size(), expected.size().scaled(256, 256, Qt::KeepAspectRatio));
    }

private:
    QTemporaryDir m_dir;
    VNApplication::ColorManagementMissingPolicy m_policy = VNApplication::ColorManagementMissingPolicy(0);
};

VARNEX_TEST_MAIN(tst_ImageFilesReadCost)
#include "tst_imagefilesreadcost.moc"
