// TIFF layouts whose colours only libtiff decodes as the file holds them, or
// that only libtiff reads at all: old-style JPEG (with and without
// RowsPerStrip), grey and alpha in planes apart (in every common
// compression, in big TIFF tiles too), JPEG data with alpha (associated or
// not, RGB and grey), CMYK in JPEG tiles and grey of 32-bit integers; and
// beside them ordinary layouts that keep the colours they always had. Every
// file is written by the test, and the picture read, the document, the
// preview and the size all agree with libtiff's own decode of it. Damaged,
// such files are refused or opened with a warning, never as a silent
// other picture, and no pixel comes from memory that no decoder wrote.
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNImageFilesReader.h"

#include <tiffio.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace TiffColoursTest
{
using ImageFilesTest::FileBytes;
using ImageFilesTest::LibTiffQuiet;
using ImageFilesTest::Little;

constexpr int Width = 40;
constexpr int Height = 30;

// Every pixel a colour of its own and an alpha that runs through clear,
// half and full.
int Red(int x, int y)
{
    return (x * 6 + y * 2) % 256;
}
int Green(int x, int y)
{
    return (y * 8 + x) % 256;
}
int Blue(int x, int y)
{
    return (255 - x * 5 + y * 3) % 256;
}
int Alpha(int x, int y)
{
    return (x * 7 + y * 11) % 256;
}

// The little-endian file without the entry of tag in its first directory:
// the entries after it move up, and the directory's count and the offset of
// the next directory follow them.
QByteArray WithoutTag(QByteArray tiff, quint16 tag)
{
    if (tiff.size() < 8)
        return QByteArray();
    const quint32 directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int count = qFromLittleEndian<quint16>(tiff.constData() + directory);
    const int end = int(directory) + 2 + count * 12 + 4;
    for (int i = 0; i < count; ++i)
    {
        const int entry = int(directory) + 2 + i * 12;
        if (qFromLittleEndian<quint16>(tiff.constData() + entry) != tag)
            continue;
        tiff.remove(entry, 12);
        tiff.insert(end - 12, QByteArray(12, '\0'));
        qToLittleEndian(quint16(count - 1), tiff.data() + directory);
        return tiff;
    }
    return QByteArray();
}

// How a file is laid out.
struct Layout
{
    quint16 photometric = PHOTOMETRIC_RGB;
    int bits = 8;
    quint16 compression = COMPRESSION_NONE;
    quint16 planar = PLANARCONFIG_CONTIG;
    // EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA; 0 for no alpha.
    quint16 alpha = 0;
    bool tiled = false;
    bool big = false;
    // YCbCr JPEG written from RGB rows.
    bool ycbcr = false;
    // One strip of every row, its RowsPerStrip tag left out.
    bool oneStripUntold = false;
};

int Colours(const Layout& layout)
{
    return layout.photometric == PHOTOMETRIC_SEPARATED ? 4 : layout.photometric == PHOTOMETRIC_RGB || layout.ycbcr ? 3 : 1;
}

// The 8-bit value of sample s at (x, y) as the colours above give it; CMYK
// takes the inks of those colours, and associated alpha stores the colours
// multiplied by it.
int Sample8(const Layout& layout, int x, int y, int s)
{
    const int colours = Colours(layout);
    if (s == colours)
        return Alpha(x, y);
    const int rgb[] = {Red(x, y), Green(x, y), Blue(x, y)};
    const int inks[] = {255 - Red(x, y), 255 - Green(x, y), 255 - Blue(x, y), (x + y) % 120};
    const int value = colours == 1 ? Green(x, y) : colours == 4 ? inks[s] : rgb[s];
    return layout.alpha == EXTRASAMPLE_ASSOCALPHA ? (value * Alpha(x, y) + 127) / 255 : value;
}

// The sample at its width: 16 bits repeat the byte, 32 bits spread it over
// the whole range with low bits of their own below half a step.
quint32 SampleValue(const Layout& layout, int x, int y, int s)
{
    const quint32 v = quint32(Sample8(layout, x, y, s));
    if (layout.bits == 16)
        return v * 257u;
    if (layout.bits == 32)
        return v * 16843009u + quint32((x * 977 + y * 31) % 65536);
    return v;
}

// The file libtiff writes of the layout, strips of 16 rows or tiles of 16
// by 16, block by block and plane by plane.
QByteArray WriteTiff(const QString& folder, const Layout& layout)
{
    const QString path = QDir(folder).filePath(QStringLiteral("written.tif"));
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, LibTiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, LibTiffQuiet, nullptr);
    TIFF* tiff = TIFFOpenExt(QFile::encodeName(path).constData(), layout.big ? "w8" : "w", options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return QByteArray();
    const int colours = Colours(layout);
    const int samples = colours + (layout.alpha ? 1 : 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, Height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.ycbcr ? PHOTOMETRIC_YCBCR : layout.photometric);
    if (layout.alpha)
    {
        const uint16_t extra = layout.alpha;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (layout.compression == COMPRESSION_JPEG)
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90);
    if (layout.ycbcr)
    {
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (layout.tiled)
    {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    }
    else
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.oneStripUntold ? Height : 16);
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
    const int perPixel = separate ? 1 : samples;
    const int bytes = layout.bits / 8;
    const int blockWidth = layout.tiled ? 16 : Width;
    const tmsize_t size = layout.tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
    std::vector<uchar> block(size_t(qMax<tmsize_t>(size, 0)));
    bool written = !block.empty();
    const int blockRows = layout.tiled || !layout.oneStripUntold ? 16 : Height;
    for (int plane = 0; plane < (separate ? samples : 1); ++plane)
        for (int top = 0; top < Height; top += blockRows)
            for (int left = 0; left < Width; left += blockWidth)
            {
                std::fill(block.begin(), block.end(), uchar(0));
                const int rows = layout.tiled ? 16 : qMin(blockRows, Height - top);
                for (int y = 0; y < rows && top + y < Height; ++y)
                    for (int x = 0; x < blockWidth && left + x < Width; ++x)
                        for (int s = 0; s < perPixel; ++s)
                        {
                            const quint32 value = SampleValue(layout, left + x, top + y, separate ? plane : s);
                            std::memcpy(block.data() + ((y * blockWidth + x) * perPixel + s) * bytes, &value, size_t(bytes));
                        }
                const tmsize_t length = layout.tiled ? size : tmsize_t(rows) * TIFFScanlineSize(tiff);
                written = written &&
                          (layout.tiled ? TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, uint32_t(left), uint32_t(top), 0,
                                                                                   uint16_t(plane)),
                                                             block.data(), length)
                                      : TIFFWriteEncodedStrip(tiff, TIFFComputeStrip(tiff, uint32_t(top), uint16_t(plane)),
                                                              block.data(), length)) >= 0;
            }
    TIFFClose(tiff);
    return !written ? QByteArray() : layout.oneStripUntold ? WithoutTag(FileBytes(path), TIFFTAG_ROWSPERSTRIP)
                                                         : FileBytes(path);
}

