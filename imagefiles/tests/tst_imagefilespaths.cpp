// The four paths of the general reader (document, picture, preview, size)
// answer a file alike: a file that opens with a warning gives its preview
// with that warning and its size, a refused one gives neither, with the
// status of the picture's refusal, except that the size, which reads no
// pixels, answers for a file whose damage only its pixels show. A file that
// changes while it is read gives one version's picture or a refusal that
// says so, never a picture of two versions; one that another program merely
// holds open for writing opens as it opens when nobody holds it. The
// size and the preview of a small picture followed by gigabytes cost what
// the picture costs.

#include "HeldForWriting.h"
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

#include <QtCore/QSemaphore>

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

// The BMP with its file length field made to count extra bytes that follow
// the pixels, as some writers pad their files.
QByteArray BmpPadded(QByteArray bmp, int extra)
{
    bmp += QByteArray(extra, '\0');
    qToLittleEndian(quint32(bmp.size()), bmp.data() + 2);
    return bmp;
}

// A version 5 BMP whose colour profile, after the pixels, is linked: the
// file holds the profile's file name where the embedded one stood.
QByteArray BmpLinkedProfile(QByteArray bmp)
{
    constexpr int header = 14;
    if (bmp.size() < header + 124 || qFromLittleEndian<quint32>(bmp.constData() + header) != 124)
        return QByteArray();
    const QByteArray name("C:\\Profiles\\linked.icc", 23);
    const quint32 profile = qFromLittleEndian<quint32>(bmp.constData() + header + 112);
    bmp = bmp.left(int(header + profile)) + name + '\0';
    qToLittleEndian(quint32(0x4c494e4b), bmp.data() + header + 56);
    qToLittleEndian(quint32(name.size() + 1), bmp.data() + header + 116);
    qToLittleEndian(quint32(bmp.size()), bmp.data() + 2);
    return bmp;
}

