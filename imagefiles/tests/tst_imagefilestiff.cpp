// TIFF files whose pixels libtiff cannot decode as stored, while it only
// warns: JPEG strips whose tables lie past the end of the file, and an
// old-style JPEG file cut inside the tag that its colours need. They are
// refused, never opened from memory that no decoder wrote; the same files
// whole open without a word, and so does a file whose metadata alone
// cannot be read. Files written by libtiff with unusual but readable tags
// (strip sizes missing, wrong or past the end while the strips are whole,
// tags that do not apply to the picture, private tags, a later JFIF
// revision, a transfer function that libtiff leaves out) open with the
// pixels libtiff decodes from the file as written; beside them, files whose
// pixels are not what the file holds stay refused (also where libtiff's
// warning about a tag they depend on names it without quotes), and so do
// files whose uncompressed strips or tiles are stated smaller than their
// rows or whose photometric interpretation TIFF does not define, on every
// read path. A TIFF file opens under a file size limit smaller than itself,
// and a file rewritten between its checks and its decode opens as it was
// checked. Pictures of subsampled YCbCr outside JPEG and of min-is-white
// grey of 2 or 4 bits open with the colours libtiff decodes, or are refused
// where libtiff cannot decode them.
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "ProgressGate.h"
#include "VNImageFilesReader.h"

#include <Magick++.h>
#include <tiffio.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

#include <cstdarg>
#include <functional>
#include <vector>

namespace TiffTest
{
using ImageFilesTest::FileBytes;
using ImageFilesTest::LibTiffQuiet;
using ImageFilesTest::Little;

constexpr int Width = 300;
constexpr int Height = 225;

// TIFF field types.
constexpr quint16 Ascii = 2;
constexpr quint16 Short = 3;
constexpr quint16 Long = 4;
constexpr quint16 Rational = 5;
constexpr quint16 Undefined = 7;

// Tags.
constexpr quint16 ImageWidthTag = 256;
constexpr quint16 BitsPerSampleTag = 258;
constexpr quint16 CompressionTag = 259;
constexpr quint16 PhotometricTag = 262;
constexpr quint16 StripOffsetsTag = 273;
constexpr quint16 RowsPerStripTag = 278;
constexpr quint16 StripByteCountsTag = 279;
constexpr quint16 TransferFunctionTag = 301;
constexpr quint16 ArtistTag = 315;
constexpr quint16 ColorMapTag = 320;
constexpr quint16 TileByteCountsTag = 325;
constexpr quint16 ExtraSamplesTag = 338;
constexpr quint16 JpegTablesTag = 347;
constexpr quint16 JpegInterchangeLengthTag = 514;
constexpr quint16 YCbCrSubsamplingTag = 530;
constexpr quint16 YCbCrPositioningTag = 531;
constexpr quint16 ReferenceBlackWhiteTag = 532;
// A private tag, which no reader knows.
constexpr quint16 PrivateTag = 65000;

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

// The directory entry of tag in a little-endian file of one directory, as
// libtiff writes it on this machine; -1 when there is none.
int EntryOf(const QByteArray& tiff, quint16 tag)
{
    const quint32 directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int count = qFromLittleEndian<quint16>(tiff.constData() + directory);
    for (int i = 0; i < count; ++i)
    {
        const int entry = int(directory) + 2 + i * 12;
        if (qFromLittleEndian<quint16>(tiff.constData() + entry) == tag)
            return entry;
    }
    return -1;
}

// The entry's count and its value field (the value itself when it fits in
// four bytes, else where the values lie) set as given.
QByteArray WithCount(QByteArray tiff, quint16 tag, quint32 count)
{
    qToLittleEndian(count, tiff.data() + EntryOf(tiff, tag) + 4);
    return tiff;
}
QByteArray WithValue(QByteArray tiff, quint16 tag, quint32 value)
{
    qToLittleEndian(value, tiff.data() + EntryOf(tiff, tag) + 8);
    return tiff;
}
// The entry's field type set as given, its count and value field as they were.
QByteArray WithType(QByteArray tiff, quint16 tag, quint16 type)
{
    qToLittleEndian(type, tiff.data() + EntryOf(tiff, tag) + 2);
    return tiff;
}

// The 32-bit value at index of a tag whose values lie outside its entry, the
// strips' offsets or sizes, set as given.
QByteArray WithArrayValue(QByteArray tiff, quint16 tag, int index, quint32 value)
{
    const quint32 values = qFromLittleEndian<quint32>(tiff.constData() + EntryOf(tiff, tag) + 8);
    qToLittleEndian(value, tiff.data() + values + index * 4);
    return tiff;
}
quint32 ArrayValue(const QByteArray& tiff, quint16 tag, int index)
{
    const quint32 values = qFromLittleEndian<quint32>(tiff.constData() + EntryOf(tiff, tag) + 8);
    return qFromLittleEndian<quint32>(tiff.constData() + values + index * 4);
}

// The file without the entry of tag: the entries after it move up and the
// directory's count and the offset of the next directory follow them.
QByteArray WithoutTag(QByteArray tiff, quint16 tag)
{
    const quint32 directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int count = qFromLittleEndian<quint16>(tiff.constData() + directory);
    const int end = int(directory) + 2 + count * 12 + 4;
    tiff.remove(EntryOf(tiff, tag), 12);
    tiff.insert(end - 12, QByteArray(12, '\0'));
    qToLittleEndian(quint16(count - 1), tiff.data() + directory);
    return tiff;
}

// A TIFF of the gradient's size, 8 bits a sample, opened for writing as
// written.tif in folder; null when it cannot be made.
TIFF* WrittenTiff(const QString& folder, QString* path)
{
    *path = QDir(folder).filePath(QStringLiteral("written.tif"));
    TIFF* tiff = TIFFOpen(QFile::encodeName(*path).constData(), "w");
    if (tiff)
    {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, Width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, Height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    }
    return tiff;
}

// The gradient as libtiff writes it, 8 bits a sample, rowsPerStrip rows a
// strip: RGB, with four samples RGB and an opaque fourth sample (which tags
// names), or with one sample the red of the gradient as grey. tags sets
// more tags (or other values) before the rows are written; with JPEG
// compression the rows go in as RGB.
QByteArray LibTiffFile(const QString& folder, int rowsPerStrip, const std::function<void(TIFF*)>& tags = {},
                       int samples = 3)
{
    QString path;
    TIFF* tiff = WrittenTiff(folder, &path);
    if (!tiff)
        return QByteArray();
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (tags)
        tags(tiff);
    const QImage picture = Gradient();
    std::vector<uchar> row(size_t(Width) * size_t(samples));
    for (int y = 0; y < Height; ++y)
    {
        for (int x = 0; x < Width; ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            const uchar rgb[] = {uchar(qRed(pixel)), uchar(qGreen(pixel)), uchar(qBlue(pixel)), 255};
            std::copy(rgb, rgb + samples, row.begin() + x * samples);
        }
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
    return FileBytes(path);
}

// The gradient in one strip that is a whole JPEG stream, JFIF header and
// all, as libtiff stores it unchanged; the JFIF revision as given.
QByteArray JpegStripTiff(const QString& folder, quint8 major, quint8 minor)
{
    QByteArray jpeg = Jpeg();
    const int jfif = jpeg.indexOf(QByteArray("JFIF\0", 5));
    if (jfif < 0)
        return QByteArray();
    jpeg[jfif + 5] = char(major);
    jpeg[jfif + 6] = char(minor);
    QString path;
    TIFF* tiff = WrittenTiff(folder, &path);
    if (!tiff)
        return QByteArray();
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, Height);
    TIFFWriteRawStrip(tiff, 0, jpeg.data(), jpeg.size());
    TIFFClose(tiff);
    return FileBytes(path);
}

// Sets the tags of a YCbCr picture in JPEG strips of 16 rows, written from
// RGB rows; the subsampling is written out.
void SetJpegYCbCr(TIFF* tiff)
{
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 85);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
}