// The picture's RGB colours as a baseline JPEG stream of libjpeg, YCbCr
// with the chroma subsampled across by `across` and down by `down`.
QByteArray JpegStream(int across, int down)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = Width;
    info.image_height = Height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.comp_info[0].h_samp_factor = across;
    info.comp_info[0].v_samp_factor = down;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(Width) * 3);
    for (int y = 0; y < Height; ++y)
    {
        for (int x = 0; x < Width; ++x)
        {
            row[size_t(x) * 3] = JSAMPLE(Red(x, y));
            row[size_t(x) * 3 + 1] = JSAMPLE(Green(x, y));
            row[size_t(x) * 3 + 2] = JSAMPLE(Blue(x, y));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    const QByteArray stream(reinterpret_cast<const char*>(buffer), int(length));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return stream;
}

// Old-style JPEG as cameras and scanners wrote it: the strip is the whole
// JPEG stream, found through JPEGInterchangeFormat too, the samples YCbCr
// with the stream's subsampling; RowsPerStrip only when asked for.
QByteArray OldStyleJpeg(int across, int down, bool rowsPerStrip)
{
    const QByteArray jpeg = JpegStream(across, down);
    constexpr quint32 stripAt = 8;
    struct Entry
    {
        quint16 tag;
        quint16 type;
        QList<quint32> values;
    };
    QList<Entry> entries = {{256, 3, {Width}},
                            {257, 3, {Height}},
                            {258, 3, {8, 8, 8}},
                            {259, 3, {6}},
                            {262, 3, {6}},
                            {273, 4, {stripAt}},
                            {277, 3, {3}},
                            {279, 4, {quint32(jpeg.size())}},
                            {284, 3, {1}},
                            {513, 4, {stripAt}},
                            {514, 4, {quint32(jpeg.size())}},
                            {530, 3, {quint32(across), quint32(down)}}};
    if (rowsPerStrip)
        entries.insert(7, {278, 3, {Height}});
    QByteArray strip = jpeg;
    if (strip.size() % 2 != 0)
        strip += '\0';
    const quint32 directory = stripAt + quint32(strip.size());
    quint32 outside = directory + 2 + quint32(entries.size()) * 12 + 4;
    QByteArray ifd = Little(quint32(entries.size()), 2);
    QByteArray values;
    for (const Entry& entry : entries)
    {
        QByteArray value;
        for (quint32 v : entry.values)
            value += Little(v, entry.type == 3 ? 2 : 4);
        ifd += Little(entry.tag, 2) + Little(entry.type, 2) + Little(quint32(entry.values.size()), 4);
        if (value.size() <= 4)
            ifd += value.leftJustified(4, '\0');
        else
        {
            ifd += Little(outside + quint32(values.size()), 4);
            values += value;
        }
    }
    return QByteArray("II*\0", 4) + Little(directory, 4) + strip + ifd + Little(0, 4) + values;
}

// The colours as written, each sample scaled from its full range to 8 bits.
QImage Written(const Layout& layout)
{
    QImage pixels(Width, Height, QImage::Format_ARGB32);
    const double range = layout.bits == 32 ? 4294967295.0 : layout.bits == 16 ? 65535.0 : 255.0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            const int grey = int(SampleValue(layout, x, y, 0) * 255.0 / range + 0.5);
            pixels.setPixel(x, y, qRgba(grey, grey, grey, 255));
        }
    return pixels;
}

