// Header bombs: small files of every format of the general reader whose
// headers claim sides from nothing to 2^31 - 1, through every way a file is
// decoded (a document opened, a picture read into a layer, a mask or a batch
// task, a preview of the batch lists, the size probe of the batch preview).
// Each answers quickly and without a large allocation, with the status that
// the claimed size calls for. Headers that only the coder's own reading
// makes huge (a repeated field, a stray byte, a long comment, a sign) are
// answered before any decoder sees them, as are files of a related form the
// reader does not take.
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNImageFilesHeaderSize.h"
#include "VNImageFilesMagick.h"
#include "VNImageFilesReader.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <functional>

namespace BombsTest
{
constexpr qint64 LargestMilliseconds = 2000;
constexpr qint64 LargestKiB = 200 * 1024;
constexpr quint32 LargestSide = 10000;

QByteArray Big32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray Little(quint32 value, int size)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes.left(size);
}

// 8-bit RGB, with the zlib stream of one row of four pixels.
QByteArray Png(quint32 width, quint32 height)
{
    const QByteArray header = Big32(width) + Big32(height) + QByteArray::fromHex("0802000000");
    return QByteArray::fromHex("89504e470d0a1a0a") + ImageFilesTest::PngChunk("IHDR", header) +
           ImageFilesTest::PngChunk("IDAT", qCompress(QByteArray(13, '\0')).mid(4)) +
           ImageFilesTest::PngChunk("IEND", QByteArray());
}

// A JPEG of 8 by 8 pixels with the sides of its frame header replaced.
QByteArray Jpeg(const QByteArray& small, quint32 width, quint32 height)
{
    QByteArray bytes = small;
    const int frame = bytes.indexOf(QByteArray::fromHex("ffc0"));
    if (frame < 0)
        return QByteArray();
    qToBigEndian(quint16(height), bytes.data() + frame + 5);
    qToBigEndian(quint16(width), bytes.data() + frame + 7);
    return bytes;
}

// Where the bytes after a little-endian TIFF's only directory of count
// entries start.
quint32 TiffDataOffset(int count)
{
    return 8 + 2 + quint32(count) * 12 + 4;
}

// A little-endian TIFF of one directory whose entries (tag, type, value) each
// hold one value, followed by data.
QByteArray TiffFile(const QList<QList<quint32>>& entries, const QByteArray& data)
{
    QByteArray bytes = QByteArray("II*\0", 4) + Little(8, 4) + Little(quint32(entries.size()), 2);
    for (const QList<quint32>& entry : entries)
        bytes += Little(entry[0], 2) + Little(entry[1], 2) + Little(1, 4) + Little(entry[2], 4);
    return bytes + Little(0, 4) + data;
}

// 8-bit grey in one strip of 16 bytes, after the given width entries.
QByteArray TiffGrey(const QList<QList<quint32>>& widths, quint32 height, const QByteArray& data = QByteArray())
{
    QList<QList<quint32>> entries = widths;
    entries += QList<QList<quint32>>{{257, 4, height}, {258, 3, 8},      {259, 3, 1}, {262, 3, 1}, {273, 4, 0},
                                     {277, 3, 1},      {278, 4, height}, {279, 4, 16}};
    entries[widths.size() + 4][2] = TiffDataOffset(int(entries.size())) + quint32(data.size());
    return TiffFile(entries, data + QByteArray(16, '\x40'));
}

// Little-endian, 8-bit grey in one strip of 16 bytes.
QByteArray Tiff(quint32 width, quint32 height)
{
    return TiffGrey({{256, 4, width}}, height);
}

// The same with the width tag twice: libtiff keeps the first.
QByteArray Tiff2Widths(quint32 first, quint32 second)
{
    return TiffGrey({{256, 4, first}, {256, 4, second}}, 1);
}

// 24-bit, with the 40-byte information header and 16 bytes of pixels.
QByteArray Bmp(quint32 width, quint32 height)
{
    return QByteArray("BM") + Little(54 + 16, 4) + Little(0, 4) + Little(54, 4) + Little(40, 4) + Little(width, 4) +
           Little(height, 4) + Little(1, 2) + Little(24, 2) + QByteArray(24, '\0') + QByteArray(16, '\x40');
}