constexpr int SmallWidth = 40;
constexpr int SmallHeight = 30;
// A picture of SmallWidth x SmallHeight pixels opened for writing as name in
// folder, 8 bits a sample, with the tags given set; null when it cannot be
// made.
TIFF* SmallTiffOpen(const QString& folder, const char* name, quint16 photometric, int samples, quint16 compression,
                    QString* path)
{
    *path = QDir(folder).filePath(QLatin1String(name));
    TIFF* tiff = TIFFOpen(QFile::encodeName(*path).constData(), "w");
    if (!tiff)
        return nullptr;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, SmallWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, SmallHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    return tiff;
}

// A small picture as libtiff writes it, rowsPerStrip rows a strip, with
// the photometric interpretation, samples and compression given; a palette
// picture has a colour map of colours that are not grey. Every sample is a
// value of its own position.
QByteArray SmallTiff(const QString& folder, quint16 photometric, int samples, quint16 compression, int rowsPerStrip)
{
    QString path;
    TIFF* tiff = SmallTiffOpen(folder, "small.tif", photometric, samples, compression, &path);
    if (!tiff)
        return QByteArray();
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (photometric == PHOTOMETRIC_PALETTE)
    {
        static uint16_t map[3 * 256];
        for (int i = 0; i < 256; ++i)
        {
            map[i] = uint16_t(i * 257);
            map[256 + i] = uint16_t((255 - i) * 257);
            map[512 + i] = uint16_t((i * 7 % 256) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map, map + 256, map + 512);
    }
    std::vector<uchar> row(size_t(SmallWidth) * size_t(samples));
    for (int y = 0; y < SmallHeight; ++y)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uchar((int(i) * 7 + y * 13) % 256);
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
    return FileBytes(path);
}

// The same kind of RGB picture in tiles of 16 x 16 pixels, the last column
// and row of tiles padded, with the compression given.
QByteArray SmallTiledTiff(const QString& folder, quint16 compression)
{
    constexpr int side = 16;
    QString path;
    TIFF* tiff = SmallTiffOpen(folder, "tiled.tif", PHOTOMETRIC_RGB, 3, compression, &path);
    if (!tiff)
        return QByteArray();
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, side);
    std::vector<uchar> tile(size_t(side) * side * 3);
    for (int top = 0; top < SmallHeight; top += side)
        for (int left = 0; left < SmallWidth; left += side)
        {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    for (int c = 0; c < 3; ++c)
                        tile[size_t((y * side + x) * 3 + c)] = uchar(((left + x) * 7 + (top + y) * 13 + c * 50) % 256);
            TIFFWriteTile(tiff, tile.data(), uint32_t(left), uint32_t(top), 0, 0);
        }
    TIFFClose(tiff);
    return FileBytes(path);
}