// The largest difference of a channel between the picture read and the
// reference; where the reference's colours are multiplied by the alpha,
// the picture's are multiplied by it as libtiff multiplies them, and the
// reference's are taken no larger than the alpha, as no colour of a
// picture of colours apart from their alpha can be (lossy data may store
// them larger).
int Difference(const QImage& read, const QImage& reference, bool multiplied)
{
    if (read.size() != reference.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
        {
            const QRgb r = read.pixel(x, y);
            const QRgb e = reference.pixel(x, y);
            const int a = qAlpha(r);
            const auto as = [&](int c) { return multiplied ? (c * a + 127) / 255 : c; };
            const auto expected = [&](int c) { return multiplied ? qMin(c, qAlpha(e)) : c; };
            largest = qMax(largest, qAbs(a - qAlpha(e)));
            largest = qMax(largest, qAbs(as(qRed(r)) - expected(qRed(e))));
            largest = qMax(largest, qAbs(as(qGreen(r)) - expected(qGreen(e))));
            largest = qMax(largest, qAbs(as(qBlue(r)) - expected(qBlue(e))));
        }
    return largest;
}

// What the reader answers for a file: the picture read, the document and
// the preview, each with its status, warning and pixels.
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
    add("preview", reader.ReadThumbnail(path));
    return outcome;
}

