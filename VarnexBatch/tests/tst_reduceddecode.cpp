// A JPEG whose output is at most half its size in both directions is decoded
// at a reduced scale by the file task. Its output has the name and size of
// the output of a full decode and stays within a bound of its pixels: the
// full decode is the same JPEG decoded whole by ImageMagick and kept as a
// lossless PNG, run through the same task.

#include "BatchTransformationFixture.h"
#include "VNImageFilesPlugin.h"

#include <Magick++.h>

#include <QtTest/QtTest>

#include <cmath>
#include <random>

namespace
{
enum class Content
{
    Gradient,
    Photo,
    Noise,
    Edges
};

// A picture of one kind of content, in a plain sRGB JPEG at quality 90.
bool WriteJpeg(const QString& path, Content content, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(17u);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int y = 0; y < size.height(); ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
        {
            switch (content)
            {
            case Content::Gradient:
                line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(),
                               (x + y) * 255 / (size.width() + size.height()));
                break;
            case Content::Photo:
            {
                // A gradient, a soft-edged disc and a little grain.
                const int dx = x - size.width() / 3;
                const int dy = y - size.height() / 2;
                const int inside = qBound(0, (size.height() / 3 - int(std::sqrt(double(dx * dx + dy * dy)))) * 16, 255);
                const int n = grain(random);
                line[x] = qRgb(qBound(0, x * 255 / size.width() + n, 255),
                               qBound(0, (y * 255 / size.height() * (255 - inside) + 220 * inside) / 255 + n, 255),
                               qBound(0, 90 + n, 255));
                break;
            }
            case Content::Noise:
                line[x] = qRgb(byte(random), byte(random), byte(random));
                break;
            case Content::Edges:
                // Sharp stripes and a checker of 7 pixels, in two colours.
                line[x] = ((x / 7 + y / 7) % 2 == 0) != (x % 97 < 40) ? qRgb(250, 240, 20) : qRgb(10, 30, 200);
                break;
            }
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "JPG", 90);
}

// The JPEG decoded whole, kept losslessly.
bool WriteFullDecode(const QString& jpeg, const QString& png)
{
    QDir().mkpath(QFileInfo(png).absolutePath());
    Magick::Image image(jpeg.toStdString());
    image.depth(8);
    image.write(("PNG24:" + png).toStdString());
    return QFileInfo::exists(png);
}

void Configure(KLBatchOutputSettings* settings, const QString& folder, KLBatchOutputSettings::Side side, int pixels)
{
    BatchServerTest::PlainOutput(settings, folder);
    settings->SetFormat(QStringLiteral("PNG"), QByteArray());
    settings->SetRestriction(KLBatchOutputSettings::RestrictionExactly);
    settings->SetSide(side);
    settings->SetUnit(KLBatchOutputSettings::UnitPixels);
    settings->SetSize(pixels);
}
} // namespace

Q_DECLARE_METATYPE(Content)

class TestReducedDecode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void withinBoundOfFullDecode_data();
    void withinBoundOfFullDecode();

private:
    VNImageFilesPlugin* m_imageFiles = nullptr;
    BatchServerTest::Registries* m_registries = nullptr;
};

void TestReducedDecode::initTestCase()
{
    m_imageFiles = new VNImageFilesPlugin;
    m_registries = new BatchServerTest::Registries(m_imageFiles);
}

void TestReducedDecode::cleanupTestCase()
{
    delete m_registries;
    delete m_imageFiles;
}

