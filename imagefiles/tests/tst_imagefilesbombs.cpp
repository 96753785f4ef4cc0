// Header bombs: small files of every format of the general reader whose
// headers claim sides from nothing to 2^31 - 1, through every way a file is
// decoded (a document opened, a picture read into a layer, a mask or a batch
// task, a preview of the batch lists, the size probe of the batch preview).
// Each answers quickly and without a large allocation, with the status that
// the claimed size calls for.
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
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

// Little-endian, 8-bit grey in one strip of 16 bytes.
QByteArray Tiff(quint32 width, quint32 height)
{
    const QList<QList<quint32>> entries{{256, 4, width}, {257, 4, height}, {258, 3, 8},   {259, 3, 1},
                                        {262, 3, 1},     {273, 4, 0},      {277, 3, 1},   {278, 4, height},
                                        {279, 4, 16}};
    const quint32 strip = 8 + 2 + quint32(entries.size()) * 12 + 4;
    QByteArray bytes = QByteArray("II*\0", 4) + Little(8, 4) + Little(quint32(entries.size()), 2);
    for (const QList<quint32>& entry : entries)
        bytes += Little(entry[0], 2) + Little(entry[1], 2) + Little(1, 4) +
                 Little(entry[0] == 273 ? strip : entry[2], 4);
    return bytes + Little(0, 4) + QByteArray(16, '\x40');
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
        for (const char* suffix : {"png", "jpg", "tif", "bmp", "psd"})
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
                                                                  : BombsTest::Psd(width, height);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("bomb.") + suffix);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }
        const bool tooLarge = width > BombsTest::LargestSide || height > BombsTest::LargestSide;
        const bool empty = width == 0 || height == 0;

        VNImageFilesReader reader;
        const auto check = [](const char* what, const BombsTest::Cost& cost) {
            QVERIFY2(cost.milliseconds < BombsTest::LargestMilliseconds,
                     qPrintable(QStringLiteral("%1: %2 ms").arg(QLatin1String(what)).arg(cost.milliseconds)));
            QVERIFY2(cost.kib < BombsTest::LargestKiB,
                     qPrintable(QStringLiteral("%1: %2 KiB").arg(QLatin1String(what)).arg(cost.kib)));
        };

        // A document opened from the file.
        KLDocumentInterface* document = nullptr;
        check("document", BombsTest::Measure([&] { document = reader.ReadDocument(path, false, nullptr); }));
        const int documentStatus = reader.GetLastError();
        if (document)
            KLDocumentFactory::Instance()->Release(document);
        // The picture read into a layer, a mask or a batch task.
        ImageFilesTest::Image read;
        check("read", BombsTest::Measure([&] { read = reader.Read(path, false, nullptr); }));
        const int readStatus = reader.GetLastError();
        // The preview of the batch lists and the batch preview.
        QImage thumbnail;
        check("thumbnail", BombsTest::Measure([&] { thumbnail = reader.ReadThumbnail(path); }));
        const int thumbnailStatus = reader.GetLastError();
        // The size probe of the batch preview and the reduced decode.
        QSize size;
        check("size", BombsTest::Measure([&] { size = reader.GetImageSize(path); }));

        QCOMPARE(documentStatus, readStatus);
        QCOMPARE(bool(document), readStatus == 0);
        QCOMPARE(thumbnail.isNull(), thumbnailStatus != 0);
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
            QCOMPARE(read.GetSize(), QSize(int(width), int(height)));
        QVERIFY(size == QSize(-1, -1) || size == QSize(int(width), int(height)));
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_jpeg;
};

VARNEX_TEST_MAIN(tst_ImageFilesBombs)
#include "tst_imagefilesbombs.moc"
