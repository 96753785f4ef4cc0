// The gaussian blur jobs against a blur computed by hand: requested
// rectangles whole, inside, at the edge, partly and wholly outside and null,
// with their margin rows and progress; a cancel at a given step; the QImage job
// equal to the tiled one and refusing other formats; the radius the filter's
// job creation derives from the stored one; and the same pixels with one and
// with eight pool threads; both image kinds over a table of radii.
#include "FilterTestSupport.h"
#include "KLFilterConstants.h"
#include "KLGaussianBlurFilter.h"
#include "KLGaussianBlurJob.h"

#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <limits>
#include <memory>

using namespace FilterTest;

namespace
{
// T is the image kind, the tiled Image or a QImage, so a test runs the same blur on both by
// changing one template argument.
template <class T>
using JobsGaussianJob = KLImageFilterJob<KLGaussianBlurJob<T>, typename KLGaussianBlurJob<T>::Data>;

// Copies whole rows as raw words, four bytes a pixel, without converting colours. The format must
// therefore have 32 bits per pixel: a row of a narrower format would be written past its end.
QImage JobsQImageOf(const Image& image, QImage::Format format = QImage::Format_ARGB32)
{
    QImage picture(image.GetWidth(), image.GetHeight(), format);
    for (int y = 0; y < image.GetHeight(); ++y)
        image.GetRow(quint32(y), 0, picture.scanLine(y), unsigned(image.GetWidth()) * 4);
    return picture;
}

// Reads the stored words instead of asking for colours, so premultiplied and RGB32 pictures
// compare bit for bit, alpha byte included. Row padding is left out, and pixel (x, y) lands at
// index y * width + x, as in a Plane.
QVector<quint32> JobsWords(const QImage& picture)
{
    QVector<quint32> words;
    for (int y = 0; y < picture.height(); ++y)
    {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            words << row[x];
    }
    return words;
}

// Takes the job's progress in the order it comes, and cancels it at a step.
class JobsProgress : public QObject
{
public:
    // The default of -1 matches no step, because the jobs count from 1. The job has to be declared
    // before this object, which keeps a reference to it for the cancel.
    JobsProgress(VNAdjustmentJob& job, int cancelAt = -1)
    {
        connect(&job, &VNAdjustmentJob::RangeChanged, this, [this](int minimum, int maximum) {
            ranges << QPair<int, int>(minimum, maximum);
        });
        // The value is stored before the cancel is requested, so the cancelled step is the last
        // entry of values. cancelAtStep() relies on this order.
        connect(&job, &VNAdjustmentJob::ProgressChanged, this, [this, &job, cancelAt](int value) {
            values << value;
            if (value == cancelAt)
                job.Cancel();
        });
    }
    QList<QPair<int, int>> ranges;
    QVector<int> values;
};

// A failing QVERIFY leaves this helper only, not the test that called it. The caller then goes on
// with the radius the session had before, and QtTest still counts the test as failed.
void JobsSetRadius(KLGaussianBlurFilter& filter, const QString& session, double radius)
{
    QVERIFY(filter.SetSessionData(session, Block({{Filter::SessionRecordRole, QVariant(GaussianRecord(radius))}})));
}
} // namespace