// The entry of tag under another tag number, as in a file whose directory
// was damaged.
QByteArray WithTagNumber(QByteArray tiff, quint16 tag, quint16 number)
{
    qToLittleEndian(number, tiff.data() + EntryOf(tiff, tag));
    return tiff;
}

// The rows of the table of unusual files: the file, the same picture
// written plainly (empty for a file that must be refused) and the status
// of the picture read and of the preview.
void UnusualTiffRows(const QString& folder)
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("previewStatus");
    constexpr int opens = 0;
    constexpr int refused = 256;

    // Whole pictures: libtiff reads every row as written.
    const QByteArray oneStrip = LibTiffFile(folder, Height);
    QTest::newRow("strip size missing") << oneStrip << WithoutTag(oneStrip, StripByteCountsTag) << opens << opens;
    QTest::newRow("strip size zero") << oneStrip << WithValue(oneStrip, StripByteCountsTag, 0) << opens << opens;
    QTest::newRow("strip size past the end, strip whole")
        << oneStrip << WithValue(oneStrip, StripByteCountsTag, quint32(oneStrip.size()) + 5000) << opens << opens;
    const QByteArray fourStrips = LibTiffFile(folder, (Height + 3) / 4);
    QTest::newRow("first of four strip sizes 8 too large")
        << fourStrips
        << WithArrayValue(fourStrips, StripByteCountsTag, 0, ArrayValue(fourStrips, StripByteCountsTag, 0) + 8)
        << opens << opens;
    // Without its rows per strip the picture is one strip to libtiff, whose
    // stated count it takes for wrong: it reads the rows from the first
    // strip's start, where the four lie in order.
    QTest::newRow("rows per strip tag renumbered")
        << fourStrips << WithTagNumber(fourStrips, RowsPerStripTag, PrivateTag) << opens << opens;
    // The one strip's offset, small, read as SHORT from its entry.
    QTest::newRow("strip offset of type SHORT") << oneStrip << WithType(oneStrip, StripOffsetsTag, Short) << opens
                                                << opens;
    static const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
    const QByteArray withAlpha =
        LibTiffFile(folder, Height, [](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &alpha); }, 4);
    QTest::newRow("RGB and alpha") << withAlpha << withAlpha << opens << opens;
    QTest::newRow("YCbCr positioning of a wrong count on RGB")
        << oneStrip
        << WithCount(LibTiffFile(folder, Height, [](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_YCBCRPOSITIONING, 1); }),
                     YCbCrPositioningTag, 2)
        << opens << opens;
    QTest::newRow("YCbCr subsampling of a wrong count on RGB")
        << oneStrip
        << WithCount(
               LibTiffFile(folder, Height, [](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2); }),
               YCbCrSubsamplingTag, 1)
        << opens << opens;
    static uint16_t map[3 * 256] = {};
    QTest::newRow("colour map of a wrong count on RGB")
        << oneStrip
        << WithCount(LibTiffFile(folder, Height,
                                 [](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_COLORMAP, map, map + 256, map + 512); }),
                     ColorMapTag, 700)
        << opens << opens;
    QTest::newRow("private tag") << oneStrip << LibTiffFile(folder, Height, [](TIFF* tiff) {
        static const TIFFFieldInfo field = {PrivateTag, -1, -1, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1,
                                            const_cast<char*>("Private")};
        TIFFMergeFieldInfo(tiff, &field, 1);
        TIFFSetField(tiff, PrivateTag, 5, "bytes");
    }) << opens << opens;
    QTest::newRow("JFIF revision 2.01") << JpegStripTiff(folder, 1, 1) << JpegStripTiff(folder, 2, 1) << opens
                                        << opens;
    // libtiff leaves a transfer function of a wrong count out, and neither
    // it nor ImageMagick applies one to the pixels: an inverted curve
    // changes nothing.
    QTest::newRow("transfer function of a wrong count")
        << oneStrip
        << WithCount(LibTiffFile(folder, Height,
                                 [](TIFF* tiff) {
                                     static uint16_t curve[256];
                                     for (int i = 0; i < 256; ++i)
                                         curve[i] = uint16_t((255 - i) * 257);
                                     TIFFSetField(tiff, TIFFTAG_TRANSFERFUNCTION, curve, curve, curve);
                                 }),
                     TransferFunctionTag, 700)
        << opens << opens;

    // Pictures that are not what the file holds.
    QTest::newRow("last strip past the end")
        << QByteArray()
        << WithArrayValue(fourStrips, StripOffsetsTag, 3, quint32(fourStrips.size()) - 1000) << refused << refused;
    QTest::newRow("strip offsets one short")
        << QByteArray() << WithCount(fourStrips, StripOffsetsTag, 3) << refused << refused;
    // libtiff takes offsets of another type than SHORT or LONG with a
    // warning of its own words, here bytes read from the entry itself.
    QTest::newRow("strip offsets retyped BYTE")
        << QByteArray() << WithType(fourStrips, StripOffsetsTag, 1) << refused << refused;
    // libtiff makes the fourth sample an extra one of no meaning, with a
    // warning that names no tag in quotes.
    QTest::newRow("RGB and alpha, extra samples tag left out")
        << QByteArray() << WithoutTag(withAlpha, ExtraSamplesTag) << refused << refused;
    const QByteArray jpegStrips = LibTiffFile(folder, 16, SetJpegYCbCr);
    QTest::newRow("JPEG strip cut short")
        << QByteArray()
        << WithArrayValue(jpegStrips, StripByteCountsTag, 3, ArrayValue(jpegStrips, StripByteCountsTag, 3) - 300)
        << refused << refused;
    QTest::newRow("JPEG tables past the end")
        << QByteArray() << PointPastEnd(jpegStrips, JpegTablesTag) << refused << refused;
    const QByteArray oldStyle = OldStyleJpegTiff();
    QTest::newRow("old-style JPEG strip cut short")
        << QByteArray()
        << WithValue(WithValue(oldStyle, StripByteCountsTag, quint32(Jpeg().size()) - 300),
                     JpegInterchangeLengthTag, quint32(Jpeg().size()) - 300)
        << refused << refused;
    QTest::newRow("YCbCr subsampling of a wrong count on a YCbCr JPEG")
        << QByteArray() << WithCount(jpegStrips, YCbCrSubsamplingTag, 1) << refused << refused;
    QTest::newRow("colour map of a wrong count on a palette picture")
        << QByteArray()
        << WithCount(LibTiffFile(
                         folder, Height,
                         [](TIFF* tiff) {
                             static uint16_t palette[3 * 256];
                             for (int i = 0; i < 256; ++i)
                             {
                                 palette[i] = uint16_t(i * 257);
                                 palette[256 + i] = uint16_t((255 - i) * 257);
                             }
                             TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
                             TIFFSetField(tiff, TIFFTAG_COLORMAP, palette, palette + 256, palette + 512);
                         },
                         1),
                     ColorMapTag, 700)
        << refused << refused;
}

