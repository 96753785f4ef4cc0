// Damaged and hostile files: truncated and bit-flipped images of every
// format, layered PSD files cut short or with lengths beyond their sections,
// PNG files whose damaged chunks carry repaired checksums, warnings about
// metadata that say nothing of the pixels, scripts and drawings named like
// images, and names that ImageMagick would otherwise read as frame
// selections, patterns or coder prefixes, and pipes named like images.
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "MessageBoxAnswerer.h"
#include "PsdTestWriter.h"
#include "VNApplication.h"
#include "VNImageFilesRAWReader.h"
#include "VNImageFilesReader.h"
#include "VNInternalIOReader.h"
#include "VNInternalPngEncoder.h"
#include "VarnexMutation.h"

#include <Magick++.h>

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace DamagedTest
{
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

quint64 BigEndianAt(const QByteArray& bytes, int at, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

void AddToBigEndian(QByteArray& bytes, int at, int width, quint64 added)
{
    quint64 value = BigEndianAt(bytes, at, width) + added;
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[at + i] = char(value & 0xff);
}

// The merged picture and the layers of the layered PSD files.
QImage PsdMerged()
{
    return ImageFilesTest::Pattern(61, 43, 9);
}

QList<PsdTest::Layer> PsdLayers()
{
    return {{QPoint(5, 7), ImageFilesTest::Pattern(30, 20, 5, true)},
            {QPoint(20, 10), ImageFilesTest::Pattern(40, 30, 11, true)}};
}

// Every pixel a value of its own: red by column, green by row.
QImage Gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 6 % 256, y * 8 % 256, 0x55));
    return picture;
}

// The filtered row y of an 8-bit RGB PNG: filter type 0, then the pixels.
QByteArray PngRow(const QImage& picture, int y)
{
    QByteArray row(1, '\0');
    for (int x = 0; x < picture.width(); ++x)
    {
        const QRgb pixel = picture.pixel(x, y);
        row.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
    }
    return row;
}

// An 8-bit RGB PNG whose rows are stored uncompressed in one IDAT chunk and
// whose zlib stream ends in a second one, as encoders that flush the rows
// before they finish the stream write it: libpng checks the data only after
// the last row then, so damaged rows still decode.
QByteArray FlushedPng(const QImage& picture)
{
    QByteArray rows;
    for (int y = 0; y < picture.height(); ++y)
        rows += PngRow(picture, y);
    z_stream zip = {};
    deflateInit(&zip, 0);
    QByteArray out(int(deflateBound(&zip, uLong(rows.size()))) + 64, '\0');
    zip.next_in = reinterpret_cast<Bytef*>(rows.data());
    zip.avail_in = uInt(rows.size());
    zip.next_out = reinterpret_cast<Bytef*>(out.data());
    zip.avail_out = uInt(out.size());
    deflate(&zip, Z_SYNC_FLUSH);
    const int flushed = int(zip.total_out);
    deflate(&zip, Z_FINISH);
    const int finished = int(zip.total_out);
    deflateEnd(&zip);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(picture.width()), header.data());
    qToBigEndian(quint32(picture.height()), header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + ImageFilesTest::PngChunk("IHDR", header) +
           ImageFilesTest::PngChunk("IDAT", out.left(flushed)) +
           ImageFilesTest::PngChunk("IDAT", out.mid(flushed, finished - flushed)) +
           ImageFilesTest::PngChunk("IEND", QByteArray());
}

// The colours of the picture in the order in which its rows meet them.
QVector<QRgb> PaletteOf(const QImage& picture)
{
    QVector<QRgb> palette;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!palette.contains(picture.pixel(x, y)))
                palette.append(picture.pixel(x, y));
    return palette;
}

QByteArray PlteChunk(const QVector<QRgb>& palette)
{
    QByteArray entries;
    for (QRgb colour : palette)
        entries.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    return ImageFilesTest::PngChunk("PLTE", entries);
}

// The chunk with its CRC no longer matching.
QByteArray CrcFailed(QByteArray chunk)
{
    chunk[chunk.size() - 1] = char(chunk.at(chunk.size() - 1) ^ 0x01);
    return chunk;
}

// The chunk under another name, its CRC still that of the old one: a bit
// flipped in its type.
QByteArray Renamed(QByteArray chunk, const char* type)
{
    chunk.replace(4, 4, QByteArray(type, 4));
    return chunk;
}

// An 8-bit PNG of the picture with chunks before its pixel data and padding
// after the end of its compressed rows, in the same IDAT chunk: RGB without
// a palette, else indexed into it (its PLTE chunk then among the chunks).
QByteArray ChunkedPng(const QImage& picture, const QVector<QRgb>& palette, const QByteArray& chunks,
                      const QByteArray& padding)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(picture.width()), header.data());
    qToBigEndian(quint32(picture.height()), header.data() + 4);
    header[8] = 8;
    header[9] = palette.isEmpty() ? 2 : 3;
    QByteArray rows;
    for (int y = 0; y < picture.height(); ++y)
    {
        if (palette.isEmpty())
        {
            rows += PngRow(picture, y);
            continue;
        }
        rows += '\0';
        for (int x = 0; x < picture.width(); ++x)
            rows += char(palette.indexOf(picture.pixel(x, y)));
    }
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + ImageFilesTest::PngChunk("IHDR", header) + chunks +
           ImageFilesTest::PngChunk("IDAT", qCompress(rows).mid(4) + padding) +
           ImageFilesTest::PngChunk("IEND", QByteArray());
}