// An uncompressed RGB TIFF in one strip that follows its directory, with
// the strip's byte count stated as count, or not at all when count is
// negative.
QByteArray TiffStripAfterDirectory(const QImage& picture, qint64 count)
{
    using ImageFilesTest::Little;
    const quint32 width = quint32(picture.width()), height = quint32(picture.height());
    QList<QByteArray> entries;
    const auto entry = [&entries](quint32 tag, quint32 type, quint32 values, quint32 value) {
        entries << Little(tag, 2) + Little(type, 2) + Little(values, 4) + Little(value, 4);
    };
    const quint32 entryCount = count < 0 ? 8 : 9;
    const quint32 bitsAt = 8 + 2 + entryCount * 12 + 4;
    const quint32 strip = bitsAt + 6;
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, strip);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, height);
    if (count >= 0)
        entry(279, 4, 1, quint32(count));
    QByteArray bytes = QByteArray("II*\0", 4) + Little(8, 4) + Little(entryCount, 2) + entries.join() + Little(0, 4) +
                       Little(8, 2) + Little(8, 2) + Little(8, 2);
    for (quint32 y = 0; y < height; ++y)
        for (quint32 x = 0; x < width; ++x)
        {
            const QRgb colour = picture.pixel(int(x), int(y));
            bytes += char(qRed(colour));
            bytes += char(qGreen(colour));
            bytes += char(qBlue(colour));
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
        // Each refusal says why, in words for the user.
        const QString changing = QStringLiteral("Another program kept changing the file while it was read.");
        QVERIFY(once());
        QVERIFY(reader.Read(path, false, nullptr).IsEmpty());
        QCOMPARE(reader.GetLastError(), 256);
        QCOMPARE(reader.GetReadFailure(), changing);
        QVERIFY(reader.ReadThumbnail(path).isNull());
        QCOMPARE(reader.GetLastError(), 256);
        QCOMPARE(reader.GetReadFailure(), changing);
        const bool copiedForSize = suffix == QLatin1String("psd");
        QCOMPARE(reader.GetImageSize(path), copiedForSize ? QSize(-1, -1) : expected.size);
        QCOMPARE(reader.GetLastError(), copiedForSize ? 256 : 0);
        QCOMPARE(reader.GetReadFailure(), copiedForSize ? changing : QString());
        QVERIFY(!reader.ReadDocument(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 256);
        QCOMPARE(reader.property("readFailure").toString(), changing);
        // A file that reads whole leaves no reason behind.
        VNImageFilesFileBytes::SetCopiedHook({});
        QVERIFY(once());
        QCOMPARE(reader.GetImageSize(path), expected.size);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(reader.GetReadFailure().isEmpty());
    }

    // Another program holds the file open for reading and writing and writes
    // nothing: every path answers as it answers with nobody holding it.
    void heldOpenForWriting_data()
    {
        using namespace PathsTest;
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        const QImage picture = Noise(48, 32, 13);
        for (const char* coder : {"PNG", "JPEG", "TIFF", "BMP"})
            QTest::newRow(coder) << QString::fromLatin1(coder).toLower() << Encoded(picture, coder);
        QTest::newRow("PSD") << "psd" << RawPsd(picture);
    }
    void heldOpenForWriting()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("held.") + suffix);
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        VNImageFilesReader reader;
        const PathsTest::Answers alone = PathsTest::AskEveryPath(reader, path);
        QCOMPARE(alone.readStatus, 0);
        QVERIFY(alone.document);

        const ImageFilesTest::HeldForWriting holder(path);
        QVERIFY(holder.Held());
        const PathsTest::Answers held = PathsTest::AskEveryPath(reader, path);
        QCOMPARE(held.readStatus, 0);
        QCOMPARE(ImageFilesTest::MaxDifference(held.picture, alone.picture), 0);
        QCOMPARE(held.documentStatus, 0);
        QVERIFY(held.document);
        QCOMPARE(held.previewStatus, 0);
        QCOMPARE(ImageFilesTest::MaxDifference(held.preview, alone.preview), 0);
        QCOMPARE(held.sizeStatus, 0);
        QCOMPARE(held.size, alone.size);
        QCOMPARE(ImageFilesTest::FileBytes(path), bytes);
    }

    // A program holds a PSD open for writing and rewrites it in place once
    // as each read starts, taking turns with two pictures of one file length
    // (a red and a blue one): every read succeeds and gives one of them
    // whole, never the planes of both.
    void rewrittenWhileRead()
    {
        const QImage red = PathsTest::Flat(256, 256, qRgb(230, 20, 10));
        const QImage blue = PathsTest::Flat(256, 256, qRgb(10, 30, 220));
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
        constexpr int reads = 30;
        QSemaphore start, written;
        std::atomic<int> rewrites{0};
        std::thread writer([&] {
            const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            for (int turn = 1; turn <= reads; ++turn)
            {
                start.acquire();
                const QByteArray& bytes = versions[turn % 2];
                if (descriptor >= 0 && ::pwrite(descriptor, bytes.constData(), size_t(bytes.size()), 0) == bytes.size())
                    ++rewrites;
                written.release();
            }
            if (descriptor >= 0)
                ::close(descriptor);
        });
        int succeeded = 0, whole = 0;
        for (int read = 0; read < reads; ++read)
        {
            start.release();
            const QImage picture = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
            const int status = reader.GetLastError();
            written.acquire();
            succeeded += status == 0 ? 1 : 0;
            whole += status == 0 && (ImageFilesTest::MaxDifference(picture, opened[0]) == 0 ||
                                     ImageFilesTest::MaxDifference(picture, opened[1]) == 0)
                         ? 1
                         : 0;
        }
        writer.join();
        QCOMPARE(rewrites.load(), reads);
        QCOMPARE(succeeded, reads);
        QCOMPARE(whole, reads);
    }

    // Files whose format points past the pixels, or leaves the end of the
    // pixels to the reader: a BMP's colour profile (embedded, or the name of
    // a linked one), a BMP's file length that counts bytes after the pixels,
    // a TIFF strip after the directory without a byte count, with a count of
    // 0 or one too small for its rows (libtiff works out its own). Every
    // path opens them whole, with the pixels of the same picture written
    // plainly.
    void dataAfterThePixels_data()
    {
        using namespace PathsTest;
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("plainSuffix");
        QTest::addColumn<QByteArray>("plain");
        QImage picture = Noise(40, 30, 17).convertToFormat(QImage::Format_RGB32);
        const QByteArray profile = ImageFilesTest::RGBProfile("Wide", 1.8, 0.7);
        const QByteArray withProfile = Encoded(picture, "PNG", profile);
        const QByteArray bmp = Encoded(picture, "BMP");
        QTest::newRow("BMP with an embedded profile")
            << "bmp" << Encoded(picture, "BMP", profile) << "png" << withProfile;
        QTest::newRow("BMP3 with a profile") << "bmp" << Encoded(picture, "BMP3", profile) << "bmp" << bmp;
        QTest::newRow("BMP with a linked profile")
            << "bmp" << BmpLinkedProfile(Encoded(picture, "BMP", profile)) << "bmp" << bmp;
        QTest::newRow("BMP length counting 2 bytes more") << "bmp" << BmpPadded(bmp, 2) << "bmp" << bmp;
        QTest::newRow("BMP length counting 100 bytes more") << "bmp" << BmpPadded(bmp, 100) << "bmp" << bmp;
        const QByteArray tiff = TiffStripAfterDirectory(picture, qint64(picture.width()) * picture.height() * 3);
        QTest::newRow("TIFF strip without a byte count") << "tif" << TiffStripAfterDirectory(picture, -1) << "tif"
                                                         << tiff;
        QTest::newRow("TIFF strip of byte count 0") << "tif" << TiffStripAfterDirectory(picture, 0) << "tif" << tiff;
        QTest::newRow("TIFF strip of byte count 100") << "tif" << TiffStripAfterDirectory(picture, 100) << "tif"
                                                      << tiff;
    }
    void dataAfterThePixels()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, plainSuffix);
        QFETCH(QByteArray, plain);
        QVERIFY(!bytes.isEmpty());
        const QString plainPath = m_dir.filePath(QStringLiteral("plain.") + plainSuffix);
        QVERIFY(ImageFilesTest::ReplaceFile(plainPath, plain));
        VNImageFilesReader reader;
        const PathsTest::Answers expected = PathsTest::AskEveryPath(reader, plainPath);
        QCOMPARE(expected.readStatus, 0);
        if (suffix == QLatin1String("tif"))
        {
            const QImage libtiff = ImageFilesTest::LibTiffPixels(m_dir.path(), bytes, false);
            QCOMPARE(ImageFilesTest::MaxDifference(expected.picture, libtiff), 0);
        }
        const QString path = m_dir.filePath(QStringLiteral("after.") + suffix);
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        const PathsTest::Answers answers = PathsTest::AskEveryPath(reader, path);
        QCOMPARE(answers.readStatus, 0);
        QVERIFY2(answers.readWarning.isEmpty(), qPrintable(answers.readWarning));
        QVERIFY2(ImageFilesTest::MaxDifference(answers.picture, expected.picture) <= 1,
                 qPrintable(QString::number(ImageFilesTest::MaxDifference(answers.picture, expected.picture))));
        QCOMPARE(answers.documentStatus, 0);
        QVERIFY(answers.document);
        QCOMPARE(answers.previewStatus, 0);
        QVERIFY(ImageFilesTest::MaxDifference(answers.preview, expected.preview) <= 1);
        QCOMPARE(answers.sizeStatus, 0);
        QCOMPARE(answers.size, expected.size);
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