// The file with the bytes of its single strip inverted: the same layout
// and size, other pixels.
QByteArray WithStripInverted(QByteArray tiff)
{
    const int offsetEntry = EntryOf(tiff, StripOffsetsTag);
    const int countEntry = EntryOf(tiff, StripByteCountsTag);
    const quint32 offset = qFromLittleEndian<quint32>(tiff.constData() + offsetEntry + 8);
    const quint32 count = qFromLittleEndian<quint32>(tiff.constData() + countEntry + 8);
    for (quint32 i = 0; i < count; ++i)
        tiff[int(offset + i)] = char(~tiff.at(int(offset + i)));
    return tiff;
}

// Writes bytes over the file at path in place, as a program that rewrites
// the file would: the same file, not a new one under its name.
bool RewriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() && file.resize(bytes.size());
}

// How LayoutTiff lays a small picture out.
struct Layout
{
    quint16 photometric;
    int bits;
    int samples;
    // The YCbCr subsampling, across and down.
    quint16 across = 1;
    quint16 down = 1;
    quint16 compression = COMPRESSION_NONE;
    bool tiled = false;
    quint16 planar = PLANARCONFIG_CONTIG;
    bool bigEndian = false;
    // One extra sample of unassociated alpha among the samples.
    bool alpha = false;
};

// A picture of SmallWidth x SmallHeight pixels laid out as given, written by
// libtiff strip by strip (or tile by tile) from samples that are each a
// value of their own position.
QByteArray LayoutTiff(const QString& folder, const Layout& layout)
{
    const QString path = QDir(folder).filePath(QStringLiteral("layout.tif"));
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), layout.bigEndian ? "wb" : "wl");
    if (!tiff)
        return QByteArray();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, SmallWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, SmallHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    if (layout.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, layout.across, layout.down);
    if (layout.alpha)
    {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (layout.tiled)
    {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    }
    else
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    const tmsize_t size = layout.tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
    const uint32_t blocks = layout.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::vector<uchar> block(size_t(qMax<tmsize_t>(size, 0)));
    for (uint32_t b = 0; b < blocks; ++b)
    {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = uchar((i * 37 + b * 101 + i / 7 * 13) % 256);
        if (layout.tiled)
            TIFFWriteEncodedTile(tiff, b, block.data(), size);
        else
            TIFFWriteEncodedStrip(tiff, b, block.data(), size);
    }
    TIFFClose(tiff);
    return FileBytes(path);
}

