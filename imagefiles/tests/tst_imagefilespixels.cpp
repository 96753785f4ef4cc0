// Pixels of every format through the general reader, the size limit and the
// previews.
#include "ImageFilesTestSupport.h"
#include "VNImageFilesReader.h"

#include <Magick++.h>

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QTemporaryDir>

#include <list>

using ImageFilesTest::Image;

namespace
{
// A least read size rule that answers one size and keeps what it was asked.
class FixedLeastSize : public QObject
{
    Q_OBJECT
public:
    explicit FixedLeastSize(const QSize& least)
        : m_least(least)
    {
    }
    // The test hands the rule to the reader as a plain QObject*, so this has to stay Q_INVOKABLE
    // with this name and signature to be reachable through the meta-object.
    Q_INVOKABLE QSize LeastReadSize(const QSize& fileSize)
    {
        asked << fileSize;
        return m_least;
    }
    // Sizes in the order they were asked, one entry a call, so a test can check both how often the
    // rule was consulted and with which size.
    QList<QSize> asked;

private:
    QSize m_least;
};
} // namespace

// The tests write a file into m_dir, read it back through a VNImageFilesReader and compare pixels,
// size and status with a reference. Statuses are read right after the call they belong to, because
// the next call on the same reader replaces them.
class tst_ImageFilesPixels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        // A failure here makes QtTest skip the test functions, which would otherwise have no
        // directory to write to.
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void losslessFormats_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("coder");
        // The number of colours is chosen to fit the format: PBM and XBM hold one bit per pixel,
        // so their rows use 2, and a grey row with 2 colours is written as bilevel.
        QTest::addColumn<int>("colours");
        QTest::addColumn<bool>("grey");
        QTest::newRow("png") << "png" << "PNG" << 40 << false;
        QTest::newRow("bmp") << "bmp" << "BMP" << 40 << false;
        QTest::newRow("ppm") << "ppm" << "PPM" << 40 << false;
        QTest::newRow("pgm") << "pgm" << "PGM" << 40 << true;
        QTest::newRow("pbm") << "pbm" << "PBM" << 2 << true;
        QTest::newRow("xbm") << "xbm" << "XBM" << 2 << true;
        QTest::newRow("xpm") << "xpm" << "XPM" << 8 << false;
        QTest::newRow("tiff") << "tif" << "TIFF" << 40 << false;
        QTest::newRow("psd") << "psd" << "PSD" << 40 << false;
    }
    void losslessFormats()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, coder);
        QFETCH(int, colours);
        QFETCH(bool, grey);
        QImage source = ImageFilesTest::Pattern(150, 131, colours);
        // The source is made grey before it is written, so that its three channels are already
        // equal and the picture read back can be compared with it exactly. Otherwise the change to
        // grey on writing would count as a difference.
        if (grey)
            source = source.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
        const QString path = m_dir.filePath(QStringLiteral("lossless.") + suffix);
        Magick::Image image = ImageFilesTest::ToMagick(source);
        image.matte(false);
        if (grey)
            image.type(colours == 2 ? Magick::BilevelType : Magick::GrayscaleType);
        // The coder is passed apart from the path, so the format written does not depend on the
        // suffix.
        ImageFilesTest::Write(image, path, coder.toStdString());

        VNImageFilesReader reader;
        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        // The width of 150 is no multiple of 8: a PBM or XBM row takes 19 bytes, the last with
        // only 6 pixels in use. A reader that treats the padding bits as pixels fails here.
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), source), 0);
        QCOMPARE(reader.GetImageSize(path), QSize(150, 131));
    }

    void jpegEqualsMagickExport()
    {
        const QString path = m_dir.filePath(QStringLiteral("photo.jpg"));
        // JPEG loses detail, so the source cannot serve as the reference. The written file is
        // decoded a second time through ImageMagick and the two decodes must agree exactly.
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(300, 200, 200), path, "JPEG");
        VNImageFilesReader reader;
        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), ImageFilesTest::MagickPixels(path)), 0);
    }

    // The rule is asked once, with the file's size; a least read size at
    // most half the file's in both directions decodes a JPEG at the largest
    // reduced scale that keeps both sides at least that large (libjpeg's
    // scales are multiples of 1/8); any other decodes the whole file.
    void jpegLeastReadSize_data()
    {
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QSize>("read");
        // A default QSize is (-1, -1), which is invalid and sets no least size, so the whole file
        // is decoded.
        QTest::newRow("none") << QSize() << QSize(1200, 900);
        QTest::newRow("half") << QSize(600, 450) << QSize(600, 450);
        QTest::newRow("below half") << QSize(480, 360) << QSize(600, 450);
        // At k/8 the picture is 150k wide and 112.5k high. A width of 300 needs k = 2, but a
        // height of 300 needs k = 3, so the stricter side decides: 450 x 337.5, with the half
        // pixel rounded up to 338.
        QTest::newRow("a third, read at 3/8") << QSize(300, 300) << QSize(450, 338);
        QTest::newRow("an eighth") << QSize(150, 100) << QSize(150, 113);
        QTest::newRow("over half across") << QSize(700, 360) << QSize(1200, 900);
        // Half the height is 450, so 451 is the smallest value that rules out a reduced decode,
        // although the width alone would allow one.
        QTest::newRow("over half down") << QSize(480, 451) << QSize(1200, 900);
    }
    void jpegLeastReadSize()
    {
        QFETCH(QSize, least);
        QFETCH(QSize, read);
        const QString path = m_dir.filePath(QStringLiteral("least.jpg"));
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(1200, 900, 200), path, "JPEG");
        VNImageFilesReader reader;
        FixedLeastSize rule(least);
        reader.setProperty("leastReadSizeRule", QVariant::fromValue<QObject*>(&rule));
        const Image picture = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        // Comparing the whole list checks two things at once: a single call, and the file's full
        // size as its argument rather than a reduced one.
        QCOMPARE(rule.asked, QList<QSize>{QSize(1200, 900)});
        QCOMPARE(picture.GetSize(), read);
        // Only a whole decode is compared here, as this reference is the full-size picture;
        // jpegPixelsAsMagick compares the pixels at reduced scales.
        if (read == QSize(1200, 900))
            QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(picture), ImageFilesTest::MagickPixels(path)),
                     0);
        // The same reader reads the whole again once the rule is taken back,
        // or is gone.
        reader.setProperty("leastReadSizeRule", QVariant::fromValue<QObject*>(nullptr));
        QCOMPARE(reader.Read(path, false, nullptr).GetSize(), QSize(1200, 900));
        {
            // The rule is destroyed at the end of this block while the property is still set to
            // it. The read that follows must notice this and decode the whole file instead of
            // calling a dead object.
            FixedLeastSize gone(QSize(150, 100));
            reader.setProperty("leastReadSizeRule", QVariant::fromValue<QObject*>(&gone));
        }
        QCOMPARE(reader.Read(path, false, nullptr).GetSize(), QSize(1200, 900));
        // Still the one call from the first read: neither of the later reads went back to the
        // withdrawn rule.
        QCOMPARE(rule.asked.size(), 1);
    }

    // A plain JPEG (YCbCr without a colour profile) has ImageMagick's own
    // pixels at every scale, whatever its chroma sampling and coding; one
    // with a profile, or cut short, is still read as ImageMagick reads it.
    void jpegPixelsAsMagick_data()
    {
        QTest::addColumn<QString>("sampling");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<bool>("profile");
        QTest::addColumn<bool>("cut");
        // Gives 3 x 2 x 4 = 24 rows. For the 301 x 203 picture the four least sizes lead to the
        // whole, 4/8, 3/8 and 1/8: for 100 x 60, 2/8 would be only 76 wide, while 3/8 gives 113 x
        // 77.
        for (const char* sampling : {"2x2", "2x1", "1x1"})
            for (const bool progressive : {false, true})
                for (const QSize& least : {QSize(), QSize(150, 100), QSize(100, 60), QSize(30, 20)})
                    QTest::addRow("%s%s at least %dx%d", sampling, progressive ? " progressive" : "", least.width(),
                                  least.height())
                        << sampling << progressive << least << false << false;
        QTest::newRow("with a profile") << "2x2" << false << QSize() << true << false;
        QTest::newRow("with a profile, reduced") << "2x2" << false << QSize(100, 60) << true << false;
        QTest::newRow("cut short") << "2x2" << false << QSize() << false << true;
        QTest::newRow("progressive, cut short") << "2x2" << true << QSize(100, 60) << false << true;
    }
    void jpegPixelsAsMagick()
    {
        QFETCH(QString, sampling);
        QFETCH(bool, progressive);
        QFETCH(QSize, least);
        QFETCH(bool, profile);
        QFETCH(bool, cut);
        const QString path = m_dir.filePath(QStringLiteral("asmagick.jpg"));
        // Both sides are odd, so with 2x2 sampling the chroma planes are 151 x 102 and their last
        // column and row cover only part of a pair. Errors in upsampling at the edges show up
        // there.
        Magick::Image image = ImageFilesTest::ToMagick(ImageFilesTest::Pattern(301, 203, 200));
        image.matte(false);
        image.quality(90);
        // The sampling is stated because ImageMagick's own choice depends on the quality, and the
        // rows would then not test what their names say.
        image.defineValue("jpeg", "sampling-factor", sampling.toStdString());
        // For a JPEG, ImageMagick takes any such interlacing as a request for progressive coding.
        if (progressive)
            image.interlaceType(Magick::PlaneInterlace);
        ImageFilesTest::Write(image, path, "JPEG",
                              profile ? ImageFilesTest::RGBProfile("plain", 2.2) : QByteArray());
        if (cut)
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            file.close();
            // Two thirds of the bytes keep the headers whole and end within the compressed data,
            // so the file still opens, with its last part missing.
            QVERIFY(ImageFilesTest::ReplaceFile(path, bytes.left(bytes.size() * 2 / 3)));
        }
        VNImageFilesReader reader;
        FixedLeastSize rule(least);
        reader.setProperty("leastReadSizeRule", QVariant::fromValue<QObject*>(&rule));
        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        // Exactly the cut files warn; a colour profile alone must not cause a warning.
        QCOMPARE(reader.GetReadWarning().isEmpty(), !cut);
        // The reference is decoded with the same least size, so both pictures have the same
        // reduced dimensions and can be compared pixel by pixel.
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read),
                                               ImageFilesTest::MagickPixels(path, false, least)),
                 0);
    }

    // The preview of a JPEG comes from a reduced decode: it stays within 16
    // per channel of the whole picture scaled down (sharp stripes included).
    void jpegPreviewNearWholeDecode()
    {
        const QString path = m_dir.filePath(QStringLiteral("preview.jpg"));
        QImage source(2000, 1500, QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y)
        {
            // Writing QRgb values straight into the line relies on Format_RGB32, which stores each
            // pixel as 32 bits.
            auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                line[x] = qRgb(x * 255 / 2000, y * 255 / 1500, (x + y) % 256 < 128 ? 40 : 200);
        }
        ImageFilesTest::WritePicture(source, path, "JPEG");
        VNImageFilesReader reader;
        const QImage preview = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(preview.size(), QSize(256, 192));
        Magick::Image whole(path.toStdString());
        Magick::Geometry geometry(256, 192);
        // With aspect set, the geometry is taken as exact, so the result is 256 x 192 whatever
        // rounding a proportional fit would give.
        geometry.aspect(true);
        whole.scale(geometry);
        // A JPEG is opaque: its colours alone are compared.
        QImage expected(256, 192, QImage::Format_RGB888);
        // ImageMagick writes the rows without gaps, while QImage aligns each row to 4 bytes. The
        // two layouts agree only because 256 x 3 = 768 is a multiple of 4; another width could
        // need padding and would shift the rows.
        whole.write(0, 0, 256, 192, "RGB", Magick::CharPixel, expected.bits());
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(ImageFilesTest::MaxDifference(preview, expected) <= 16,
                 qPrintable(QString::number(ImageFilesTest::MaxDifference(preview, expected))));
    }

    void sixteenBitRounding_data()
    {
        QTest::addColumn<QString>("coder");
        QTest::newRow("png") << "PNG48";
        QTest::newRow("tiff") << "TIFF";
    }
    void sixteenBitRounding()
    {
        QFETCH(QString, coder);
        // A 16-bit value becomes v / 257 rounded to nearest: 128 / 257 = 0.498 gives 0 and 129 /
        // 257 = 0.502 gives 1; 32767 and 32768 lie on either side of 127.5 in the same way.
        // Dropping the low byte would turn 129 into 0, and adding 128 before dropping it would
        // turn 128 into 1.
        const quint16 values[] = {128, 129, 32767, 32768, 65407};
        const uchar expected[] = {0, 1, 127, 128, 255};
        std::vector<quint16> samples;
        for (quint16 v : values)
            samples.insert(samples.end(), {v, v, v});
        Magick::Image image(5, 1, "RGB", Magick::ShortPixel, samples.data());
        // Keeps the file at 16 bits per sample; at 8 bits the rounding would happen in the writer
        // and the reader would not be tested.
        image.depth(16);
        const QString path = m_dir.filePath(QStringLiteral("deep.") + coder.toLower());
        ImageFilesTest::Write(image, path, coder.toStdString());

        VNImageFilesReader reader;
        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        for (int x = 0; x < 5; ++x)
        {
            const KLRGBA32i pixel = read.GetColor(x, 0);
            QCOMPARE(int(pixel.r), int(expected[x]));
            QCOMPARE(int(pixel.g), int(expected[x]));
            QCOMPARE(int(pixel.b), int(expected[x]));
            QCOMPARE(int(pixel.a), 255);
        }
    }

    void greyPngHasEqualChannels()
    {
        const QString path = m_dir.filePath(QStringLiteral("grey.png"));
        Magick::Image image = ImageFilesTest::ToMagick(ImageFilesTest::Pattern(64, 64, 60));
        image.matte(false);
        image.type(Magick::GrayscaleType);
        ImageFilesTest::Write(image, path, "PNG");
        VNImageFilesReader reader;
        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        // Equal channels would also hold for a picture that came out all black or all white, so at
        // least one tone in between must be seen as well.
        bool anyGrey = false;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const KLRGBA32i p = read.GetColor(x, y);
                QVERIFY(p.b == p.g && p.g == p.r);
                QCOMPARE(int(p.a), 255);
                anyGrey = anyGrey || (p.r != 0 && p.r != 255);
            }
        QVERIFY(anyGrey);
    }

    void pngOpacity()
    {
        const QString path = m_dir.filePath(QStringLiteral("alpha.png"));
        const QImage source = ImageFilesTest::Pattern(256, 4, 30, true);
        ImageFilesTest::WritePicture(source, path, "PNG");
        VNImageFilesReader reader;
        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        // The two ends are checked on their own, so that a reader with the opacity scale reversed
        // fails with a plain message: column 0 is fully transparent, column 255 fully opaque.
        QCOMPARE(int(read.GetColor(0, 0).a), 0);
        QCOMPARE(int(read.GetColor(255, 0).a), 255);
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), source), 0);
    }

    void firstPageOfMultiPageTiff()
    {
        const QString path = m_dir.filePath(QStringLiteral("pages.tiff"));
        std::list<Magick::Image> pages;
        const QImage first = ImageFilesTest::Pattern(40, 30, 20);
        pages.push_back(ImageFilesTest::ToMagick(first));
        // The second page differs in size as well as in content, so taking the wrong page is
        // caught by GetImageSize too.
        pages.push_back(ImageFilesTest::ToMagick(ImageFilesTest::Pattern(50, 60, 7)));
        for (Magick::Image& page : pages)
            page.matte(false);
        // The last argument joins the pages into one file instead of writing a file for each.
        Magick::writeImages(pages.begin(), pages.end(), "TIFF:" + path.toStdString(), true);
        VNImageFilesReader reader;
        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(read), first), 0);
        QCOMPARE(reader.GetImageSize(path), QSize(40, 30));
    }

    void sizeLimit()
    {
        const QString wide = m_dir.filePath(QStringLiteral("wide.png"));
        const QString tooWide = m_dir.filePath(QStringLiteral("toowide.png"));
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(10000, 1, 9), wide, "PNG");
        QVERIFY(ImageFilesTest::WriteLargePng(tooWide, 10001, 1));
        VNImageFilesReader reader;
        QSignalSpy stages(&reader, &VNImageFileReader::ProgressStageChanged);
        const Image read = reader.Read(wide, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(read.GetSize(), QSize(10000, 1));
        // The signal may arrive through the event loop, so the check waits for it. This also shows
        // that the spy works, without which the empty list further down would prove nothing.
        QTRY_VERIFY(!stages.isEmpty());
        // Drops the stages of the accepted picture, so that only the refused reads can fill the
        // list again.
        stages.clear();

        reader.Read(tooWide, false, nullptr);
        QCOMPARE(reader.GetLastError(), 8);
        QVERIFY(!reader.ReadDocument(tooWide, false, nullptr));
        QCOMPARE(reader.GetLastError(), 8);
        // Delivers signals that are still queued before the list is checked; without this a stage
        // reported by a refused read could go unseen.
        QCoreApplication::processEvents();
        QVERIFY(stages.isEmpty());
        // The limit applies to reading pixels only; the size of a refused picture is still
        // answered.
        QCOMPARE(reader.GetImageSize(tooWide), QSize(10001, 1));
    }

    // ImageMagick's resource limits must not refuse what the editor's own
    // limit allows, and a picture beyond that limit gets the editor's own
    // status.
    void largeImages_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("status");
        QTest::newRow("10000 x 10000") << QSize(10000, 10000) << 0;
        QTest::newRow("10001 x 10000") << QSize(10001, 10000) << 8;
        // Only 60000 pixels, far fewer than the 100 million of the first row, yet refused: the
        // limit applies to each side and not to the area.
        QTest::newRow("60000 x 1") << QSize(60000, 1) << 8;
        QTest::newRow("1 x 60000") << QSize(1, 60000) << 8;
    }
    void largeImages()
    {
        QFETCH(QSize, size);
        QFETCH(int, status);
        const QString path = m_dir.filePath(QStringLiteral("large.png"));
        QVERIFY(ImageFilesTest::WriteLargePng(path, size.width(), size.height()));
        VNImageFilesReader reader;
        // Asked for refused sizes too, before the read, and must match in each row.
        QCOMPARE(reader.GetImageSize(path), size);
        const Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), status);
        if (status != 0)
            return;
        QCOMPARE(read.GetSize(), size);
        // The expected colour follows from the position modulo 256: at (300, 9999) red is 300 -
        // 256 = 44 and green is 9999 - 39 x 256 = 15. The far corners show that the decode reached
        // the last row and column.
        for (const QPoint& at : {QPoint(0, 0), QPoint(9999, 0), QPoint(300, 9999), QPoint(9999, 9999)})
        {
            const KLRGBA32i pixel = read.GetColor(at.x(), at.y());
            QCOMPARE(int(pixel.r), at.x() % 256);
            QCOMPARE(int(pixel.g), at.y() % 256);
            QCOMPARE(int(pixel.b), 0);
            QCOMPARE(int(pixel.a), 255);
        }
    }

    // Two pictures of the largest size decode at once (a preview while the
    // picture itself is read, two documents opened together): each needs
    // its own pixel cache beyond ImageMagick's memory limits.
    void largeImagesSideBySide()
    {
        const QString path = m_dir.filePath(QStringLiteral("large.png"));
        QVERIFY(ImageFilesTest::WriteLargePng(path, 10000, 10000));
        // Each task makes its own reader, because the last error is kept in the reader and a
        // shared one would mix the two statuses.
        const auto preview = [&path] {
            VNImageFilesReader reader;
            const QImage thumbnail = reader.ReadThumbnail(path);
            return qMakePair(reader.GetLastError(), thumbnail.size());
        };
        QFuture<QPair<int, QSize>> first = QtConcurrent::run(preview);
        // Both tasks are started before either result is awaited; waiting for the first one
        // earlier would run them one after the other and never need two caches at once.
        QFuture<QPair<int, QSize>> second = QtConcurrent::run(preview);
        QCOMPARE(first.result(), qMakePair(0, QSize(256, 256)));
        QCOMPARE(second.result(), qMakePair(0, QSize(256, 256)));
    }

    void previews_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("preview");
        // Small pictures are enlarged: the longer side becomes 256, a factor of 2.56, which takes
        // 50 to 128.
        QTest::newRow("100 x 50") << QSize(100, 50) << QSize(256, 128);
        // Scaled in proportion, the height would be 256 / 3000, about 0.09, and round to 0; a side
        // never falls below 1 pixel.
        QTest::newRow("3000 x 1") << QSize(3000, 1) << QSize(256, 1);
        QTest::newRow("1 x 3000") << QSize(1, 3000) << QSize(1, 256);
    }
    void previews()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, preview);
        const QString path = m_dir.filePath(QStringLiteral("preview.png"));
        QImage source(size, QImage::Format_ARGB32);
        // A flat colour survives any scaling unchanged, so the preview's pixel can be compared
        // exactly.
        source.fill(qRgba(10, 200, 30, 255));
        ImageFilesTest::WritePicture(source, path, "PNG");
        VNImageFilesReader reader;
        const QImage thumbnail = reader.ReadThumbnail(path);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(thumbnail.size(), preview);
        QCOMPARE(thumbnail.pixel(0, 0), qRgba(10, 200, 30, 255));
    }

    void basics()
    {
        VNImageFilesReader reader;
        QCOMPARE(reader.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        QCOMPARE(reader.GetName(), QStringLiteral("General reader"));
        QCOMPARE(reader.GetExtensions().size(), 13);
        // CanRead says yes to a file that does not exist, so it is no test of whether a read will
        // succeed; the missing file is reported only by the calls below.
        QVERIFY(reader.CanRead(m_dir.filePath(QStringLiteral("missing.png"))));
        QCOMPARE(reader.GetImageSize(m_dir.filePath(QStringLiteral("missing.png"))), QSize(-1, -1));
        reader.Read(m_dir.filePath(QStringLiteral("missing.png")), false, nullptr);
        QCOMPARE(reader.GetLastError(), 256);

        const QString path = m_dir.filePath(QStringLiteral("settings.png"));
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(8, 8, 3), path, "PNG");
        reader.Read(path, QByteArray("settings"), false, nullptr);
        QCOMPARE(reader.GetSettings(), QByteArray("settings"));
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QVERIFY(document);
        // The settings belong to the read they were passed to: a later read without settings
        // clears them rather than reusing the old ones.
        QVERIFY(reader.GetSettings().isEmpty());
    }

private:
    // Shared by all tests and removed with the test object. Data rows reuse file names, and two
    // tests share large.png, so each writes its file before reading it.
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_ImageFilesPixels)
#include "tst_imagefilespixels.moc"