// RGB, 8 bits, raw, with 16 bytes of pixels.
QByteArray Psd(quint32 width, quint32 height)
{
    return QByteArray("8BPS") + QByteArray::fromHex("0001000000000000") + QByteArray::fromHex("0003") +
           Big32(height) + Big32(width) + QByteArray::fromHex("00080003") + Big32(0) + Big32(0) + Big32(0) +
           QByteArray::fromHex("0000") + QByteArray(16, '\x40');
}

// Raw 8-bit RGB with 16 bytes of pixels, with a comment before the sides.
QByteArray Ppm(quint32 width, quint32 height)
{
    return QStringLiteral("P6\n# bomb\n%1 %2\n255\n").arg(width).arg(height).toLatin1() + QByteArray(16, '\x40');
}

// The arbitrary map form of the same family, which the reader does not take,
// under a name of the family it does take.
QByteArray Pam(quint32 width, quint32 height)
{
    return QStringLiteral("P7\nWIDTH %1\nHEIGHT %2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n")
               .arg(width)
               .arg(height)
               .toLatin1() +
           QByteArray(16, '\x40');
}

QByteArray Xbm(quint32 width, quint32 height)
{
    return QStringLiteral("#define bomb_width %1\n#define bomb_height %2\nstatic char bomb_bits[] = {\n"
                          "0x01, 0x02, 0x03, 0x04 };\n")
        .arg(width)
        .arg(height)
        .toLatin1();
}

// One colour, one character a pixel, and a row of four pixels.
QByteArray Xpm(const QByteArray& sides)
{
    return "/* XPM */\nstatic char *bomb[] = {\n\"" + sides + " 1 1\",\n\"a c #000000\",\n\"aaaa\"\n};\n";
}

QByteArray Xpm(quint32 width, quint32 height)
{
    return Xpm(QByteArray::number(width) + ' ' + QByteArray::number(height));
}

// The kilobytes of a field of /proc/self/status.
qint64 StatusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Lets VmHWM start again from the present resident size.
bool ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}

// What the reader answered for a file, every way it was read.
struct Answers
{
    int readStatus = -1;
    int thumbnailStatus = -1;
    QSize size;
    ImageFilesTest::Image read;
};

struct Cost
{
    qint64 milliseconds = 0;
    qint64 kib = 0;
};

Cost Measure(const std::function<void()>& path)
{
    const qint64 idle = StatusKiB("VmRSS:");
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    path();
    Cost cost;
    cost.milliseconds = timer.elapsed();
    cost.kib = StatusKiB("VmHWM:") - idle;
    return cost;
}
} // namespace BombsTest