// The rows of the table of layouts whose colours only libtiff decodes as
// the file holds them: the file and whether it opens.
void LibTiffColourRows(const QString& folder)
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    const std::pair<quint16, quint16> subsamplings[] = {{2, 1}, {1, 2}, {2, 2}, {4, 1}, {4, 2}};
    for (const bool bigEndian : {false, true})
    {
        const char* order = bigEndian ? "big-endian" : "little-endian";
        for (const auto& subsampling : subsamplings)
        {
            Layout ycbcr{PHOTOMETRIC_YCBCR, 8, 3, subsampling.first, subsampling.second};
            ycbcr.bigEndian = bigEndian;
            QTest::addRow("YCbCr %dx%d %s", subsampling.first, subsampling.second, order)
                << LayoutTiff(folder, ycbcr) << true;
        }
        for (const int bits : {1, 2, 4, 8})
        {
            Layout grey{PHOTOMETRIC_MINISWHITE, bits, 1};
            grey.bigEndian = bigEndian;
            QTest::addRow("min-is-white %d bits %s", bits, order) << LayoutTiff(folder, grey) << true;
        }
    }
    Layout lzw{PHOTOMETRIC_YCBCR, 8, 3, 2, 2};
    lzw.compression = COMPRESSION_LZW;
    QTest::newRow("YCbCr 2x2 in LZW strips") << LayoutTiff(folder, lzw) << true;
    Layout tiles{PHOTOMETRIC_YCBCR, 8, 3, 2, 2};
    tiles.tiled = true;
    QTest::newRow("YCbCr 2x2 in tiles") << LayoutTiff(folder, tiles) << true;
    Layout deflate{PHOTOMETRIC_MINISWHITE, 4, 1};
    deflate.compression = COMPRESSION_ADOBE_DEFLATE;
    QTest::newRow("min-is-white 4 bits in deflate strips") << LayoutTiff(folder, deflate) << true;
    Layout greyTiles{PHOTOMETRIC_MINISWHITE, 2, 1};
    greyTiles.tiled = true;
    QTest::newRow("min-is-white 2 bits in tiles") << LayoutTiff(folder, greyTiles) << true;

    // Layouts whose colours libtiff does not decode, and a file cut short.
    QTest::newRow("YCbCr 2x2 of 16 bits") << LayoutTiff(folder, {PHOTOMETRIC_YCBCR, 16, 3, 2, 2}) << false;
    Layout planes{PHOTOMETRIC_YCBCR, 8, 3, 2, 2};
    planes.planar = PLANARCONFIG_SEPARATE;
    QTest::newRow("YCbCr 2x2 in planes apart") << LayoutTiff(folder, planes) << false;
    Layout greyAlpha{PHOTOMETRIC_MINISWHITE, 2, 2};
    greyAlpha.alpha = true;
    QTest::newRow("min-is-white 2 bits with alpha") << LayoutTiff(folder, greyAlpha) << false;
    const QByteArray whole = LayoutTiff(folder, {PHOTOMETRIC_YCBCR, 8, 3, 2, 2});
    QTest::newRow("YCbCr 2x2 last strip cut short")
        << WithArrayValue(whole, StripOffsetsTag, 3, quint32(whole.size()) - 100) << false;
}

