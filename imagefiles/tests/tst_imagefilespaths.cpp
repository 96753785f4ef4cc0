// The four paths of the general reader (document, picture, preview, size)
// answer a file alike: a file that opens with a warning gives its preview
// with that warning and its size, a refused one gives neither, with the
// status of the picture's refusal, except that the size, which reads no
// pixels, answers for a file whose damage only its pixels show. A file that changes while it is read gives one
// version's picture or a refusal, never a picture of two versions. The
// size and the preview of a small picture followed by gigabytes cost what
// the picture costs.

#include "ImageFilesTestSupport.h"
#include "ImageWriteTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNApplication.h"
#include "VNImageFilesFileBytes.h"
#include "VNImageFilesReader.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PathsTest
{
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Encoded(const QImage& picture, const char* coder, const QByteArray& icc = QByteArray())
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("encoded"));
    ImageFilesTest::WritePicture(picture, path, coder, icc);
    return ReadAll(path);
}

using ImageWriteTest::Noise;

// An 8-bit grey PNG whose iCCP chunk holds an RGB profile.
QByteArray GreyPngWithRgbProfile()
{
    constexpr int width = 24, height = 16;
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8;
    QByteArray rows;
    for (int y = 0; y < height; ++y)
    {
        rows += '\0';
        for (int x = 0; x < width; ++x)
            rows += char(x * 10 + y);
    }
    const QByteArray profile = qCompress(ImageFilesTest::RGBProfile("Colour", 2.2), 9).mid(4);
    return QByteArray::fromHex("89504e470d0a1a0a") + ImageFilesTest::PngChunk("IHDR", header) +
           ImageFilesTest::PngChunk("iCCP", QByteArray("Colour\0\0", 8) + profile) +
           ImageFilesTest::PngChunk("IDAT", qCompress(rows).mid(4)) + ImageFilesTest::PngChunk("IEND", QByteArray());
}

// An RGB PNG whose transparency chunk fails its CRC: libpng drops it, and
// the picture opens without its transparent colour.
QByteArray PngWithDamagedTransparency()
{
    constexpr int width = 24, height = 16;
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    QByteArray rows;
    for (int y = 0; y < height; ++y)
    {
        rows += '\0';
        for (int x = 0; x < width * 3; ++x)
            rows += char(x * 3 + y * 7);
    }
    QByteArray transparency = ImageFilesTest::PngChunk("tRNS", QByteArray::fromHex("000000070007"));
    transparency[transparency.size() - 1] = char(transparency.at(transparency.size() - 1) ^ 0x01);
    return QByteArray::fromHex("89504e470d0a1a0a") + ImageFilesTest::PngChunk("IHDR", header) + transparency +
           ImageFilesTest::PngChunk("IDAT", qCompress(rows).mid(4)) + ImageFilesTest::PngChunk("IEND", QByteArray());
}

// A JPEG with a colour profile one of whose bits is flipped.
QByteArray JpegWithFlippedProfileBit()
{
    QByteArray jpeg = Encoded(Noise(40, 30, 3), "JPEG", ImageFilesTest::RGBProfile("Flipped", 1.8));
    const int profile = jpeg.indexOf(QByteArray("ICC_PROFILE\0", 12));
    if (profile < 0)
        return QByteArray();
    // The profile's size, after the chunk's number and count.
    const int size = profile + 12 + 2;
    jpeg[size + 1] = char(jpeg.at(size + 1) ^ 0x10);
    return jpeg;
}

// A flat RGB PSD whose planes are stored raw, so that two pictures of one
// size have files of one length.
QByteArray RawPsd(const QImage& picture)
{
    QByteArray bytes("8BPS", 4);
    const auto number = [&bytes](quint32 value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bytes += char(value >> (8 * i));
    };
    number(1, 2);
    bytes += QByteArray(6, '\0');
    number(3, 2);
    number(quint32(picture.height()), 4);
    number(quint32(picture.width()), 4);
    number(8, 2);
    number(3, 2);
    number(0, 4);
    number(0, 4);
    number(0, 4);
    number(0, 2);
    for (int channel = 0; channel < 3; ++channel)
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
            {
                const QRgb colour = picture.pixel(x, y);
                bytes += char(channel == 0 ? qRed(colour) : channel == 1 ? qGreen(colour) : qBlue(colour));
            }
    return bytes;
}