// The rows of the layouts: the file, the reference its picture must match,
// whether the reference's colours are multiplied by the alpha and how far
// a channel may stray from it.
void LayoutRows(const QString& folder)
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("reference");
    QTest::addColumn<bool>("multiplied");
    QTest::addColumn<int>("tolerance");
    // libtiff multiplies an unassociated alpha into the colours, except
    // where grey and alpha samples lie together; an associated alpha's
    // colours are stored multiplied.
    const auto add = [&](const char* name, const Layout& layout, int tolerance = 0) {
        const QByteArray bytes = WriteTiff(folder, layout);
        const bool together = layout.planar == PLANARCONFIG_CONTIG && Colours(layout) == 1;
        const bool multiplied = layout.alpha == EXTRASAMPLE_ASSOCALPHA ||
                                (layout.alpha == EXTRASAMPLE_UNASSALPHA && !together);
        QTest::newRow(name) << bytes << ImageFilesTest::LibTiffPixels(folder, bytes, true) << multiplied << tolerance;
    };
    for (const std::pair<int, int> subsampling : {std::pair<int, int>{2, 2}, {2, 1}})
        for (const bool rowsPerStrip : {true, false})
        {
            const QByteArray bytes = OldStyleJpeg(subsampling.first, subsampling.second, rowsPerStrip);
            QTest::addRow("old-style JPEG %dx%d%s", subsampling.first, subsampling.second,
                          rowsPerStrip ? "" : " without RowsPerStrip")
                << bytes << ImageFilesTest::LibTiffPixels(folder, bytes, true) << false << 0;
        }

    Layout planes;
    planes.photometric = PHOTOMETRIC_MINISBLACK;
    planes.planar = PLANARCONFIG_SEPARATE;
    planes.alpha = EXTRASAMPLE_UNASSALPHA;
    for (const std::pair<quint16, const char*> compression :
         {std::pair<quint16, const char*>{COMPRESSION_NONE, "none"},
          {COMPRESSION_LZW, "LZW"},
          {COMPRESSION_ADOBE_DEFLATE, "Deflate"},
          {COMPRESSION_PACKBITS, "PackBits"}})
    {
        planes.compression = compression.first;
        add(qPrintable(QStringLiteral("grey and alpha in planes apart, %1").arg(QLatin1String(compression.second))),
            planes);
    }
    Layout bigTiles = planes;
    bigTiles.compression = COMPRESSION_ADOBE_DEFLATE;
    bigTiles.tiled = true;
    bigTiles.big = true;
    add("grey and alpha in planes apart, big TIFF tiles", bigTiles);
    Layout associatedPlanes = planes;
    associatedPlanes.alpha = EXTRASAMPLE_ASSOCALPHA;
    add("grey and associated alpha in planes apart", associatedPlanes);

    for (const quint16 alpha : {quint16(EXTRASAMPLE_UNASSALPHA), quint16(EXTRASAMPLE_ASSOCALPHA)})
    {
        const char* kind = alpha == EXTRASAMPLE_UNASSALPHA ? "unassociated" : "associated";
        Layout rgb;
        rgb.compression = COMPRESSION_JPEG;
        rgb.alpha = alpha;
        add(qPrintable(QStringLiteral("JPEG RGB and %1 alpha").arg(QLatin1String(kind))), rgb);
        Layout grey = rgb;
        grey.photometric = PHOTOMETRIC_MINISBLACK;
        add(qPrintable(QStringLiteral("JPEG grey and %1 alpha").arg(QLatin1String(kind))), grey);
    }

    Layout cmykTiles;
    cmykTiles.photometric = PHOTOMETRIC_SEPARATED;
    cmykTiles.compression = COMPRESSION_JPEG;
    cmykTiles.tiled = true;
    add("CMYK in JPEG tiles", cmykTiles, 1);

    // Layouts whose colours stay as they were.
    add("RGB", Layout());
    Layout lzw;
    lzw.compression = COMPRESSION_LZW;
    add("RGB in LZW strips", lzw);
    Layout rgbTiles;
    rgbTiles.tiled = true;
    add("RGB in tiles", rgbTiles);
    Layout rgbPlanes;
    rgbPlanes.planar = PLANARCONFIG_SEPARATE;
    add("RGB in planes apart", rgbPlanes);
    Layout unassociated;
    unassociated.alpha = EXTRASAMPLE_UNASSALPHA;
    add("RGB and unassociated alpha", unassociated);
    Layout associated;
    associated.alpha = EXTRASAMPLE_ASSOCALPHA;
    add("RGB and associated alpha", associated);
    Layout grey;
    grey.photometric = PHOTOMETRIC_MINISBLACK;
    add("grey", grey);
    Layout greyAlpha = grey;
    greyAlpha.alpha = EXTRASAMPLE_UNASSALPHA;
    add("grey and alpha together", greyAlpha);
    Layout rgb16;
    rgb16.bits = 16;
    add("RGB of 16 bits", rgb16);
    // libtiff takes the high byte of 16-bit grey, the reader rounds.
    Layout grey16 = grey;
    grey16.bits = 16;
    add("grey of 16 bits", grey16, 1);
    Layout cmyk;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    add("CMYK", cmyk, 1);
    Layout ycbcr;
    ycbcr.compression = COMPRESSION_JPEG;
    ycbcr.ycbcr = true;
    add("YCbCr JPEG", ycbcr);

    // libtiff's RGBA interface takes no 32-bit samples: the reference is
    // the samples as written, their full range spanning black to white.
    Layout grey32 = grey;
    grey32.bits = 32;
    QTest::newRow("grey of 32-bit integers") << WriteTiff(folder, grey32) << Written(grey32) << false << 1;
    Layout untold = grey32;
    untold.oneStripUntold = true;
    QTest::newRow("grey of 32-bit integers without RowsPerStrip") << WriteTiff(folder, untold) << Written(untold)
                                                                    << false << 1;
    untold.compression = COMPRESSION_LZW;
    QTest::newRow("grey of 32-bit integers in LZW without RowsPerStrip")
        << WriteTiff(folder, untold) << Written(untold) << false << 1;
    grey32.compression = COMPRESSION_ADOBE_DEFLATE;
    grey32.tiled = true;
    QTest::newRow("grey of 32-bit integers in Deflate tiles") << WriteTiff(folder, grey32) << Written(grey32) << false
                                                               << 1;
}