// The files of those layouts damaged as an attacker would: cut short,
// with flipped bits, or with fields set to other or extreme values.
void DamagedColourRows(const QString& folder)
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray ycbcr = LayoutTiff(folder, {PHOTOMETRIC_YCBCR, 8, 3, 2, 2});
    const QByteArray grey = LayoutTiff(folder, {PHOTOMETRIC_MINISWHITE, 4, 1});
    const std::pair<const char*, QByteArray> wholes[] = {{"YCbCr 2x2", ycbcr}, {"min-is-white 4 bits", grey}};
    for (const auto& whole : wholes)
    {
        const QByteArray& bytes = whole.second;
        const quint32 directory = qFromLittleEndian<quint32>(bytes.constData() + 4);
        QTest::addRow("%s cut to three quarters", whole.first) << bytes.left(bytes.size() * 3 / 4);
        QTest::addRow("%s cut inside its directory", whole.first) << bytes.left(int(directory) + 40);
        QByteArray flipped = bytes;
        for (int at = 8; at < int(directory); at += 37)
            flipped[at] = char(flipped.at(at) ^ 0x5a);
        QTest::addRow("%s with bits of its strips flipped", whole.first) << flipped;
        QTest::addRow("%s twice as wide", whole.first) << WithValue(bytes, ImageWidthTag, SmallWidth * 2);
        QTest::addRow("%s 65535 rows a strip", whole.first) << WithValue(bytes, RowsPerStripTag, 65535);
        QTest::addRow("%s a row a strip", whole.first) << WithValue(bytes, RowsPerStripTag, 1);
        QTest::addRow("%s first strip at offset 0", whole.first) << WithArrayValue(bytes, StripOffsetsTag, 0, 0);
        QTest::addRow("%s last strip size 0", whole.first) << WithArrayValue(bytes, StripByteCountsTag, 3, 0);
        QTest::addRow("%s last strip size 4 GB", whole.first)
            << WithArrayValue(bytes, StripByteCountsTag, 3, 0xffffffffu);
    }
    for (const quint32 subsampling : {0x00040004u, 0x00080008u, 0x00010003u, 0u, 0xffffffffu})
        QTest::addRow("YCbCr 2x2 subsampling set to %08x", subsampling)
            << WithValue(ycbcr, YCbCrSubsamplingTag, subsampling);
    for (const quint32 bits : {1u, 2u, 8u, 16u, 0u, 65535u})
        QTest::addRow("min-is-white 4 bits set to %u bits", bits) << WithValue(grey, BitsPerSampleTag, bits);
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
    // cannot decode as stored is refused on every path that decodes (the
    // picture, the document and the preview; the size too where the
    // structure shows it); a file that loses only metadata opens as the
    // whole one.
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
        // The size reads no pixels: a file refused for what only its pixels
        // show answers its header's size.
        const QSize size = reader.GetImageSize(path);
        const bool sizeRefused = size == QSize(-1, -1);
        QVERIFY(refused || !sizeRefused);
        QCOMPARE(size, sizeRefused ? QSize(-1, -1) : QSize(TiffTest::Width, TiffTest::Height));
        QCOMPARE(reader.GetLastError(), sizeRefused ? 256 : 0);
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
        QCOMPARE(reader.GetLastError(), refused ? 256 : 0);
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
        CompareUnderFillBytes(bytes, false);
    }

    void unusualTiff_data() { TiffTest::UnusualTiffRows(m_dir.path()); }
    // A file that libtiff reads whole opens without a warning, with the
    // pixels that libtiff decodes from the same picture written plainly and
    // with that file's preview. A file whose picture is not what it holds
    // is refused by the picture read, the document and the preview alike.
    void unusualTiff()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(int, previewStatus);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("unusual.tif"));
        VNImageFilesReader reader;
        QImage expected;
        QImage expectedPreview;
        if (status == 0)
        {
            expected = ImageFilesTest::LibTiffPixels(m_dir.path(), plain, false);
            QCOMPARE(expected.size(), QSize(TiffTest::Width, TiffTest::Height));
            QVERIFY(ImageFilesTest::ReplaceFile(path, plain));
            expectedPreview = reader.ReadThumbnail(path);
            QCOMPARE(reader.GetLastError(), 0);
        }

        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), status);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        if (status == 0)
            QCOMPARE(ImageFilesTest::MaxDifference(read, expected), 0);
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), status);
        QCOMPARE(document != nullptr, status == 0);
        if (document)
            KLDocumentFactory::Instance()->Release(document);
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), previewStatus);
        QCOMPARE(preview.isNull(), previewStatus != 0);
        if (previewStatus == 0)
            QCOMPARE(ImageFilesTest::MaxDifference(preview, expectedPreview), 0);
    }

    void layoutRefused_data()
    {
        using namespace TiffTest;
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<QByteArray>("damaged");
        // An unknown tag after Compression.
        constexpr quint16 unknownTag = 260;
        const QString folder = m_dir.path();

        // Strips stated smaller than their uncompressed rows.
        const QByteArray palette = SmallTiff(folder, PHOTOMETRIC_PALETTE, 1, COMPRESSION_NONE, 8);
        QTest::newRow("palette picture 40 wide read as 125") << palette << WithValue(palette, ImageWidthTag, 125);
        const QByteArray lzw = SmallTiff(folder, PHOTOMETRIC_RGB, 3, COMPRESSION_LZW, 8);
        QTest::newRow("compression tag of LZW strips renumbered")
            << lzw << WithTagNumber(lzw, CompressionTag, unknownTag);
        const QByteArray strips = SmallTiff(folder, PHOTOMETRIC_RGB, 3, COMPRESSION_NONE, 8);
        // libtiff takes the count of a picture's only strip for wrong, and
        // works out its own; that of one of several strips it takes as stated.
        QTest::newRow("first strip's byte count short of its rows")
            << strips << WithArrayValue(strips, StripByteCountsTag, 0, SmallWidth * 3 * 8 - 1);
        // Tiles stated smaller than their uncompressed rows.
        const QByteArray zipTiles = SmallTiledTiff(folder, COMPRESSION_ADOBE_DEFLATE);
        QTest::newRow("compression tag of ZIP tiles renumbered")
            << zipTiles << WithTagNumber(zipTiles, CompressionTag, unknownTag);
        const QByteArray tiles = SmallTiledTiff(folder, COMPRESSION_NONE);
        QTest::newRow("tile byte count short of its rows")
            << tiles << WithArrayValue(tiles, TileByteCountsTag, 2, ArrayValue(tiles, TileByteCountsTag, 2) - 1);
        // Photometric interpretations that TIFF does not define.
        const QByteArray cmyk = SmallTiff(folder, PHOTOMETRIC_SEPARATED, 4, COMPRESSION_NONE, SmallHeight);
        QTest::newRow("CMYK photometric 5 turned 80") << cmyk << WithValue(cmyk, PhotometricTag, 80);
        const QByteArray indexed = SmallTiff(folder, PHOTOMETRIC_PALETTE, 1, COMPRESSION_NONE, SmallHeight);
        QTest::newRow("palette photometric 3 turned 86") << indexed << WithValue(indexed, PhotometricTag, 86);
    }
    // The whole file opens on every path without a word, with the pixels
    // that libtiff decodes from it. Damaged, its pixels are not what libtiff
    // would take from the file's bytes, and the size probe, the picture
    // read, the document and the preview all refuse it.
    void layoutRefused()
    {
        QFETCH(QByteArray, whole);
        QFETCH(QByteArray, damaged);
        QVERIFY(!whole.isEmpty());
        const QSize size(TiffTest::SmallWidth, TiffTest::SmallHeight);
        const QString path = m_dir.filePath(QStringLiteral("layout.tif"));
        const QImage expected = ImageFilesTest::LibTiffPixels(m_dir.path(), whole, false);
        QCOMPARE(expected.size(), size);
        VNImageFilesReader reader;
        QVERIFY(ImageFilesTest::ReplaceFile(path, whole));
        QCOMPARE(reader.GetImageSize(path), size);
        const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        QVERIFY2(ImageFilesTest::MaxDifference(read, expected) <= 1,
                 qPrintable(QString::number(ImageFilesTest::MaxDifference(read, expected))));
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(document);
        KLDocumentFactory::Instance()->Release(document);
        QVERIFY(!reader.ReadThumbnail(path).isNull());
        QCOMPARE(reader.GetLastError(), 0);

        QVERIFY(ImageFilesTest::ReplaceFile(path, damaged));
        QCOMPARE(reader.GetImageSize(path), QSize(-1, -1));
        QVERIFY(reader.Read(path, false, nullptr).IsEmpty());
        QCOMPARE(reader.GetLastError(), 256);
        QVERIFY(!reader.ReadDocument(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 256);
        QVERIFY(reader.ReadThumbnail(path).isNull());
        QCOMPARE(reader.GetLastError(), 256);
    }

    // A TIFF file larger than the process may write opens as it opens
    // without a limit: reading it writes no copy of it anywhere, which
    // would end the process with SIGXFSZ.
    void readsBeyondFileSizeLimit()
    {
        constexpr qint64 limit = 64 * 1024;
        // Names the file for the child, whose own files may not grow that large.
        const char* const fileVariable = "VARNEX_TEST_LIMITED_TIFF";
        if (ImageFilesTest::IsOutcomeChild())
        {
            const QByteArray outcome = TiffTest::Outcome(qEnvironmentVariable(fileVariable));
            QVERIFY(ImageFilesTest::WriteChildOutcome(QCryptographicHash::hash(outcome, QCryptographicHash::Sha256)));
            return;
        }
        const QByteArray bytes = TiffTest::LibTiffFile(m_dir.path(), TiffTest::Height);
        QVERIFY(bytes.size() > limit);
        const QString path = m_dir.filePath(QStringLiteral("large.tif"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        VNImageFilesReader reader;
        const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(read, ImageFilesTest::LibTiffPixels(m_dir.path(), bytes, false)), 0);
        const QByteArray outcome = TiffTest::Outcome(path);
        QVERIFY(outcome.startsWith("read 0  "));

        qputenv(fileVariable, QFile::encodeName(path));
        QByteArray output;
        const QByteArray limited = ImageFilesTest::OutcomeUnderFileSizeLimit(__FILE__, limit, &output);
        qunsetenv(fileVariable);
        QVERIFY2(!limited.isEmpty(), output.constData());
        QCOMPARE(limited, QCryptographicHash::hash(outcome, QCryptographicHash::Sha256));
    }

    void rewrittenWhileRead_data()
    {
        using namespace TiffTest;
        QTest::addColumn<QByteArray>("twin");
        QTest::addColumn<bool>("twinRefused");
        const QByteArray plain = LibTiffFile(m_dir.path(), Height);
        const QByteArray inverted = WithStripInverted(plain);
        QTest::newRow("whole twin of other pixels") << inverted << false;
        const QByteArray fourStrips = LibTiffFile(m_dir.path(), (Height + 3) / 4);
        QTest::newRow("twin of four strips, the first stated short of its rows")
            << WithArrayValue(fourStrips, StripByteCountsTag, 0, ArrayValue(fourStrips, StripByteCountsTag, 0) - 1)
            << true;
        QTest::newRow("twin of a photometric interpretation TIFF does not define")
            << WithValue(inverted, PhotometricTag, 80) << true;
    }
    // A file rewritten in place between the checks and the decode (by a
    // program still writing it, or on purpose) opens on every path with the
    // pixels of the bytes that were checked, without a word; the twin alone
    // opens with its own pixels when whole and is refused when damaged.
    void rewrittenWhileRead()
    {
        QFETCH(QByteArray, twin);
        QFETCH(bool, twinRefused);
        const QByteArray plain = TiffTest::LibTiffFile(m_dir.path(), TiffTest::Height);
        const QImage expected = ImageFilesTest::LibTiffPixels(m_dir.path(), plain, false);
        QCOMPARE(expected.size(), QSize(TiffTest::Width, TiffTest::Height));
        const QString path = m_dir.filePath(QStringLiteral("rewritten.tif"));
        VNImageFilesReader reader;
        QVERIFY(ImageFilesTest::ReplaceFile(path, plain));
        const QImage expectedPreview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);

        // The twin is written over the file once its checks have passed,
        // as the decode starts.
        const auto swapped = [&](const std::function<void()>& read) {
            QVERIFY(ImageFilesTest::ReplaceFile(path, plain));
            bool rewritten = false;
            const ImageFilesTest::ProgressGate gate(
                ImageFilesTest::ProgressGate::AtStage(QStringLiteral("Reading an image:")),
                [&] { rewritten = TiffTest::RewriteInPlace(path, twin); });
            read();
            QVERIFY(gate.Acted());
            QVERIFY(rewritten);
            QCOMPARE(reader.GetLastError(), 0);
            QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        };
        QImage read;
        swapped([&] { read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr)); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ImageFilesTest::MaxDifference(read, expected), 0);
        KLDocumentInterface* document = nullptr;
        swapped([&] { document = reader.ReadDocument(path, false, nullptr); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(document);
        KLDocumentFactory::Instance()->Release(document);
        QImage preview;
        swapped([&] { preview = reader.ReadThumbnail(path); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ImageFilesTest::MaxDifference(preview, expectedPreview), 0);

        QVERIFY(ImageFilesTest::ReplaceFile(path, twin));
        const QImage alone = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), twinRefused ? 256 : 0);
        if (!twinRefused)
            QCOMPARE(ImageFilesTest::MaxDifference(alone, ImageFilesTest::LibTiffPixels(m_dir.path(), twin, false)), 0);
        QCOMPARE(reader.ReadThumbnail(path).isNull(), twinRefused);
    }

    void libTiffColours_data() { TiffTest::LibTiffColourRows(m_dir.path()); }
    // A whole file of a layout whose colours ImageMagick's coder gets wrong
    // opens without a word with the colours that libtiff decodes from it, on
    // every path: the size, the picture read, the document and the preview.
    // One whose colours libtiff cannot decode whole is refused by every
    // path that decodes.
    void libTiffColours()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("colours.tif"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        VNImageFilesReader reader;
        // The size reads no pixels: a file whose colours libtiff cannot
        // decode answers its header's size.
        QCOMPARE(reader.GetImageSize(path), QSize(TiffTest::SmallWidth, TiffTest::SmallHeight));
        QCOMPARE(reader.GetLastError(), 0);
        const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), opens ? 0 : 256);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), opens ? 0 : 256);
        QCOMPARE(document != nullptr, opens);
        if (document)
            KLDocumentFactory::Instance()->Release(document);
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(preview.isNull(), !opens);
        if (!opens)
            return;
        QCOMPARE(reader.GetLastError(), 0);
        const QImage expected = ImageFilesTest::LibTiffPixels(m_dir.path(), bytes, false);
        QCOMPARE(expected.size(), QSize(TiffTest::SmallWidth, TiffTest::SmallHeight));
        QCOMPARE(ImageFilesTest::MaxDifference(read, expected), 0);
        // The preview is that of the same colours in a plain file.
        const QString plain = m_dir.filePath(QStringLiteral("colours.png"));
        ImageFilesTest::WritePicture(expected, plain, "PNG");
        const QImage expectedPreview = reader.ReadThumbnail(plain);
        QCOMPARE(reader.GetLastError(), 0);
        const int previewDifference = ImageFilesTest::MaxDifference(preview, expectedPreview);
        QVERIFY2(previewDifference <= 1, qPrintable(QString::number(previewDifference)));
    }

    void libTiffColoursUnderFillBytes_data() { TiffTest::LibTiffColourRows(m_dir.path()); }
    // The answer for each of these files is the same whatever new
    // allocations hold.
    void libTiffColoursUnderFillBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        CompareUnderFillBytes(bytes, opens);
    }

    void libTiffColoursDamaged_data() { TiffTest::DamagedColourRows(m_dir.path()); }
    // Whatever such a file opens as without a word is what libtiff decodes
    // from it, and the answer is the same whatever new allocations hold: no
    // pixel comes from memory that no decoder wrote.
    void libTiffColoursDamaged()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("damaged.tif"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        VNImageFilesReader reader;
        const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        const bool opens = reader.GetLastError() == 0 && reader.GetReadWarning().isEmpty();
        if (opens)
            QCOMPARE(ImageFilesTest::MaxDifference(read, ImageFilesTest::LibTiffPixels(m_dir.path(), bytes, false)), 0);
        CompareUnderFillBytes(bytes, opens);
    }

    void unusualTiffUnderFillBytes_data() { TiffTest::UnusualTiffRows(m_dir.path()); }
    // The answer for each of the unusual files is the same whatever new
    // allocations hold: a file that opens has every pixel decoded, and one
    // that is refused is refused either way.
    void unusualTiffUnderFillBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        CompareUnderFillBytes(bytes, status == 0);
    }