class tst_ImageFilesBombs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
        const QString small = m_dir.filePath(QStringLiteral("small.jpg"));
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(8, 8, 4), small, "JPEG");
        QFile file(small);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_jpeg = file.readAll();
    }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void headerBombs_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QList<QPair<quint32, quint32>> sizes;
        for (quint32 side : {0u, 1u, 10000u, 10001u, 65535u, 2147483647u})
            sizes << qMakePair(side, 1u) << qMakePair(1u, side);
        for (quint32 side : {10001u, 65535u, 100000u, 2147483647u})
            sizes << qMakePair(side, side);
        for (const char* suffix : {"png", "jpg", "tif", "bmp", "psd", "ppm", "pam", "xbm", "xpm"})
            for (const auto& size : sizes)
                // A JPEG frame header has 16-bit sides.
                if (qstrcmp(suffix, "jpg") != 0 || qMax(size.first, size.second) <= 65535u)
                    QTest::addRow("%s %u x %u", suffix, size.first, size.second)
                        << QString::fromLatin1(suffix) << size.first << size.second;
    }
    void headerBombs()
    {
        QFETCH(QString, suffix);
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        if (!BombsTest::ResetPeak() || BombsTest::StatusKiB("VmHWM:") < 0)
            QSKIP("The kernel offers no resettable peak resident size.");
        const QByteArray bytes = suffix == QLatin1String("png")   ? BombsTest::Png(width, height)
                                 : suffix == QLatin1String("jpg") ? BombsTest::Jpeg(m_jpeg, width, height)
                                 : suffix == QLatin1String("tif") ? BombsTest::Tiff(width, height)
                                 : suffix == QLatin1String("bmp") ? BombsTest::Bmp(width, height)
                                 : suffix == QLatin1String("psd") ? BombsTest::Psd(width, height)
                                 : suffix == QLatin1String("ppm") ? BombsTest::Ppm(width, height)
                                 : suffix == QLatin1String("pam") ? BombsTest::Pam(width, height)
                                 : suffix == QLatin1String("xbm") ? BombsTest::Xbm(width, height)
                                                                  : BombsTest::Xpm(width, height);
        QVERIFY(!bytes.isEmpty());
        // The reader does not take the arbitrary map form at all, whatever
        // its name and its sides.
        const bool unreadable = suffix == QLatin1String("pam");
        const QString path = WriteBomb(unreadable ? QStringLiteral("ppm") : suffix, bytes);
        QVERIFY(!path.isEmpty());
        const bool tooLarge = !unreadable && (width > BombsTest::LargestSide || height > BombsTest::LargestSide);
        const bool empty = unreadable || width == 0 || height == 0;

        BombsTest::Answers answers;
        ReadEveryWay(path, answers);
        if (QTest::currentTestFailed())
            return;
        const int readStatus = answers.readStatus;
        const int thumbnailStatus = answers.thumbnailStatus;
        const QSize size = answers.size;
        if (tooLarge)
        {
            QCOMPARE(readStatus, 8);
            QCOMPARE(thumbnailStatus, 8);
            QCOMPARE(size, QSize(int(width), int(height)));
            return;
        }
        QVERIFY2(readStatus == 0 || readStatus == 256, qPrintable(QString::number(readStatus)));
        QVERIFY2(thumbnailStatus == 0 || thumbnailStatus == 16 || thumbnailStatus == 256,
                 qPrintable(QString::number(thumbnailStatus)));
        if (empty)
        {
            QCOMPARE(readStatus, 256);
            QCOMPARE(size, QSize(-1, -1));
            return;
        }
        if (readStatus == 0)
            QCOMPARE(answers.read.GetSize(), QSize(int(width), int(height)));
        QVERIFY(size == QSize(-1, -1) || size == QSize(int(width), int(height)));
    }

    // Headers that the coder's own reader reads otherwise than a plain walk
    // of their fields would: the size check reads them as the decoder does,
    // so that the reader answers before any decoder sees the file. A header
    // whose size cannot be read is refused as well.
    void declaredSizes_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QSize>("declared");

        // A 64-bit value needs 8 bytes, more than the 4 of an entry's field
        // in a classic file, so it is held after the directory.
        const quint32 long8Type = 16;
        QTest::newRow("tiff 64-bit width in a 4-byte field")
            << "tif"
            << QByteArray("II*\0", 4) + BombsTest::Little(8, 4) + BombsTest::Little(1, 2) +
                   BombsTest::Little(256, 2) + BombsTest::Little(long8Type, 2) + BombsTest::Little(1, 4) +
                   BombsTest::Little(0, 4)
            << false << QSize();
        QByteArray long8(8, '\0');
        qToLittleEndian(quint64(60000), long8.data());
        QTest::newRow("tiff 64-bit width held after the directory")
            << "tif" << BombsTest::TiffGrey({{256, long8Type, BombsTest::TiffDataOffset(9)}}, 1, long8) << true
            << QSize(60000, 1);
        QTest::newRow("tiff width given twice") << "tif" << BombsTest::Tiff2Widths(60000, 1) << true
                                                << QSize(60000, 1);

        QTest::newRow("pnm comment beyond 4 KiB")
            << "ppm" << "P6\n#" + QByteArray(5000, 'c') + "\n100000 100000\n255\n" + QByteArray(16, '\x40')
            << true << QSize(100000, 100000);

        QByteArray stray = BombsTest::Jpeg(m_jpeg, 60000, 1);
        stray.insert(stray.indexOf(QByteArray::fromHex("ffc0")), '\0');
        QTest::newRow("jpeg stray byte before the frame header") << "jpg" << stray << true << QSize(60000, 1);

        QTest::newRow("xpm sides with a plus sign") << "xpm" << BombsTest::Xpm("+60000 +1") << true << QSize(60000, 1);
        // The coder reads a line in pieces of 4095 bytes, so a define may
        // start inside a line.
        QTest::newRow("xbm define inside a long line")
            << "xbm"
            << "#define" + QByteArray(4088, 'c') + BombsTest::Xbm(60000, 1) +
                   "#define small_width 1\n#define small_height 1\n"
            << true << QSize(60000, 1);
        QTest::newRow("xbm sides with a plus sign")
            << "xbm" << BombsTest::Xbm(60000, 1).replace(" 60000", " +60000") << true << QSize(60000, 1);
    }
    void declaredSizes()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, known);
        QFETCH(QSize, declared);
        if (!BombsTest::ResetPeak() || BombsTest::StatusKiB("VmHWM:") < 0)
            QSKIP("The kernel offers no resettable peak resident size.");

        const std::string coder = VNImageFilesMagick::CoderOf(bytes.constData(), size_t(bytes.size()));
        const VNImageFilesHeaderSize header = ReadHeaderSize(coder, bytes.constData(), size_t(bytes.size()));
        QCOMPARE(header.known, known);
        if (known)
            QCOMPARE(QSize(int(header.columns), int(header.rows)), declared);

        const QString path = WriteBomb(suffix, bytes);
        QVERIFY(!path.isEmpty());
        BombsTest::Answers answers;
        ReadEveryWay(path, answers);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(answers.readStatus, known ? 8 : 256);
        QCOMPARE(answers.thumbnailStatus, known ? 8 : 256);
        QCOMPARE(answers.size, known ? declared : QSize(-1, -1));
    }