// The chunks of a PNG file, each a region whose trailer is its CRC.
QList<VarnexMutation::Region> PngChunks(const QByteArray& png)
{
    QList<VarnexMutation::Region> chunks;
    for (int at = 8; at + 12 <= png.size();)
    {
        const int size = 12 + int(qFromBigEndian<quint32>(png.constData() + at));
        chunks.append({at, size, 4});
        at += size;
    }
    return chunks;
}

// The chunk's CRC computed again over its type and data, when its length
// still reads as before.
void PngRepair(QByteArray& bytes, const VarnexMutation::Region& region)
{
    if (12 + qint64(qFromBigEndian<quint32>(bytes.constData() + region.start)) != region.size)
        return;
    const QByteArray type = bytes.mid(region.start + 4, 4);
    bytes.replace(region.start, region.size,
                  ImageFilesTest::PngChunk(type.constData(), bytes.mid(region.start + 8, region.size - 12)));
}
} // namespace DamagedTest

class tst_ImageFilesDamaged : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void damagedFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("coder");
        for (const char* format : {"png", "jpg", "tif", "bmp", "ppm", "pgm", "pbm", "xbm", "xpm", "psd"})
        {
            const QString suffix = QLatin1String(format);
            const QString coder = suffix == QLatin1String("jpg")   ? QStringLiteral("JPEG")
                                  : suffix == QLatin1String("tif") ? QStringLiteral("TIFF")
                                                                   : suffix.toUpper();
            QTest::newRow(format) << suffix << coder;
        }
    }
    void damagedFiles()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, coder);
        const QString source = m_dir.filePath(QStringLiteral("source.") + suffix);
        Magick::Image image = ImageFilesTest::ToMagick(ImageFilesTest::Pattern(37, 23, 6));
        image.matte(false);
        ImageFilesTest::Write(image, source, coder.toStdString());
        const QByteArray bytes = DamagedTest::ReadAll(source);
        QVERIFY(bytes.size() > 16);

        // Truncations at a few places, then seeded bit flips.
        QList<QByteArray> variants;
        for (int cut : {1, 8, 17, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
            variants << bytes.left(cut);
        QRandomGenerator random(quint32(qHash(suffix)));
        for (int i = 0; i < 40; ++i)
        {
            QByteArray flipped = bytes;
            for (int flips = 0; flips < 1 + i % 4; ++flips)
            {
                const int at = random.bounded(flipped.size());
                flipped[at] = char(flipped.at(at) ^ (1 << random.bounded(8)));
            }
            variants << flipped;
        }
        const QString path = m_dir.filePath(QStringLiteral("damaged.") + suffix);
        VNImageFilesReader reader;
        for (const QByteArray& variant : variants)
        {
            DamagedTest::WriteAll(path, variant);
            const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
            const int status = reader.GetLastError();
            QVERIFY2(status == 0 || status == 8 || status == 256, qPrintable(QString::number(status)));
            QCOMPARE(read.IsEmpty(), status != 0);
            const QImage thumbnail = reader.ReadThumbnail(path);
            const int thumbnailStatus = reader.GetLastError();
            QVERIFY2(thumbnailStatus == 0 || thumbnailStatus == 8 || thumbnailStatus == 16 || thumbnailStatus == 256,
                     qPrintable(QString::number(thumbnailStatus)));
            QCOMPARE(thumbnail.isNull(), thumbnailStatus != 0);
            const QSize size = reader.GetImageSize(path);
            QVERIFY(size == QSize(-1, -1) || (size.width() > 0 && size.height() > 0));
        }
    }

    // A file whose header promises a large picture that its data does not
    // hold is refused, and the read hands back no picture with the refusal;
    // its size, which reads no pixels, is the header's.
    void refusedReadGivesNoPicture()
    {
        QByteArray header(13, '\0');
        qToBigEndian(quint32(2000), header.data());
        qToBigEndian(quint32(2000), header.data() + 4);
        header[8] = 8;
        header[9] = 2;
        const QByteArray bytes = QByteArray::fromHex("89504e470d0a1a0a") + ImageFilesTest::PngChunk("IHDR", header) +
                                 ImageFilesTest::PngChunk("IDAT", qCompress(QByteArray(6001, '\0')).mid(4)) +
                                 ImageFilesTest::PngChunk("IEND", QByteArray());
        const QString path = m_dir.filePath(QStringLiteral("refused.png"));
        DamagedTest::WriteAll(path, bytes);
        VNImageFilesReader reader;
        QCOMPARE(reader.GetImageSize(path), QSize(2000, 2000));
        QCOMPARE(reader.GetLastError(), 0);
        const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 256);
        QVERIFY(read.IsEmpty());
    }

    // Layered PSD files written by ImageMagick and by a writer of the
    // test's own (packed or deflated layers, PSD and PSB), cut at 10 to 99
    // per cent of their length. The whole file opens as its merged picture;
    // a cut one is refused, since ImageMagick would show a picture the file
    // never held, and gives no preview and no document either.
    void truncatedLayeredPsd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage merged = DamagedTest::PsdMerged();
        QList<QImage> layers;
        for (const PsdTest::Layer& layer : DamagedTest::PsdLayers())
            layers << layer.pixels;
        QTest::newRow("ImageMagick") << PsdTest::MagickLayered(merged, layers);
        QTest::newRow("packed") << PsdTest::Layered(merged, DamagedTest::PsdLayers(), PsdTest::Packing::Rle, false).bytes;
        QTest::newRow("deflated with prediction")
            << PsdTest::Layered(merged, DamagedTest::PsdLayers(), PsdTest::Packing::ZipPredicted, false).bytes;
        QTest::newRow("PSB, packed")
            << PsdTest::Layered(merged, DamagedTest::PsdLayers(), PsdTest::Packing::Rle, true).bytes;
    }
    void truncatedLayeredPsd()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("layered.psd"));
        DamagedTest::WriteAll(path, bytes);
        VNImageFilesReader reader;
        const QImage intact = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(intact, DamagedTest::PsdMerged()), 0);
        for (int percent = 10; percent < 100; ++percent)
        {
            const QByteArray where = QByteArray::number(percent) + " %";
            DamagedTest::WriteAll(path, bytes.left(int(qint64(bytes.size()) * percent / 100)));
            const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
            const int status = reader.GetLastError();
            QVERIFY2(status == 0 || status == 256, where);
            // What opens is the file's own picture, or comes with the warning.
            if (status == 0)
                QVERIFY2(!reader.GetReadWarning().isEmpty() || ImageFilesTest::MaxDifference(read, intact) == 0,
                         where);
            QVERIFY2(status == 256, where);
            QVERIFY2(reader.ReadThumbnail(path).isNull(), where);
            QVERIFY2(!reader.ReadDocument(path, false, nullptr), where);
        }
    }

    // Whole files whose lengths promise more than their sections hold: a
    // layer's channel data beyond the layer information, the layer
    // information beyond its section, the merged picture's packed rows
    // beyond the file. Each is refused; bytes after the merged picture
    // change nothing.
    void psdLengthsBeyondSections_data()
    {
        QTest::addColumn<bool>("psb");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("status");
        for (bool psb : {false, true})
        {
            const char* version = psb ? "PSB" : "PSD";
            QTest::addRow("%s, channel length", version) << psb << 0 << 256;
            QTest::addRow("%s, layer information length", version) << psb << 1 << 256;
            QTest::addRow("%s, packed row count", version) << psb << 2 << 256;
            QTest::addRow("%s, bytes after the end", version) << psb << 3 << 0;
        }
    }
    void psdLengthsBeyondSections()
    {
        QFETCH(bool, psb);
        QFETCH(int, field);
        QFETCH(int, status);
        QByteArray bytes =
            PsdTest::Layered(DamagedTest::PsdMerged(), DamagedTest::PsdLayers(), PsdTest::Packing::Rle, psb).bytes;
        const int lengthWidth = psb ? 8 : 4;
        // Header, empty colour mode data and image resources.
        const int section = 26 + 4 + 4;
        const int info = section + lengthWidth;
        const int merged = info + int(DamagedTest::BigEndianAt(bytes, section, lengthWidth));
        switch (field)
        {
        case 0:
            // Layer count, the first layer's rectangle, channel count, id.
            DamagedTest::AddToBigEndian(bytes, info + lengthWidth + 2 + 16 + 2 + 2, lengthWidth, 1000);
            break;
        case 1:
            DamagedTest::AddToBigEndian(bytes, info, lengthWidth, 6);
            break;
        case 2:
            DamagedTest::AddToBigEndian(bytes, merged + 2, psb ? 4 : 2, 1000);
            break;
        default:
            bytes.append(QByteArray(10, 'x'));
            break;
        }
        const QString path = m_dir.filePath(QStringLiteral("lengths.psd"));
        DamagedTest::WriteAll(path, bytes);
        VNImageFilesReader reader;
        const QImage read = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), status);
        if (status == 0)
            QCOMPARE(ImageFilesTest::MaxDifference(read, DamagedTest::PsdMerged()), 0);
        QCOMPARE(reader.ReadThumbnail(path).isNull(), status != 0);
    }

    void scriptsNamedAsImages_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QString victim = m_dir.filePath(QStringLiteral("victim.txt"));
        const QString other = m_dir.filePath(QStringLiteral("other.png"));
        QTest::newRow("msl") << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<image>\n"
                                               "<read filename=\"%1\"/>\n<write filename=\"%2\"/>\n</image>\n")
                                    .arg(other, victim)
                                    .toUtf8();
        QTest::newRow("mvg") << QStringLiteral("push graphic-context\nviewbox 0 0 64 64\n"
                                               "image over 0,0 0,0 '%1'\npop graphic-context\n")
                                    .arg(other)
                                    .toUtf8();
        QTest::newRow("svg") << QStringLiteral("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" "
                                               "height=\"64\"><image xlink:href=\"%1\" width=\"64\" "
                                               "height=\"64\"/></svg>\n")
                                    .arg(other)
                                    .toUtf8();
    }
    void scriptsNamedAsImages()
    {
        QFETCH(QByteArray, content);
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(16, 16, 4), m_dir.filePath(QStringLiteral("other.png")),
                                     "PNG");
        const QString script = m_dir.filePath(QStringLiteral("script.png"));
        DamagedTest::WriteAll(script, content);
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);

        VNImageFilesReader reader;
        reader.Read(script, false, nullptr);
        QCOMPARE(reader.GetLastError(), 256);
        QVERIFY(!reader.ReadDocument(script, false, nullptr));
        QCOMPARE(reader.GetLastError(), 256);
        reader.ReadThumbnail(script);
        QCOMPARE(reader.GetLastError(), 256);
        QCOMPARE(reader.GetImageSize(script), QSize(-1, -1));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("victim.txt"))));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    }

    // A JPEG file cut short opens as far as it decodes, with status 0; the
    // damage is the read warning, the user is told of it once where the
    // reader may prompt, and the next whole file clears it.
    void truncatedJpegOpensWithWarning_data()
    {
        QTest::addColumn<bool>("prompt");
        QTest::newRow("without prompt") << false;
        QTest::newRow("with prompt") << true;
    }
    void truncatedJpegOpensWithWarning()
    {
        QFETCH(bool, prompt);
        const QString whole = m_dir.filePath(QStringLiteral("whole.jpg"));
        const QString cut = m_dir.filePath(QStringLiteral("cut.jpg"));
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(120, 80, 200), whole, "JPEG");
        const QByteArray bytes = DamagedTest::ReadAll(whole);
        DamagedTest::WriteAll(cut, bytes.left(bytes.size() / 2));
        // No colour profile question comes between.
        const VNApplication::ColorManagementMissingPolicy policy = VNApplication::GetColorManagementMissingPolicy();
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));

        VNImageFilesReader reader;
        const QImage intact = ImageFilesTest::ToQImage(reader.Read(whole, false, nullptr));
        QVERIFY(reader.GetReadWarning().isEmpty());
        MessageBoxAnswerer answerer({}, false);
        const QImage read = ImageFilesTest::ToQImage(reader.Read(cut, prompt, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(read.size(), QSize(120, 80));
        QVERIFY2(reader.GetReadWarning().contains(QStringLiteral("Premature end of JPEG file")),
                 qPrintable(reader.GetReadWarning()));
        QCOMPARE(reader.property("readWarning").toString(), reader.GetReadWarning());
        // The first rows were in the file and decode as in the whole file.
        QCOMPARE(ImageFilesTest::MaxDifference(read.copy(0, 0, 120, 8), intact.copy(0, 0, 120, 8)), 0);
        if (prompt)
        {
            QCOMPARE(answerer.boxes.size(), 1);
            QCOMPARE(answerer.boxes.first(),
                     QStringLiteral("Warning|File \"%1\" is damaged. Only the part that could be read is opened.")
                         .arg(cut));
        }
        else
        {
            QCoreApplication::processEvents();
            QVERIFY(answerer.boxes.isEmpty());
        }
        KLDocumentInterface* document = reader.ReadDocument(cut, false, nullptr);
        QVERIFY(document);
        QCOMPARE(document->GetSize(), QSize(120, 80));
        QVERIFY(!reader.GetReadWarning().isEmpty());

        reader.Read(whole, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(reader.GetReadWarning().isEmpty());
        VNApplication::SetColorManagementMissingPolicy(policy);
    }

    // A JPEG or PNG file cut short: its preview answers as the full read
    // does, with the same status and warning (a JPEG opens as far as it goes
    // with the damage warning); the whole file gives its preview without
    // one.
    void truncatedThumbnailTold_data()
    {
        QTest::addColumn<QString>("coder");
        QTest::addColumn<double>("kept");
        QTest::addColumn<bool>("told");
        for (const char* coder : {"JPEG", "PNG"})
        {
            for (double kept : {0.3, 0.5, 0.8, 0.97})
                QTest::addRow("%s, %d %% kept", coder, int(kept * 100)) << QString::fromLatin1(coder) << kept << true;
            QTest::addRow("%s, whole", coder) << QString::fromLatin1(coder) << 1.0 << false;
        }
    }
    void truncatedThumbnailTold()
    {
        QFETCH(QString, coder);
        QFETCH(double, kept);
        QFETCH(bool, told);
        const QString whole = m_dir.filePath(QStringLiteral("thumbnail-whole"));
        const QString path = m_dir.filePath(QStringLiteral("thumbnail.") + coder.toLower());
        // Noise, so that the compressed pixels fill most of the file.
        QImage picture(300, 200, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, random.generate() | 0xff000000u);
        ImageFilesTest::WritePicture(picture, whole, coder.toStdString());
        const QByteArray bytes = DamagedTest::ReadAll(whole);
        QVERIFY(bytes.size() > 10000);
        DamagedTest::WriteAll(path, bytes.left(int(bytes.size() * kept)));

        VNImageFilesReader reader;
        reader.Read(path, false, nullptr);
        const int status = reader.GetLastError();
        const QString readWarning = reader.GetReadWarning();
        if (status == 0)
            QCOMPARE(readWarning.isEmpty(), !told);
        if (coder == QLatin1String("JPEG") || !told)
            QCOMPARE(status, 0);
        const QImage thumbnail = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), status);
        QCOMPARE(thumbnail.isNull(), status != 0);
        if (status == 0)
            QCOMPARE(thumbnail.size(), QSize(256, 170));
        QCOMPARE(reader.GetReadWarning(), readWarning);
    }

    // A PNG file whose pixel data was damaged and whose chunk checksum was
    // made to match: the rows decode with the damage in them, so the file
    // opens with the damage warning, told once, as a file cut short does;
    // its preview and its size come with the warning too.
    void repairedPngDamage_data()
    {
        QTest::addColumn<bool>("prompt");
        QTest::newRow("without prompt") << false;
        QTest::newRow("with prompt") << true;
    }
    void repairedPngDamage()
    {
        QFETCH(bool, prompt);
        const QImage picture = DamagedTest::Gradient(40, 30);
        QByteArray png = DamagedTest::FlushedPng(picture);
        const int at = png.indexOf(DamagedTest::PngRow(picture, 5)) + 1 + 3 * 7;
        QVERIFY(at > 0);
        png[at] = char(png.at(at) ^ 0xff);
        for (const VarnexMutation::Region& chunk : DamagedTest::PngChunks(png))
            if (at >= chunk.start && at < chunk.start + chunk.size)
                DamagedTest::PngRepair(png, chunk);
        const QString path = m_dir.filePath(QStringLiteral("repaired.png"));
        const QString intactPath = m_dir.filePath(QStringLiteral("intact.png"));
        DamagedTest::WriteAll(path, png);
        DamagedTest::WriteAll(intactPath, DamagedTest::FlushedPng(picture));
        QImage damaged = picture;
        damaged.setPixel(7, 5, damaged.pixel(7, 5) ^ 0x00ff0000u);
        const VNApplication::ColorManagementMissingPolicy policy = VNApplication::GetColorManagementMissingPolicy();
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));

        VNImageFilesReader reader;
        const ImageFilesTest::Image intact = reader.Read(intactPath, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(reader.GetReadWarning().isEmpty());
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(intact), picture), 0);
        MessageBoxAnswerer answerer({}, false);
        const ImageFilesTest::Image read = reader.Read(path, prompt, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().contains(QStringLiteral("IDAT")), qPrintable(reader.GetReadWarning()));
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), damaged), 0);
        QCoreApplication::processEvents();
        QCOMPARE(answerer.boxes.size(), prompt ? 1 : 0);
        if (prompt)
            QCOMPARE(answerer.boxes.first(),
                     QStringLiteral("Warning|File \"%1\" is damaged. Only the part that could be read is opened.")
                         .arg(path));
        QCOMPARE(reader.ReadThumbnail(path).size(), QSize(256, 192));
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().contains(QStringLiteral("IDAT")), qPrintable(reader.GetReadWarning()));
        // The size reads no pixels, and tells nothing of theirs.
        QCOMPARE(reader.GetImageSize(path), QSize(40, 30));
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        VNApplication::SetColorManagementMissingPolicy(policy);
    }

    // The chunks beside a PNG's pixel data. One that the pixels or their
    // colours depend on (tRNS, gAMA, cHRM, sRGB, sBIT) and that fails its
    // CRC is dropped by libpng with a warning: the file is damaged, opens
    // without it on every path with the damage warning told once, its preview
    // too; so does such a chunk whose name a flipped bit made one that
    // libpng does not know. The same chunk whole opens clean, as do a text,
    // time or resolution chunk that fails its CRC (nothing shown changes) and
    // bytes after the end of the compressed rows (libpng's "IDAT: Extra
    // compressed data"), whose pixels are exact.
    void pngChunksBesideThePixels_data()
    {
        using namespace DamagedTest;
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<bool>("told");
        const QImage picture = Gradient(40, 30);
        const auto rgb = [&](const QByteArray& chunks) { return ChunkedPng(picture, {}, chunks, QByteArray()); };
        // The colour of the first pixel is transparent.
        QImage keyed = picture;
        keyed.setPixel(0, 0, qRgba(0, 0, 0x55, 0));
        const QByteArray key = ImageFilesTest::PngChunk("tRNS", QByteArray::fromHex("000000000055"));
        QTest::newRow("RGB, tRNS whole") << rgb(key) << keyed << false;
        QTest::newRow("RGB, tRNS fails its CRC") << rgb(CrcFailed(key)) << picture << true;

        const QImage indexed = ImageFilesTest::Pattern(40, 30, 4);
        const QVector<QRgb> palette = PaletteOf(indexed);
        QCOMPARE(palette.size(), 4);
        const QByteArray alphas("\x00\x40\x80\xc0", 4);
        QImage translucent = indexed;
        for (int y = 0; y < indexed.height(); ++y)
            for (int x = 0; x < indexed.width(); ++x)
            {
                const QRgb colour = indexed.pixel(x, y);
                translucent.setPixel(x, y, qRgba(qRed(colour), qGreen(colour), qBlue(colour),
                                                 quint8(alphas.at(palette.indexOf(colour)))));
            }
        const QByteArray alpha = ImageFilesTest::PngChunk("tRNS", alphas);
        QTest::newRow("palette, tRNS whole")
            << ChunkedPng(indexed, palette, PlteChunk(palette) + alpha, QByteArray()) << translucent << false;
        QTest::newRow("palette, tRNS fails its CRC")
            << ChunkedPng(indexed, palette, PlteChunk(palette) + CrcFailed(alpha), QByteArray()) << indexed << true;

        // Values of sRGB, with which the pixels open as stored.
        const QList<QPair<const char*, QByteArray>> colourChunks = {
            {"gAMA", QByteArray::fromHex("0000b18f")},
            {"cHRM", QByteArray::fromHex("00007a26000080840000fa00000080e8000075300000ea6000003a9800001770")},
            {"sRGB", QByteArray(1, '\0')},
            {"sBIT", QByteArray("\x08\x08\x08", 3)},
        };
        for (const auto& colour : colourChunks)
        {
            const QByteArray chunk = ImageFilesTest::PngChunk(colour.first, colour.second);
            QTest::newRow(qPrintable(QStringLiteral("%1 whole").arg(QLatin1String(colour.first))))
                << rgb(chunk) << picture << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 fails its CRC").arg(QLatin1String(colour.first))))
                << rgb(CrcFailed(chunk)) << picture << true;
        }
        QTest::newRow("tEXt fails its CRC")
            << rgb(CrcFailed(ImageFilesTest::PngChunk("tEXt", QByteArray("Title\0Dunes", 11)))) << picture << false;
        QTest::newRow("tIME fails its CRC")
            << rgb(CrcFailed(ImageFilesTest::PngChunk("tIME", QByteArray::fromHex("07e90c110c0000")))) << picture
            << false;
        QTest::newRow("pHYs fails its CRC")
            << rgb(CrcFailed(ImageFilesTest::PngChunk("pHYs", QByteArray::fromHex("00000b1300000b1301")))) << picture
            << false;
        QTest::newRow("RGB, tRNS renamed uRNS") << rgb(Renamed(key, "uRNS")) << picture << true;
        QTest::newRow("palette, tRNS renamed pRNS")
            << ChunkedPng(indexed, palette, PlteChunk(palette) + Renamed(alpha, "pRNS"), QByteArray()) << indexed
            << true;
        QTest::newRow("gAMA renamed fAMA")
            << rgb(Renamed(ImageFilesTest::PngChunk("gAMA", QByteArray::fromHex("0000b18f")), "fAMA")) << picture
            << true;
        // A profile of other colours than the stored ones, which the picture
        // would be converted from.
        const QByteArray profile = qCompress(ImageFilesTest::RGBProfile("Renamed chunk", 1.4, 0.5)).mid(4);
        QTest::newRow("iCCP renamed hCCP")
            << rgb(Renamed(ImageFilesTest::PngChunk("iCCP", QByteArray("Camera\0\0", 8) + profile), "hCCP"))
            << picture << true;
        QTest::newRow("IDAT padded after the compressed rows")
            << ChunkedPng(picture, {}, QByteArray(), QByteArray(4, '\0')) << picture << false;
    }
    void pngChunksBesideThePixels()
    {
        QFETCH(QByteArray, png);
        QFETCH(QImage, expected);
        QFETCH(bool, told);
        const QString path = m_dir.filePath(QStringLiteral("chunks.png"));
        DamagedTest::WriteAll(path, png);
        const VNApplication::ColorManagementMissingPolicy policy = VNApplication::GetColorManagementMissingPolicy();
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));

        VNImageFilesReader reader;
        QCOMPARE(reader.GetImageSize(path), expected.size());
        {
            MessageBoxAnswerer answerer({}, false);
            KLDocumentInterface* document = reader.ReadDocument(path, true, nullptr);
            QCOMPARE(reader.GetLastError(), 0);
            QVERIFY(document);
            KLDocumentFactory::Instance()->Release(document);
            QCOMPARE(reader.GetReadWarning().isEmpty(), !told);
            QCoreApplication::processEvents();
            QCOMPARE(answerer.boxes.size(), told ? 1 : 0);
        }
        const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().isEmpty() != told, qPrintable(reader.GetReadWarning()));
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), expected), 0);
        const QImage thumbnail = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(!thumbnail.isNull());
        QCOMPARE(reader.GetReadWarning().isEmpty(), !told);
        VNApplication::SetColorManagementMissingPolicy(policy);
    }

    // The mutation driver of PNG files: the project's own encoder's file and
    // one whose stream ends in a chunk of its own, cut, bit-flipped and
    // overwritten with extremes, the overwritten chunk also with its CRC
    // repaired. A file that opens with pixels other than its original's
    // carries the damage warning, and the preview answers as the picture
    // does, with the same warning.
    void pngMutations_data() { VarnexMutation::AddRows(VarnexMutation::Count(400), true); }
    void pngMutations()
    {
        QFETCH(VarnexMutation::Row, row);
        const QImage picture = DamagedTest::Gradient(40, 30);
        QByteArray encoded;
        VNInternalPngEncoder::Options options;
        options.colourType = 2;
        QVERIFY(VNInternalPngEncoder::Encode(picture.constBits(), picture.width(), picture.height(),
                                             picture.bytesPerLine(), encoded, options));
        VarnexMutation::Mutator mutator;
        for (const QByteArray& png : {encoded, DamagedTest::FlushedPng(picture)})
            mutator.AddOriginal({QStringLiteral("png"), png, DamagedTest::PngChunks(png)});
        mutator.SetRepair(DamagedTest::PngRepair);
        const QString path = m_dir.filePath(QStringLiteral("mutated.png"));
        VNImageFilesReader reader;
        mutator.Run(row, [&](const VarnexMutation::Case& c, const QByteArray& damaged) {
            const QByteArray where = VarnexMutation::Describe(c).toUtf8();
            DamagedTest::WriteAll(path, damaged);
            const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
            const int status = reader.GetLastError();
            const bool warned = !reader.GetReadWarning().isEmpty();
            QVERIFY2(status == 0 || status == 8 || status == 256, where + " " + QByteArray::number(status));
            const bool same =
                status == 0 && ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), picture) == 0;
            QVERIFY2(status != 0 || same || warned, where);
            const QImage thumbnail = reader.ReadThumbnail(path);
            const int thumbnailStatus = reader.GetLastError();
            QVERIFY2(thumbnailStatus == 0 || thumbnailStatus == 8 || thumbnailStatus == 16 || thumbnailStatus == 256,
                     where + " " + QByteArray::number(thumbnailStatus));
            QVERIFY2(thumbnail.isNull() == (thumbnailStatus != 0), where);
            QVERIFY2(thumbnailStatus == status, where + " " + QByteArray::number(thumbnailStatus));
            QVERIFY2(thumbnailStatus != 0 || reader.GetReadWarning().isEmpty() == !warned, where);
        });
    }

    // A picture whose XMP packet ImageMagick finds malformed: the warning
    // is about metadata, so the size, the picture and its preview are
    // answered as for the same picture without the packet, with no damage
    // warning.
    void metadataWarningIsNoDamage()
    {
        const QString plain = m_dir.filePath(QStringLiteral("plain.jpg"));
        const QString path = m_dir.filePath(QStringLiteral("wallpaper.jpg"));
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(160, 90, 12), plain, "JPEG");
        static const char text[] = "http://ns.adobe.com/xap/1.0/\0"
                                   "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/"
                                   "1999/02/22-rdf-syntax-ns#\"><rdf:Description dc:title=\"Dunes & sky\"/>"
                                   "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
        // An unescaped ampersand: the packet is no well-formed XML.
        const QByteArray packet(text, int(sizeof(text)) - 1);
        QByteArray segment = QByteArray::fromHex("ffe10000") + packet;
        qToBigEndian(quint16(packet.size() + 2), segment.data() + 2);
        const QByteArray bytes = DamagedTest::ReadAll(plain);
        DamagedTest::WriteAll(path, bytes.left(2) + segment + bytes.mid(2));
        bool warned = false;
        try
        {
            Magick::Image probe;
            probe.ping(path.toStdString());
        }
        catch (const Magick::Warning&)
        {
            warned = true;
        }
        QVERIFY(warned);
        const VNApplication::ColorManagementMissingPolicy policy = VNApplication::GetColorManagementMissingPolicy();
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));

        VNImageFilesReader reader;
        QCOMPARE(reader.GetImageSize(path), QSize(160, 90));
        const QImage expected = ImageFilesTest::ToQImage(reader.Read(plain, false, nullptr));
        MessageBoxAnswerer answerer({}, false);
        const ImageFilesTest::Image read = reader.Read(path, true, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY2(reader.GetReadWarning().isEmpty(), qPrintable(reader.GetReadWarning()));
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), expected), 0);
        QCoreApplication::processEvents();
        QVERIFY(answerer.boxes.isEmpty());
        const QImage thumbnail = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(thumbnail.size(), QSize(256, 144));
        VNApplication::SetColorManagementMissingPolicy(policy);
    }

    void misnamedPngOpens()
    {
        const QString path = m_dir.filePath(QStringLiteral("really-a-png.jpg"));
        const QImage source = ImageFilesTest::Pattern(20, 12, 30);
        ImageFilesTest::WritePicture(source, path, "PNG");
        VNImageFilesReader reader;
        const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), source), 0);
    }

    void namesReadThatVeryFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("frame") << "pages.tif[1]";
        QTest::newRow("pattern") << "frame%d.png";
        QTest::newRow("prefix") << "png:picture.png";
        QTest::newRow("leading colon") << ":picture.png";
        QTest::newRow("non-ASCII") << QStringLiteral("Bild-\u00e4\u00f6\u00fc-\u5199\u771f.png");
    }
    void namesReadThatVeryFile()
    {
        QFETCH(QString, name);
        // Decoys: the files that the name would select if it were parsed.
        const QImage decoy = ImageFilesTest::Pattern(9, 9, 3);
        for (const char* other : {"pages.tif", "frame0.png", "frame1.png", "picture.png"})
            ImageFilesTest::WritePicture(decoy, m_dir.filePath(QLatin1String(other)), other[0] == 'p' && other[1] == 'a'
                                                                                           ? "TIFF"
                                                                                           : "PNG");
        const QImage source = ImageFilesTest::Pattern(21, 13, 30);
        QDir::setCurrent(m_dir.path());
        ImageFilesTest::WritePicture(source, m_dir.filePath(QStringLiteral("encoded.png")), "PNG");
        // QDir::filePath would take a name that starts with a colon for a resource.
        const QString absolute = m_dir.path() + QLatin1Char('/') + name;
        DamagedTest::WriteAll(absolute, DamagedTest::ReadAll(m_dir.filePath(QStringLiteral("encoded.png"))));

        VNImageFilesReader reader;
        for (const QString& path : {absolute, name})
        {
            const ImageFilesTest::Image read = reader.Read(path, false, nullptr);
            QCOMPARE(reader.GetLastError(), 0);
            QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), source), 0);
            QCOMPARE(reader.GetImageSize(path), QSize(21, 13));
            QCOMPARE(reader.ReadThumbnail(path).size(), QSize(256, 158));
        }
    }

    // A pipe named like an image, with no program writing to it, is refused
    // by every reader at once on every path (the size, the preview, the
    // picture and the document), where opening it would wait for a writer;
    // a link to a whole file under such a name opens.
    void pipesNamedAsImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("pipe");
        QTest::newRow("PNG name, general reader") << "pipe.png" << "general" << true;
        QTest::newRow("TIFF name, general reader") << "pipe.tif" << "general" << true;
        QTest::newRow("JPEG name, general reader") << "pipe.jpg" << "general" << true;
        QTest::newRow("native name, native reader") << "pipe.varnx" << "native" << true;
        QTest::newRow("DNG name, camera raw reader") << "pipe.dng" << "raw" << true;
        QTest::newRow("link to a whole PNG, general reader") << "link.png" << "general" << false;
    }
    void pipesNamedAsImages()
    {
        QFETCH(QString, name);
        QFETCH(QString, reader);
        QFETCH(bool, pipe);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        const QImage source = ImageFilesTest::Pattern(21, 13, 30);
        if (pipe)
        {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        else
        {
            const QString target = dir.filePath(QStringLiteral("whole.png"));
            ImageFilesTest::WritePicture(source, target, "PNG");
            QVERIFY(QFile::link(target, path));
        }
        std::unique_ptr<VNImageFileReader> read;
        if (reader == QLatin1String("native"))
            read.reset(new VNInternalIOReader);
        else if (reader == QLatin1String("raw"))
            read.reset(new VNImageFilesRAWReader);
        else
            read.reset(new VNImageFilesReader);
        // The answers of the four paths, each with the status it leaves.
        QFuture<QStringList> answers = QtConcurrent::run([&read, path] {
            QStringList answered;
            const QSize size = read->GetImageSize(path);
            answered << QStringLiteral("size %1x%2").arg(size.width()).arg(size.height());
            const QImage preview = read->ReadThumbnail(path);
            answered << QStringLiteral("preview %1 %2").arg(read->GetLastError()).arg(preview.isNull());
            const ImageFilesTest::Image picture = read->Read(path, false, nullptr);
            answered << QStringLiteral("picture %1 %2").arg(read->GetLastError()).arg(picture.IsEmpty());
            KLDocumentInterface* document = read->ReadDocument(path, false, nullptr);
            answered << QStringLiteral("document %1 %2").arg(read->GetLastError()).arg(document == nullptr);
            if (document)
                KLDocumentFactory::Instance()->Release(document);
            return answered;
        });
        // A reader held in the open of the pipe is let go by a writer that
        // comes and leaves, once the test has failed.
        const auto release = qScopeGuard([&] {
            while (!answers.isFinished())
            {
                const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
                QThread::yieldCurrentThread();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(answers.isFinished(), 20000);
        const QStringList answered = answers.result();
        if (!pipe)
        {
            QCOMPARE(answered, (QStringList{"size 21x13", "preview 0 0", "picture 0 0", "document 0 0"}));
            QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read->Read(path, false, nullptr)), source),
                     0);
            return;
        }
        QCOMPARE(answered.first(), QStringLiteral("size -1x-1"));
        for (const QString& refused : answered.mid(1))
        {
            QVERIFY2(refused.endsWith(QLatin1String(" 1")), qPrintable(refused));
            QVERIFY2(!refused.contains(QLatin1String(" 0 ")), qPrintable(refused));
        }
    }

private:
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_ImageFilesDamaged)
#include "tst_imagefilesdamaged.moc"