QImage Flat(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// Writes bytes over the file where it stands, as a program that rewrites a
// file in place does, and cuts it to their length.
bool RewriteInPlace(const QString& path, const QByteArray& bytes)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = ::pwrite(descriptor, bytes.constData(), size_t(bytes.size()), 0) == bytes.size() &&
                         ::ftruncate(descriptor, bytes.size()) == 0;
    ::close(descriptor);
    return written;
}

using ImageFilesTest::Answers;
using ImageFilesTest::AskEveryPath;
} // namespace PathsTest

class tst_ImageFilesPaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
        // No colour profile question stands between a read and its answer.
        m_policy = VNApplication::GetColorManagementMissingPolicy();
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
    }
    void cleanupTestCase()
    {
        VNImageFilesFileBytes::SetCopiedHook({});
        VNApplication::SetColorManagementMissingPolicy(m_policy);
        ImageFilesTest::ReleaseEnvironment();
    }
    void cleanup() { VNImageFilesFileBytes::SetCopiedHook({}); }

    // Files that open with a warning: a colour profile lost, pixels cut
    // short. Every path answers, each with the warning.
    void warningFilesOnEveryPath_data()
    {
        using namespace PathsTest;
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("PNG, RGB profile in a grey picture") << "png" << GreyPngWithRgbProfile() << QSize(24, 16);
        QTest::newRow("JPEG, a bit of its profile flipped") << "jpg" << JpegWithFlippedProfileBit() << QSize(40, 30);
        QTest::newRow("PNG, transparency chunk fails its CRC")
            << "png" << PngWithDamagedTransparency() << QSize(24, 16);
        const QByteArray jpeg = Encoded(Noise(300, 200, 6), "JPEG");
        QTest::newRow("JPEG cut short") << "jpg" << jpeg.left(jpeg.size() * 2 / 3) << QSize(300, 200);
    }
    void warningFilesOnEveryPath()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("warned.") + suffix);
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        VNImageFilesReader reader;
        const PathsTest::Answers answers = PathsTest::AskEveryPath(reader, path);
        QCOMPARE(answers.readStatus, 0);
        QVERIFY(!answers.readWarning.isEmpty());
        QCOMPARE(answers.picture.size(), size);
        QCOMPARE(answers.documentStatus, 0);
        QVERIFY(answers.document);
        QCOMPARE(answers.previewStatus, 0);
        QCOMPARE(answers.preview.size(), size.scaled(256, 256, Qt::KeepAspectRatio));
        QVERIFY2(!answers.previewWarning.isEmpty(), "the preview tells of the damage");
        // The size comes from the header, which is whole: the damage is told
        // where the picture is read.
        QCOMPARE(answers.sizeStatus, 0);
        QCOMPARE(answers.size, size);
    }

    // Refused files: every path refuses with the status of the picture's
    // refusal, the size (-1, -1) and the preview null; where only the pixels
    // show the damage, the size answers the header's size.
    void refusedFilesOnEveryPath_data()
    {
        using namespace PathsTest;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("headerSize");
        const QByteArray png = Encoded(Noise(60, 40, 9), "PNG");
        QTest::newRow("PNG cut within its header") << "cut.png" << png.left(20) << QSize();
        QTest::newRow("JPEG cut within its header")
            << "cut.jpg" << Encoded(Noise(60, 40, 9), "JPEG").left(30) << QSize();
        // A bit flipped in the compressed rows: the chunk fails its CRC.
        QByteArray flipped = png;
        const int rows = flipped.indexOf("IDAT") + 40;
        flipped[rows] = char(flipped.at(rows) ^ 0x04);
        QTest::newRow("PNG, bit flipped in its rows") << "flipped.png" << flipped << QSize(60, 40);
        // A header that promises a large picture its data does not hold.
        QByteArray header(13, '\0');
        qToBigEndian(quint32(2000), header.data());
        qToBigEndian(quint32(2000), header.data() + 4);
        header[8] = 8;
        header[9] = 2;
        QTest::newRow("PNG, rows short of its header's size")
            << "short.png"
            << QByteArray::fromHex("89504e470d0a1a0a") + ImageFilesTest::PngChunk("IHDR", header) +
                   ImageFilesTest::PngChunk("IDAT", qCompress(QByteArray(6001, '\0')).mid(4)) +
                   ImageFilesTest::PngChunk("IEND", QByteArray())
            << QSize(2000, 2000);
        QTest::newRow("empty file") << "empty.png" << QByteArray() << QSize();
        QTest::newRow("missing file") << "missing.png" << QByteArray("-") << QSize();
        QTest::newRow("folder") << "folder.png" << QByteArray("/") << QSize();
        QTest::newRow("pipe") << "pipe.png" << QByteArray("|") << QSize();
    }
    void refusedFilesOnEveryPath()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, headerSize);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(name);
        if (bytes == "/")
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (bytes == "|")
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else if (bytes != "-")
            QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        VNImageFilesReader reader;
        const PathsTest::Answers answers = PathsTest::AskEveryPath(reader, path);
        QVERIFY(answers.readStatus != 0);
        QCOMPARE(answers.documentStatus, answers.readStatus);
        QVERIFY(!answers.document);
        QCOMPARE(answers.previewStatus, answers.readStatus);
        QVERIFY(answers.preview.isNull());
        QCOMPARE(answers.sizeStatus, headerSize.isValid() ? 0 : answers.readStatus);
        QCOMPARE(answers.size, headerSize.isValid() ? headerSize : QSize(-1, -1));
    }

    // The file is rewritten in place with another picture right after the
    // reader copied it: every path reads it again and answers the new
    // picture whole. A file rewritten after every copy is refused.
    void rewrittenAfterTheCopy_data()
    {
        using namespace PathsTest;
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        const QImage a = Noise(48, 32, 11);
        const QImage b = Noise(48, 32, 12);
        for (const char* coder : {"PNG", "JPEG", "TIFF", "BMP"})
            QTest::newRow(coder) << QString::fromLatin1(coder).toLower() << Encoded(a, coder) << Encoded(b, coder);
        QTest::newRow("PSD") << "psd" << RawPsd(a) << RawPsd(b);
    }
    void rewrittenAfterTheCopy()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        const QString path = m_dir.filePath(QStringLiteral("rewritten.") + suffix);
        const QString secondPath = m_dir.filePath(QStringLiteral("second.") + suffix);
        QVERIFY(ImageFilesTest::ReplaceFile(secondPath, second));
        VNImageFilesReader reader;
        const PathsTest::Answers expected = PathsTest::AskEveryPath(reader, secondPath);
        QCOMPARE(expected.readStatus, 0);

        // Once: the next copy is of the second picture.
        int copies = 0;
        VNImageFilesFileBytes::SetCopiedHook([&](const QString& name) {
            if (name == path && copies++ == 0)
                QVERIFY(PathsTest::RewriteInPlace(path, second));
        });
        const auto once = [&] {
            copies = 0;
            return ImageFilesTest::ReplaceFile(path, first);
        };
        QVERIFY(once());
        const QImage picture = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(picture, expected.picture), 0);
        QVERIFY(copies > 1);
        QVERIFY(once());
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(preview, expected.preview), 0);
        QVERIFY(once());
        QCOMPARE(reader.GetImageSize(path), expected.size);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(once());
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QVERIFY(document);
        KLDocumentFactory::Instance()->Release(document);

        // After every copy: the two pictures take turns. The size of a
        // format whose header it reads where it lies takes no copy.
        VNImageFilesFileBytes::SetCopiedHook([&](const QString& name) {
            if (name == path)
                QVERIFY(PathsTest::RewriteInPlace(path, ++copies % 2 ? second : first));
        });
        QVERIFY(once());
        QVERIFY(reader.Read(path, false, nullptr).IsEmpty());
        QCOMPARE(reader.GetLastError(), 256);
        QVERIFY(reader.ReadThumbnail(path).isNull());
        QCOMPARE(reader.GetLastError(), 256);
        const bool copiedForSize = suffix == QLatin1String("psd");
        QCOMPARE(reader.GetImageSize(path), copiedForSize ? QSize(-1, -1) : expected.size);
        QCOMPARE(reader.GetLastError(), copiedForSize ? 256 : 0);
        QVERIFY(!reader.ReadDocument(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 256);
    }

    // A program rewrites a PSD in place, again and again, taking turns with
    // two pictures of one file length (a red and a blue one) while the
    // picture is read: each read gives one of them whole or a refusal (a
    // file open for writing in another program, or one that kept changing),
    // never the planes of both.
    void rewrittenWhileRead()
    {
        const QImage red = PathsTest::Flat(512, 512, qRgb(230, 20, 10));
        const QImage blue = PathsTest::Flat(512, 512, qRgb(10, 30, 220));
        const QByteArray versions[] = {PathsTest::RawPsd(red), PathsTest::RawPsd(blue)};
        const QString path = m_dir.filePath(QStringLiteral("rewritten-while-read.psd"));
        VNImageFilesReader reader;
        // What each version opens as on its own.
        QImage opened[2];
        for (int version = 0; version < 2; ++version)
        {
            QVERIFY(ImageFilesTest::ReplaceFile(path, versions[version]));
            opened[version] = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
            QCOMPARE(reader.GetLastError(), 0);
        }
        QVERIFY(ImageFilesTest::MaxDifference(opened[0], opened[1]) > 100);
        QVERIFY(ImageFilesTest::ReplaceFile(path, versions[0]));
        std::atomic<bool> stop{false};
        std::atomic<int> rewrites{0};
        std::thread writer([&] {
            const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            for (int turn = 0; descriptor >= 0 && !stop && turn < 100000; ++turn)
            {
                const QByteArray& bytes = versions[turn % 2];
                if (::pwrite(descriptor, bytes.constData(), size_t(bytes.size()), 0) != bytes.size())
                    break;
                ++rewrites;
            }
            if (descriptor >= 0)
                ::close(descriptor);
        });
        int mixed = 0;
        for (int read = 0; read < 30 && mixed == 0; ++read)
        {
            const QImage picture = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
            if (reader.GetLastError() == 0 && ImageFilesTest::MaxDifference(picture, opened[0]) != 0 &&
                ImageFilesTest::MaxDifference(picture, opened[1]) != 0)
                ++mixed;
        }
        stop = true;
        writer.join();
        QVERIFY(rewrites > 0);
        QCOMPARE(mixed, 0);
    }

    // A 61 x 37 picture followed by gigabytes that take no disk (a sparse
    // tail): its size and its preview read what the picture needs, so the
    // memory the process holds grows by far less than the file.
    void smallPictureBeforeLargeTail_data()
    {
        QTest::addColumn<QString>("coder");
        QTest::newRow("PNG") << "PNG";
        QTest::newRow("TIFF") << "TIFF";
        QTest::newRow("JPEG") << "JPEG";
        QTest::newRow("BMP") << "BMP";
        QTest::newRow("PSD") << "PSD";
    }
    void smallPictureBeforeLargeTail()
    {
        QFETCH(QString, coder);
        const QImage picture = PathsTest::Noise(61, 37, 21);
        const QByteArray bytes =
            coder == QLatin1String("PSD") ? PathsTest::RawPsd(picture) : PathsTest::Encoded(picture, qPrintable(coder));
        const QString path = m_dir.filePath(QStringLiteral("tailed.") + coder.toLower());
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        VNImageFilesReader reader;
        const QImage expectedPreview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        constexpr qint64 tail = qint64(3) << 30;
        QVERIFY(::truncate(QFile::encodeName(path).constData(), bytes.size() + tail) == 0);
        if (!ImageFilesTest::ResetPeakMemory())
            QSKIP("This system does not let a process reset the peak of the memory it holds.");
        const qint64 before = ImageFilesTest::PeakMemory();
        QVERIFY(before > 0);
        QCOMPARE(reader.GetImageSize(path), picture.size());
        QCOMPARE(reader.GetLastError(), 0);
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(preview, expectedPreview), 0);
        const qint64 grown = ImageFilesTest::PeakMemory() - before;
        QVERIFY2(grown < 256 * 1024, qPrintable(QStringLiteral("%1 kB more held").arg(grown)));
    }

private:
    QTemporaryDir m_dir;
    VNApplication::ColorManagementMissingPolicy m_policy = VNApplication::ColorManagementMissingPolicy(0);
};

VARNEX_TEST_MAIN(tst_ImageFilesPaths)
#include "tst_imagefilespaths.moc"
