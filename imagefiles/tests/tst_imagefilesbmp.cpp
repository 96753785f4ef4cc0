// BMP header versions and layouts that the format's readers take alike,
// made byte by byte in the test with the pixels they hold: the Windows and
// OS/2 headers with their palettes (OS/2 1.x entries of three bytes, 2.x
// entries of four), pixels that start after a gap, and 32-bit pixels whose
// fourth bytes are alpha only with an alpha mask. Each opens with those
// pixels on every path (picture, document, preview, size); the header
// versions that no reader takes alike are refused on every path.

#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNImageFilesReader.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace BmpTest
{
constexpr int Width = 5;
constexpr int Height = 3;

QByteArray Little(quint32 value, int width)
{
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

QByteArray Padded(QByteArray row)
{
    while (row.size() % 4 != 0)
        row += '\0';
    return row;
}

// The file header, the information header of headerSize bytes (the OS/2 1.x
// one of 12 bytes has 16-bit sides; a shortened one is cut, a longer one
// padded with zeros), what follows it (palette or masks), a gap of
// filler bytes and the rows.
QByteArray File(int headerSize, int bits, int compression, int coloursUsed, const QByteArray& afterHeader,
                int gap, const QByteArray& rows)
{
    QByteArray header;
    if (headerSize == 12)
    {
        header = Little(12, 4) + Little(Width, 2) + Little(Height, 2) + Little(1, 2) + Little(quint32(bits), 2);
    }
    else
    {
        header = Little(quint32(headerSize), 4) + Little(Width, 4) + Little(Height, 4) + Little(1, 2) +
                 Little(quint32(bits), 2) + Little(quint32(compression), 4) + Little(quint32(rows.size()), 4) +
                 Little(2835, 4) + Little(2835, 4) + Little(quint32(coloursUsed), 4) + Little(0, 4);
        header = header.leftJustified(headerSize, '\0', true);
    }
    const int pixels = 14 + header.size() + afterHeader.size() + gap;
    const QByteArray fileHeader =
        "BM" + Little(quint32(pixels + rows.size()), 4) + Little(0, 4) + Little(quint32(pixels), 4);
    return fileHeader + header + afterHeader + QByteArray(gap, '\xa5') + rows;
}

struct Case
{
    QByteArray bytes;
    QImage expected;
};

// A paletted file of bits per pixel (4 or 8) whose colours are distinct.
Case Paletted(int headerSize, int bits, int gap)
{
    const bool os2v1 = headerSize == 12;
    // An OS/2 1.x palette has every colour the bits can name.
    const int colours = bits == 4 ? 16 : os2v1 ? 256 : 200;
    QVector<QRgb> palette;
    QByteArray entries;
    for (int i = 0; i < colours; ++i)
    {
        const QRgb colour = qRgb(i * 37 % 256, i * 91 % 256, 255 - i * 13 % 256);
        palette << colour;
        entries += char(qBlue(colour));
        entries += char(qGreen(colour));
        entries += char(qRed(colour));
        if (!os2v1)
            entries += '\0';
    }
    Case c;
    c.expected = QImage(Width, Height, QImage::Format_ARGB32);
    QByteArray rows;
    for (int y = Height - 1; y >= 0; --y)
    {
        QByteArray row;
        for (int x = 0; x < Width; ++x)
        {
            const int index = (x * 7 + y * 31 + 3) % colours;
            c.expected.setPixel(x, y, palette.at(index));
            if (bits == 8)
                row += char(index);
            else if (x % 2 == 0)
                row += char(index << 4);
            else
                row[row.size() - 1] = char(row.at(row.size() - 1) | index);
        }
        rows += Padded(row);
    }
    c.bytes = File(headerSize, bits, 0, os2v1 ? 0 : colours, entries, gap, rows);
    return c;
}

// A 32-bit file whose fourth bytes vary: alpha with an alpha mask (bit
// fields in a header of 56 bytes or more), unused otherwise.
Case Direct(int headerSize, bool bitFields, bool alphaMask)
{
    Case c;
    c.expected = QImage(Width, Height, QImage::Format_ARGB32);
    QByteArray rows;
    for (int y = Height - 1; y >= 0; --y)
        for (int x = 0; x < Width; ++x)
        {
            const QRgb colour = qRgba(x * 50, y * 80 + 10, 200 - x * 30, 40 + x * 40 + y * 5);
            c.expected.setPixel(x, y, alphaMask ? colour : colour | 0xff000000u);
            rows += char(qBlue(colour));
            rows += char(qGreen(colour));
            rows += char(qRed(colour));
            rows += char(qAlpha(colour));
        }
    QByteArray masks = Little(0x00ff0000u, 4) + Little(0x0000ff00u, 4) + Little(0x000000ffu, 4);
    if (alphaMask)
        masks += Little(0xff000000u, 4);
    QByteArray bytes = File(headerSize, 32, bitFields ? 3 : 0, 0, headerSize == 40 && bitFields ? masks : "", 0,
                            rows);
    // The masks of the longer headers stand at their offset 40.
    if (headerSize > 40 && bitFields)
        bytes.replace(14 + 40, masks.size(), masks);
    c.bytes = bytes;
    return c;
}
} // namespace BmpTest

class tst_ImageFilesBmp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    // Each file opens with its own pixels on every path, or is refused on
    // every path (an empty expected picture).
    void everyPath_data()
    {
        using namespace BmpTest;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("expected");
        const auto add = [](const char* name, const Case& c) { QTest::newRow(name) << c.bytes << c.expected; };
        add("Windows header, 8-bit palette", Paletted(40, 8, 0));
        add("OS/2 1.x header, palette of three-byte entries", Paletted(12, 8, 0));
        add("OS/2 2.x header, 8-bit palette of four-byte entries", Paletted(64, 8, 0));
        add("OS/2 2.x header, 4-bit palette", Paletted(64, 4, 0));
        add("Windows header, pixels after a gap", Paletted(40, 8, 100));
        add("Windows header, pixels after a gap of one byte", Paletted(40, 8, 1));
        add("OS/2 2.x header, pixels after a gap", Paletted(64, 8, 36));
        add("32 bits without bit fields, fourth bytes set", Direct(40, false, false));
        add("32 bits, version 5 header without bit fields, fourth bytes set", Direct(124, false, false));
        add("32 bits, bit fields without an alpha mask", Direct(40, true, false));
        add("32 bits, version 5 header, bit fields with an alpha mask", Direct(124, true, true));
        add("32 bits, version 4 header, bit fields with an alpha mask", Direct(108, true, true));

        // Refused: a shortened OS/2 2.x header, an OS/2 compression that
        // means something else in Windows' headers, pixels said to start
        // within the header.
        for (int shortened : {16, 24, 48})
        {
            Case c = Paletted(64, 8, 0);
            c.bytes = File(shortened, 8, 0, 0, c.bytes.mid(14 + 64, 200 * 4), 0,
                           c.bytes.mid(int(c.bytes.size()) - Height * 8));
            QTest::addRow("shortened OS/2 2.x header of %d bytes", shortened) << c.bytes << QImage();
        }
        Case huffman = Paletted(64, 8, 0);
        huffman.bytes[14 + 16] = 3;
        QTest::newRow("OS/2 2.x header, Huffman compression") << huffman.bytes << QImage();
        Case inside = Paletted(64, 8, 0);
        inside.bytes.replace(10, 4, Little(14 + 40, 4));
        QTest::newRow("OS/2 2.x header, pixels said to start within it") << inside.bytes << QImage();
    }
    void everyPath()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, expected);
        const QString path = m_dir.filePath(QStringLiteral("picture.bmp"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        const bool opens = !expected.isNull();
        const int status = opens ? 0 : 256;

        VNImageFilesReader reader;
        const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), status);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        if (opens)
            QCOMPARE(ImageFilesTest::MaxDifference(read, expected), 0);

        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), status);
        QCOMPARE(document != nullptr, opens);
        if (document)
            KLDocumentFactory::Instance()->Release(document);

        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), status);
        QCOMPARE(preview.isNull(), !opens);
        if (opens)
        {
            // The middle of each pixel's part of the enlarged preview is
            // that pixel.
            const QSize size = expected.size().scaled(256, 256, Qt::KeepAspectRatio);
            QCOMPARE(preview.size(), size);
            for (int y = 0; y < BmpTest::Height; ++y)
                for (int x = 0; x < BmpTest::Width; ++x)
                    QCOMPARE(preview.pixel((2 * x + 1) * size.width() / (2 * BmpTest::Width),
                                           (2 * y + 1) * size.height() / (2 * BmpTest::Height)),
                             expected.pixel(x, y));
        }

        QCOMPARE(reader.GetImageSize(path), opens ? expected.size() : QSize(-1, -1));
        QCOMPARE(reader.GetLastError(), status);
    }

private:
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_ImageFilesBmp)
#include "tst_imagefilesbmp.moc"