class tst_FilterJobs : public QObject
{
    Q_OBJECT
private slots:
    // rows is the height of the rectangle grown by the reach above and below and cut to the image;
    // columns is the width of the rectangle cut to the image, without the reach. The two differ
    // because the column pass needs row-blurred lines beyond the rectangle as its input.
    void rectangles_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // A 90 x 70 image, sigma 2.5: the reach is 7.
        QTest::newRow("whole") << QRect(0, 0, 90, 70) << 70 << 90;
        // Rows 20 - 7 = 13 to 34 + 7 = 41 make 29, and columns 30 to 54 make 25.
        QTest::newRow("inner") << QRect(30, 20, 25, 15) << 29 << 25;
        QTest::newRow("edge") << QRect(60, 0, 30, 10) << 17 << 30;
        // The bottom edge cuts the margin: rows 53 to 69 make 17. The right edge cuts the
        // rectangle: columns 70 to 89 make 20.
        QTest::newRow("partly outside") << QRect(70, 60, 40, 30) << 17 << 20;
        // Just right of the image: margin rows only, no columns.
        QTest::newRow("outside within reach") << QRect(93, 10, 20, 10) << 24 << 0;
        QTest::newRow("far outside") << QRect(500, 500, 10, 10) << 0 << 0;
        QTest::newRow("null") << QRect() << 70 << 90;
        // The right and bottom ends lie before the left and top ones, so isValid() is false and
        // the job takes the whole image, as it does for a null rectangle. A valid rectangle
        // outside the image gives no work instead.
        QTest::newRow("invalid") << QRect(QPoint(40, 40), QPoint(10, 10)) << 70 << 90;
    }

    void rectangles()
    {
        QFETCH(QRect, rect);
        QFETCH(int, rows);
        QFETCH(int, columns);
        Fixture fixture;
        const double sigma = 2.5;
        Image image = Pattern(90, 70);
        // Computed before the run, because the job writes its result into the same image.
        const Plane expected = GaussianJobByHand(PlaneOf(image), rect, sigma);
        JobsGaussianJob<Image> job(KLGaussianBlurJob<Image>::Data{&image, rect, sigma});
        const QRect whole = rect.isValid() ? rect : QRect(0, 0, 90, 70);
        // The job knows its processing rectangle before it runs. It is grown by the reach on four
        // sides, while the progress counts grown rows but ungrown columns. For "far outside" the
        // intersection is empty.
        QCOMPARE(job.GetProcessingRect(), whole.adjusted(-7, -7, 7, 7) & QRect(0, 0, 90, 70));
        JobsProgress progress(job);
        QVERIFY(job.Run());
        QCOMPARE(Pixels(image), expected.words);
        QCOMPARE(progress.ranges.size(), 1);
        // The range is announced once, even when there is nothing to do: "far outside" expects 0
        // to 0 and then no value. "inner" expects 0 to 29 + 25 = 54.
        QCOMPARE(progress.ranges.first(), qMakePair(0, rows + columns));
        QCOMPARE(progress.values.size(), rows + columns);
        for (int i = 0; i < progress.values.size(); ++i)
            QCOMPARE(progress.values[i], i + 1);
    }

    // Both image kinds against the blur by hand over a table of radii, on
    // sizes that end inside a tile, with requested rectangles across tile
    // borders and up to the edges.
    void radiiAgainstHand_data()
    {
        // With tiles of 128 pixels, a 301 x 259 image leaves 45 columns and 3 rows in its last
        // tiles. The inner rectangle crosses column 128 and rows 128 and 256, and its last row,
        // 259, lies one below the image's last.
        QTest::addColumn<double>("sigma");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("rect");
        for (double sigma : {0.0, 0.5, 1.0, 40.0})
        {
            QTest::addRow("sigma %.1f, whole", sigma) << sigma << QSize(301, 259) << QRect();
            QTest::addRow("sigma %.1f, inner", sigma) << sigma << QSize(301, 259) << QRect(100, 120, 57, 140);
        }
        // The blur reaches much further than the 97 x 61 image in both directions, so the weights
        // are cut at both ends of a line for each pixel.
        QTest::newRow("sigma 700, wider than the image") << 700.0 << QSize(97, 61) << QRect(10, 0, 87, 30);
    }

    void radiiAgainstHand()
    {
        QFETCH(double, sigma);
        QFETCH(QSize, size);
        QFETCH(QRect, rect);
        Fixture fixture;
        Image image = Pattern(size.width(), size.height());
        // The picture and the expected plane are taken from the image while it is still unblurred.
        // Moving either below the first Run() would blur twice.
        QImage picture = JobsQImageOf(image);
        const Plane expected = GaussianJobByHand(PlaneOf(image), rect, sigma);
        JobsGaussianJob<Image> tiled(KLGaussianBlurJob<Image>::Data{&image, rect, sigma});
        JobsGaussianJob<QImage> flat(KLGaussianBlurJob<QImage>::Data{&picture, rect, sigma});
        QVERIFY(tiled.Run());
        QVERIFY(flat.Run());
        QCOMPARE(Pixels(image), expected.words);
        QCOMPARE(JobsWords(picture), expected.words);
    }

    // Checks what the job leaves outside the requested rectangle. The margin rows are blurred in
    // place as input for the column pass and are not put back, so a caller has to expect changes
    // there.
    void marginRowsRowBlurredOnly()
    {
        Fixture fixture;
        Image image = Pattern(60, 60);
        const Plane before = PlaneOf(image);
        const QRect rect(20, 20, 10, 10);
        JobsGaussianJob<Image> job(KLGaussianBlurJob<Image>::Data{&image, rect, 1.0});
        QVERIFY(job.Run());
        const Plane after = PlaneOf(image);
        // Row 18 lies in the margin: blurred along the row over 17 .. 32 only.
        const std::vector<quint32> line(before.words.begin() + 18 * 60, before.words.begin() + 19 * 60);
        // With sigma 1 the reach is 3: pixels 17 to 32 are the rectangle's 20 to 29 grown by 3,
        // and they are computed from 14 to 35, another 3 on each side. The result starts at x =
        // 17, hence the index x - 17 below.
        const std::vector<quint32> rowBlurred = GaussianLineByHand(line, 14, 35, 17, 32, 1.0);
        for (int x = 0; x < 60; ++x)
        {
            const quint32 expected = x >= 17 && x <= 32 ? rowBlurred[size_t(x - 17)] : line[size_t(x)];
            QCOMPARE(after.words[18 * 60 + x], expected);
        }
        // Rows beyond the reach are untouched.
        for (int x = 0; x < 60; ++x)
            QCOMPARE(after.words[10 * 60 + x], before.words[10 * 60 + x]);
    }

    void cancelAtStep_data()
    {
        // A 50 x 40 image takes 40 row steps and then 50 column steps. Step 20 thus falls in the
        // row pass, and step 70 is the 30th column.
        QTest::addColumn<int>("step");
        QTest::newRow("first row") << 1;
        QTest::newRow("inside the row pass") << 20;
        QTest::newRow("inside the column pass") << 70;
    }

    void cancelAtStep()
    {
        QFETCH(int, step);
        Fixture fixture;
        Image image = Pattern(50, 40);
        const Plane before = PlaneOf(image);
        JobsGaussianJob<Image> job(KLGaussianBlurJob<Image>::Data{&image, QRect(0, 0, 50, 40), 2.0});
        JobsProgress progress(job, step);
        QVERIFY(!job.Run());
        // The last value and the count together show that the steps ran 1 to step and that none
        // followed the cancel.
        QCOMPARE(progress.values.last(), step);
        QCOMPARE(progress.values.size(), step);
        const Plane after = PlaneOf(image);
        // Holds for the row pass only, as the column pass changes pixels in many rows at once. At
        // step 20, rows 0 to 19 may have changed and rows 20 to 39 must equal the start.
        if (step <= 40)
        {
            // Rows after the cancelled one are untouched.
            for (int y = step; y < 40; ++y)
                for (int x = 0; x < 50; ++x)
                    QCOMPARE(after.words[y * 50 + x], before.words[y * 50 + x]);
        }
        // Stop is the same as Cancel and answers true.
        QVERIFY(job.Stop());
        QVERIFY(job.Cancel());
    }

    void qimageEqualsTiled_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("argb32 whole") << int(QImage::Format_ARGB32) << QRect();
        QTest::newRow("rgb32 inner") << int(QImage::Format_RGB32) << QRect(10, 12, 30, 20);
        QTest::newRow("premultiplied edge") << int(QImage::Format_ARGB32_Premultiplied) << QRect(40, 0, 40, 40);
    }

    void qimageEqualsTiled()
    {
        QFETCH(int, format);
        QFETCH(QRect, rect);
        Fixture fixture;
        Image image = Pattern(70, 50);
        QImage picture = JobsQImageOf(image, QImage::Format(format));
        const QVector<quint32> start = JobsWords(picture);
        {
            // The tiled image holds the same words as the picture.
            Image from{70u, 50u};
            for (int y = 0; y < 50; ++y)
                from.SetRow(quint32(y), 0, picture.constScanLine(y), 70 * 4);
            image = from;
        }
        // Checks the premise of the test: both images start from the same words, whatever the
        // format makes of their alpha byte.
        QCOMPARE(Pixels(image), start);
        JobsGaussianJob<Image> tiled(KLGaussianBlurJob<Image>::Data{&image, rect, 3.0});
        JobsGaussianJob<QImage> flat(KLGaussianBlurJob<QImage>::Data{&picture, rect, 3.0});
        QCOMPARE(flat.GetProcessingRect(), tiled.GetProcessingRect());
        JobsProgress tiledProgress(tiled);
        JobsProgress flatProgress(flat);
        QVERIFY(tiled.Run());
        QVERIFY(flat.Run());
        QCOMPARE(JobsWords(picture), Pixels(image));
        // Both kinds count lines here, so even the order and number of the steps agree.
        QCOMPARE(flatProgress.values, tiledProgress.values);
        QCOMPARE(picture.format(), QImage::Format(format));
    }

    void otherFormatsRefused_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("rgb888") << int(QImage::Format_RGB888);
        QTest::newRow("indexed8") << int(QImage::Format_Indexed8);
        QTest::newRow("grayscale8") << int(QImage::Format_Grayscale8);
    }

    void otherFormatsRefused()
    {
        QFETCH(int, format);
        QImage picture(31, 17, QImage::Format(format));
        // An indexed picture needs a colour table that covers its indices. The fill below writes
        // the bytes 0 and 1 only, so two entries are enough.
        if (picture.format() == QImage::Format_Indexed8)
        {
            picture.setColorCount(2);
            picture.setColor(0, 0xFF000000u);
            picture.setColor(1, 0xFFFFFFFFu);
        }
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < picture.bytesPerLine(); ++x)
                picture.scanLine(y)[x] = uchar((x * 3 + y) % 2);
        // A deep copy, which does not share its pixels with the picture handed to the job.
        const QImage before = picture.copy();
        // The null rectangle asks for the whole picture, so the refusal comes from the format and
        // not from an empty area.
        JobsGaussianJob<QImage> job(KLGaussianBlurJob<QImage>::Data{&picture, QRect(), 2.0});
        JobsProgress progress(job);
        QVERIFY(!job.Run());
        QCOMPARE(picture, before);
        QVERIFY(progress.values.isEmpty());
    }

    // The radius of the filter's jobs from the stored one and the sizes.
    void radii_data()
    {
        // A QImage gets the stored radius scaled by width / full width, rounded to a whole number
        // and kept within 0.1 and 999: 5.0 * 40 / 80 = 2.5 becomes 3, and 1.0 * 40 / 160 = 0.25
        // rounds to 0 and becomes 0.1. A tiled image gets the stored radius unscaled, within 0 and
        // 10000. Not a number counts as the lower limit.
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("fullSize");
        QTest::addColumn<double>("qimageRadius");
        QTest::addColumn<double>("tiledRadius");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("half width") << 5.0 << 40 << QSize(80, 30) << 3.0 << 5.0;
        QTest::newRow("quarter width") << 1.0 << 40 << QSize(160, 30) << 0.1 << 1.0;
        QTest::newRow("same size") << 2.6 << 40 << QSize(40, 30) << 3.0 << 2.6;
        QTest::newRow("no full size") << 2.4 << 40 << QSize() << 2.0 << 2.4;
        QTest::newRow("above the limit") << 5000.0 << 40 << QSize(40, 30) << 999.0 << 5000.0;
        QTest::newRow("not a number") << nan << 40 << QSize(80, 30) << 0.1 << 0.0;
        QTest::newRow("huge") << 1e300 << 40 << QSize(80, 30) << 999.0 << 10000.0;
        QTest::newRow("negative") << -5.0 << 40 << QSize(80, 30) << 0.1 << 0.0;
    }

    void radii()
    {
        QFETCH(double, stored);
        QFETCH(int, width);
        QFETCH(QSize, fullSize);
        QFETCH(double, qimageRadius);
        QFETCH(double, tiledRadius);
        Fixture fixture;
        KLGaussianBlurFilter filter;
        const QString session = filter.CreateSession();
        JobsSetRadius(filter, session, stored);

        const Image source = Pattern(width, 30);
        QImage picture = JobsQImageOf(source);
        QVERIFY(filter.Apply(session, &picture, QRect(), fullSize));
        // The filter does not tell the radius it used, so the test infers it from the pixels: they
        // must equal a hand blur with the expected one.
        Plane expected = GaussianJobByHand(PlaneOf(source), QRect(), qimageRadius);
        QCOMPARE(JobsWords(picture), expected.words);

        if (tiledRadius > 1000)
        {
            // A reach of 30000 pixels on a 40-pixel image: the job is made
            // with the bounded radius, which its rectangle shows.
            Image image = source;
            // The pointer stays owned here until release() hands it to ReleaseJob(), so a failed
            // comparison in between still deletes the job.
            std::unique_ptr<VNAdjustmentJob> job(filter.CreateJob(session, &image, QRect(10, 10, 5, 5), fullSize));
            QCOMPARE(job->GetProcessingRect(), QRect(0, 0, width, 30));
            QVERIFY(filter.ReleaseJob(job.release()));
            return;
        }
        Image image = source;
        QVERIFY(filter.Apply(session, &image, QRect(), fullSize));
        expected = GaussianJobByHand(PlaneOf(source), QRect(), tiledRadius);
        QCOMPARE(Pixels(image), expected.words);
    }

    void threadsGiveTheSamePixels()
    {
        Fixture fixture;
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // The global pool is shared by the whole process. The guard puts the thread count back
        // even when a failing check returns early, so other tests keep their setting.
        auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
        QVector<quint32> results[2];
        const int counts[2] = {1, 8};
        for (int i = 0; i < 2; ++i)
        {
            pool->setMaxThreadCount(counts[i]);
            // A fresh image for each count, since the job overwrites its input.
            Image image = Pattern(300, 140);
            JobsGaussianJob<Image> job(KLGaussianBlurJob<Image>::Data{&image, QRect(50, 20, 200, 100), 4.0});
            QVERIFY(job.Run());
            results[i] = Pixels(image);
        }
        QCOMPARE(results[0], results[1]);
    }
};

VARNEX_TEST_MAIN(tst_FilterJobs)
#include "tst_filterjobs.moc"