private:
    // Reads the file in two child processes whose new allocations hold 0x00
    // and 0xff, and compares their answers, which show whether the file
    // opened without a word; in the child, writes its answer.
    void CompareUnderFillBytes(const QByteArray& bytes, bool opens)
    {
#ifndef __SANITIZE_ADDRESS__
        QSKIP("Built without AddressSanitizer, which alone fills new allocations with a chosen byte.");
#endif
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("read.tif"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        if (ImageFilesTest::IsOutcomeChild())
        {
            QVERIFY(ImageFilesTest::WriteChildOutcome(TiffTest::Outcome(path)));
            return;
        }
        QByteArray output;
        const QByteArray zeros = ImageFilesTest::OutcomeUnderFillByte(__FILE__, 0x00, &output);
        QVERIFY2(!zeros.isEmpty(), output.constData());
        const QByteArray ones = ImageFilesTest::OutcomeUnderFillByte(__FILE__, 0xff, &output);
        QVERIFY2(!ones.isEmpty(), output.constData());
        QVERIFY2(zeros == ones, "the outcome follows the fill byte of new allocations");
        // Status 0 and an empty warning: the file opened without a word.
        QVERIFY2(zeros.startsWith("read 0  ") == opens,
                 opens ? "the file does not open" : "the damaged file opens as if whole");
    }

    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_ImageFilesTiff)
#include "tst_imagefilestiff.moc"