private:
    // The file of the bytes in the test's folder, under the suffix; empty
    // when it cannot be written.
    QString WriteBomb(const QString& suffix, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("bomb.") + suffix);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Reads the file every way that it is decoded (a document opened, a
    // picture read into a layer, a mask or a batch task, a preview of the
    // batch lists, the size probe of the batch preview), each quickly and
    // without a large allocation.
    void ReadEveryWay(const QString& path, BombsTest::Answers& answers)
    {
        VNImageFilesReader reader;
        const auto check = [](const char* what, const BombsTest::Cost& cost) {
            QVERIFY2(cost.milliseconds < BombsTest::LargestMilliseconds,
                     qPrintable(QStringLiteral("%1: %2 ms").arg(QLatin1String(what)).arg(cost.milliseconds)));
            QVERIFY2(cost.kib < BombsTest::LargestKiB,
                     qPrintable(QStringLiteral("%1: %2 KiB").arg(QLatin1String(what)).arg(cost.kib)));
        };
        KLDocumentInterface* document = nullptr;
        check("document", BombsTest::Measure([&] { document = reader.ReadDocument(path, false, nullptr); }));
        const int documentStatus = reader.GetLastError();
        const bool opened = document != nullptr;
        if (document)
            KLDocumentFactory::Instance()->Release(document);
        check("read", BombsTest::Measure([&] { answers.read = reader.Read(path, false, nullptr); }));
        answers.readStatus = reader.GetLastError();
        QImage thumbnail;
        check("thumbnail", BombsTest::Measure([&] { thumbnail = reader.ReadThumbnail(path); }));
        answers.thumbnailStatus = reader.GetLastError();
        check("size", BombsTest::Measure([&] { answers.size = reader.GetImageSize(path); }));
        QCOMPARE(documentStatus, answers.readStatus);
        QCOMPARE(opened, answers.readStatus == 0);
        QCOMPARE(thumbnail.isNull(), answers.thumbnailStatus != 0);
    }

    QTemporaryDir m_dir;
    QByteArray m_jpeg;
};

VARNEX_TEST_MAIN(tst_ImageFilesBombs)
#include "tst_imagefilesbombs.moc"