void TestReducedDecode::withinBoundOfFullDecode_data()
{
    QTest::addColumn<Content>("content");
    QTest::addColumn<QSize>("input");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QSize>("output");
    QTest::addColumn<bool>("reduced");
    QTest::addColumn<int>("largestBound");
    QTest::addColumn<double>("meanBound");

    const int horizontal = KLBatchOutputSettings::SideHorizontal;
    const int vertical = KLBatchOutputSettings::SideVertical;
    // 4000 x 3000 and 3000 x 4000 to 1600 wide, at 3 / 10 of the size:
    // the landscape decodes at 1/2, the portrait (over half) whole.
    const QSize landscape(1200, 900);
    const QSize portrait(900, 1200);
    // The bound of a reduced decode against a full one, per channel: the
    // largest difference and the mean difference. Smooth content moves by a
    // step or two. Grain of single pixels and hard edges a few pixels apart
    // are averaged over other windows by the two paths (a decode at 1/2 and
    // a bilinear step against a box blur and the nearest pixel), so there
    // the pixels of both stray from the picture's average as far as from
    // each other.
    struct Kind
    {
        QByteArray name;
        Content content;
        int largest;
        double mean;
    };
    const QVector<Kind> kinds{{"gradient", Content::Gradient, 4, 0.5},
                              {"photo", Content::Photo, 16, 1.5},
                              {"noise", Content::Noise, 100, 10.0},
                              {"edges", Content::Edges, 128, 20.0}};
    for (const Kind& kind : kinds)
    {
        QTest::newRow(kind.name + " landscape to 480 wide")
            << kind.content << landscape << horizontal << 480 << QSize(480, 360) << true << kind.largest << kind.mean;
        QTest::newRow(kind.name + " portrait to 480 wide")
            << kind.content << portrait << horizontal << 480 << QSize(480, 640) << false << 0 << 0.0;
        // A reduction the decoder cannot meet exactly: it decodes at 3/8.
        QTest::newRow(kind.name + " portrait to 300 high")
            << kind.content << portrait << vertical << 300 << QSize(225, 300) << true << kind.largest << kind.mean;
    }
}

void TestReducedDecode::withinBoundOfFullDecode()
{
    QFETCH(Content, content);
    QFETCH(QSize, input);
    QFETCH(int, side);
    QFETCH(int, pixels);
    QFETCH(QSize, output);
    QFETCH(bool, reduced);
    QFETCH(int, largestBound);
    QFETCH(double, meanBound);

    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("jpeg/photo.jpg"));
    const QString png = dir.filePath(QStringLiteral("png/photo.png"));
    QVERIFY(WriteJpeg(jpeg, content, input));
    QVERIFY(WriteFullDecode(jpeg, png));

    const auto run = [&](const QString& path, const QString& folder) {
        KLBatchDocument document(nullptr);
        Configure(document.GetOutputSettings(), folder, KLBatchOutputSettings::Side(side), pixels);
        QDir().mkpath(folder);
        return BatchServerTest::ProcessFileRun(&document, path, folder);
    };
    const SaveResult fromJpeg = run(jpeg, dir.filePath(QStringLiteral("out-jpeg")));
    const SaveResult fromFull = run(png, dir.filePath(QStringLiteral("out-full")));
    QCOMPARE(fromJpeg.errorCode, 0);
    QCOMPARE(fromFull.errorCode, 0);
    QCOMPARE(QFileInfo(fromJpeg.output).fileName(), QStringLiteral("photo.PNG"));
    QCOMPARE(QFileInfo(fromFull.output).fileName(), QStringLiteral("photo.PNG"));

    const QImage a = QImage(fromJpeg.output).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(fromFull.output).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(a.size(), output);
    QCOMPARE(b.size(), output);
    int largest = 0;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d[4] = {qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)),
                              qAbs(qAlpha(p) - qAlpha(q))};
            for (int c : d)
            {
                largest = qMax(largest, c);
                sum += c;
            }
        }
    }
    const double mean = double(sum) / (4.0 * a.width() * a.height());
    qInfo("largest difference %d, mean %.3f", largest, mean);
    // Over half the size the file is decoded whole: the same pixels.
    QVERIFY2(reduced || largest == 0, qPrintable(QString::number(largest)));
    QVERIFY2(largest <= largestBound, qPrintable(QString::number(largest)));
    QVERIFY2(mean <= meanBound, qPrintable(QString::number(mean)));
}

VARNEX_TEST_MAIN(TestReducedDecode)
#include "tst_reduceddecode.moc"