// The damaged files: layouts of the table above cut short or with bits of
// their pixel data flipped.
void DamagedRows(const QString& folder)
{
    QTest::addColumn<QByteArray>("bytes");
    Layout planes;
    planes.photometric = PHOTOMETRIC_MINISBLACK;
    planes.planar = PLANARCONFIG_SEPARATE;
    planes.alpha = EXTRASAMPLE_UNASSALPHA;
    planes.compression = COMPRESSION_LZW;
    Layout jpegAlpha;
    jpegAlpha.compression = COMPRESSION_JPEG;
    jpegAlpha.alpha = EXTRASAMPLE_UNASSALPHA;
    Layout cmykTiles;
    cmykTiles.photometric = PHOTOMETRIC_SEPARATED;
    cmykTiles.compression = COMPRESSION_JPEG;
    cmykTiles.tiled = true;
    Layout grey32;
    grey32.photometric = PHOTOMETRIC_MINISBLACK;
    grey32.bits = 32;
    grey32.compression = COMPRESSION_ADOBE_DEFLATE;
    const std::pair<const char*, QByteArray> wholes[] = {
        {"old-style JPEG", OldStyleJpeg(2, 2, false)},
        {"grey and alpha in LZW planes", WriteTiff(folder, planes)},
        {"JPEG RGB and alpha", WriteTiff(folder, jpegAlpha)},
        {"CMYK in JPEG tiles", WriteTiff(folder, cmykTiles)},
        {"grey of 32-bit integers", WriteTiff(folder, grey32)}};
    for (const auto& whole : wholes)
    {
        const QByteArray& bytes = whole.second;
        // Files written by libtiff hold their pixel data first, after the
        // header; old-style JPEG's directory follows its one strip.
        const quint32 directory = qFromLittleEndian<quint32>(bytes.constData() + 4);
        QTest::addRow("%s cut to three quarters", whole.first) << bytes.left(bytes.size() * 3 / 4);
        QTest::addRow("%s cut in its pixel data", whole.first) << bytes.left(int(directory) / 2);
        QByteArray flipped = bytes;
        for (int at = 8 + 20; at < int(directory); at += 37)
            flipped[at] = char(flipped.at(at) ^ 0x5a);
        QTest::addRow("%s with bits of its pixel data flipped", whole.first) << flipped;
    }
}
} // namespace TiffColoursTest

