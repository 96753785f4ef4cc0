// The raw reads without a development: the image size and the EXIF list of
// files that LibRaw cannot open, directly and through the raw reader.

#include "DngTestWriter.h"
#include "ImageFilesTestSupport.h"
#include "VNImageFilesRAWReadProcessor.h"
#include "VNImageFilesRAWReader.h"

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <libraw/libraw.h>

namespace
{
// Keeps the thousands of LibRaw error lines of the damaged-file loop quiet.
void RawProbesSilent(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// A probe of damaged bytes: either no size or a plausible one, no EXIF list
// (the mosaic has no preview), and no crash.
bool RawProbesSurvive(const QString& path, const QByteArray& bytes)
{
    if (!ImageFilesTest::ReplaceFile(path, bytes))
        return false;
    const QSize size = ReadRawImageSize(path);
    const bool sizeOk = size == QSize(-1, -1) || (size.width() >= 0 && size.height() >= 0);
    return sizeOk && ReadRawExif(path).isEmpty();
}
} // namespace

class TestRawReadProbes : public QObject
{
    Q_OBJECT

    DngTest::Folder m_files;

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.IsValid());
        ImageFilesTest::InitEnvironment();
    }

    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    // Files that cannot be opened: no size, no EXIF list, and the LibRaw
    // code in the log.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << QByteArray() << false << int(LIBRAW_IO_ERROR);
        // Too short to hold a header: LibRaw's stream ends early.
        QTest::newRow("empty") << QByteArray() << true << int(LIBRAW_IO_ERROR);
        QTest::newRow("six bytes of text") << QByteArray("abcdef") << true << int(LIBRAW_IO_ERROR);
        QTest::newRow("4 KB of text") << QByteArray(4096, 'x') << true << int(LIBRAW_FILE_UNSUPPORTED);
        QTest::newRow("TIFF header only") << QByteArray("II*\0\x08\0\0\0", 8) << true << int(LIBRAW_IO_ERROR);
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QFETCH(int, code);
        const QString path = m_files.Path(QStringLiteral("%1.nef").arg(QTest::currentDataTag()));
        if (create)
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QRegularExpression line(
            QStringLiteral("file=\"src\\\\VNImageFilesRAWReadProcessor\"\\. LIBRAW ERROR CODE = %1$").arg(code));
        QTest::ignoreMessage(QtDebugMsg, line);
        QCOMPARE(ReadRawImageSize(path), QSize(-1, -1));
        QTest::ignoreMessage(QtDebugMsg, line);
        QVERIFY(ReadRawExif(path).isEmpty());

        // The reader reports the same size and leaves its last error alone.
        VNImageFilesRAWReader reader;
        QTest::ignoreMessage(QtDebugMsg, line);
        QCOMPARE(reader.GetImageSize(path), QSize(-1, -1));
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(reader.CanRead(path));
    }

    // The size stays in the sensor's orientation whichever way the camera
    // was turned; a file without a preview has no EXIF list.
    void sizeUnswapped_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("1") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("6") << 6;
        QTest::newRow("8") << 8;
    }

    void sizeUnswapped()
    {
        QFETCH(int, orientation);
        DngTest::Mosaic mosaic;
        mosaic.width = 64;
        mosaic.height = 48;
        mosaic.orientation = orientation;
        const QString path = m_files.Path(QStringLiteral("turned%1.dng").arg(orientation));
        QVERIFY(DngTest::WriteFile(mosaic, path));
        QCOMPARE(ReadRawImageSize(path), QSize(64, 48));
        VNImageFilesRAWReader reader;
        QCOMPARE(reader.GetImageSize(path), QSize(64, 48));
    }

    // Cuts of a DNG at every length that LibRaw tells apart, and random bit
    // flips in its header, pixels and IFD (the logged start repeats a run).
    void damagedFiles()
    {
        // Just above LibRaw's smallest picture (22 pixels each way): any
        // smaller and it refuses every variant before reading the picture.
        DngTest::Mosaic mosaic;
        mosaic.width = 24;
        mosaic.height = 22;
        const QByteArray good = DngTest::Write(mosaic);
        const QString path = m_files.Path(QStringLiteral("damaged.dng"));
        QVERIFY(ImageFilesTest::ReplaceFile(path, good));
        QCOMPARE(ReadRawImageSize(path), QSize(24, 22));
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("bit flip seed %u", seed);
        const QtMessageHandler previous = qInstallMessageHandler(&RawProbesSilent);
        QString failure;
        for (int length : DngTest::CutLengths(mosaic))
            if (failure.isEmpty() && !RawProbesSurvive(path, good.left(length)))
                failure = QStringLiteral("cut at %1").arg(length);
        QRandomGenerator random(seed);
        for (int round = 0; round < 400 && failure.isEmpty(); ++round)
        {
            QByteArray bytes = good;
            const int flips = 1 + random.bounded(4);
            for (int i = 0; i < flips; ++i)
            {
                const int at = random.bounded(bytes.size());
                bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            }
            if (!RawProbesSurvive(path, bytes))
                failure = QStringLiteral("round %1 of seed %2").arg(round).arg(seed);
        }
        qInstallMessageHandler(previous);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

VARNEX_TEST_MAIN(TestRawReadProbes)
#include "tst_rawreadprobes.moc"