class tst_ImageFilesTiffColours : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void layouts_data() { TiffColoursTest::LayoutRows(m_dir.path()); }
    // The file opens without a word with the colours and alpha that
    // libtiff decodes from it, on every path: its size, the picture read,
    // the document and the preview, which is that of the same picture in
    // a plain file.
    void layouts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, reference);
        QFETCH(bool, multiplied);
        QFETCH(int, tolerance);
        QVERIFY(!bytes.isEmpty());
        const QSize size(TiffColoursTest::Width, TiffColoursTest::Height);
        QCOMPARE(reference.size(), size);
        const QString path = m_dir.filePath(QStringLiteral("layout.tif"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        VNImageFilesReader reader;
        QCOMPARE(reader.GetImageSize(path), size);
        const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        const int difference = TiffColoursTest::Difference(read, reference, multiplied);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));

        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(document);
        KLDocumentFactory::Instance()->Release(document);

        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        const QString plain = m_dir.filePath(QStringLiteral("layout.png"));
        ImageFilesTest::WritePicture(read, plain, "PNG");
        const QImage expectedPreview = reader.ReadThumbnail(plain);
        QCOMPARE(reader.GetLastError(), 0);
        const int previewDifference = ImageFilesTest::MaxDifference(preview, expectedPreview);
        QVERIFY2(previewDifference <= 1, qPrintable(QString::number(previewDifference)));
    }

    void damaged_data() { TiffColoursTest::DamagedRows(m_dir.path()); }
    // A damaged file is refused or opens with a warning; where it opens
    // without one, its picture is what libtiff decodes from the same bytes.
    // The answer is the same whatever new allocations hold: no pixel comes
    // from memory that no decoder wrote.
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("damaged.tif"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        if (!ImageFilesTest::IsOutcomeChild())
        {
            VNImageFilesReader reader;
            const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
            if (reader.GetLastError() == 0 && reader.GetReadWarning().isEmpty())
            {
                const QImage reference = ImageFilesTest::LibTiffPixels(m_dir.path(), bytes, true);
                QVERIFY2(!reference.isNull(), "a file that libtiff cannot decode opens without a word");
                QVERIFY(TiffColoursTest::Difference(read, reference, false) <= 1 ||
                        TiffColoursTest::Difference(read, reference, true) <= 1);
            }
        }
#ifndef __SANITIZE_ADDRESS__
        QSKIP("Built without AddressSanitizer, which alone fills new allocations with a chosen byte.");
#endif
        if (ImageFilesTest::IsOutcomeChild())
        {
            QVERIFY(ImageFilesTest::WriteChildOutcome(TiffColoursTest::Outcome(path)));
            return;
        }
        QByteArray output;
        const QByteArray zeros = ImageFilesTest::OutcomeUnderFillByte(__FILE__, 0x00, &output);
        QVERIFY2(!zeros.isEmpty(), output.constData());
        const QByteArray ones = ImageFilesTest::OutcomeUnderFillByte(__FILE__, 0xff, &output);
        QVERIFY2(!ones.isEmpty(), output.constData());
        QVERIFY2(zeros == ones, "the outcome follows the fill byte of new allocations");
    }

private:
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_ImageFilesTiffColours)
#include "tst_imagefilestiffcolours.moc"
