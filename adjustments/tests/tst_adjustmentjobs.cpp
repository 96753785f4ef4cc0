// The jobs of the brightness and contrast adjustment: tiles and rows visited
// with their progress, only the area changed, shared tiles copied before they
// change, cancel before the run, areas outside the image, the QImage formats
// the work takes, and the adjustment's job set, Apply and the record read
// from the session.
#include "AdjustmentsTestSupport.h"
#include "KLAdjustmentJob.h"
#include "KLAdjustmentToneTable.h"
#include "KLBrightnessContrast.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace AdjustmentsTest;

namespace
{
using JobsTiledJob = KLAdjustmentJobOf<Image, KLBrightnessContrastTransformation>;
using JobsTiledData = KLAdjustmentJobImplementation<Image, KLBrightnessContrastTransformation>::Data;
using JobsRowsJob = KLAdjustmentJobOf<QImage, KLBrightnessContrastTransformation>;
using JobsRowsData = KLAdjustmentJobImplementation<QImage, KLBrightnessContrastTransformation>::Data;

// Takes the first argument of each recorded emission, in the order they arrived, so a progress
// sequence can be compared as a whole.
QList<int> JobsValues(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toInt();
    return values;
}

// Paints in ARGB32 and converts at the end, because setPixel expects a palette index for indexed
// formats. The pixels are opaque, so premultiplying leaves their colours alone.
QImage JobsPicture(int width, int height, QImage::Format format)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba(x * 11 % 256, y * 23 % 256, (x + y) * 5 % 256, 255));
    return picture.convertToFormat(format);
}
} // namespace

// Runs the two kinds of job directly, one over a tiled Image and one over a QImage, then reaches
// them through the adjustment's sessions. Expected pixels come from ByHand, except where the tone
// table is held against the transformation it was built from.
class tst_AdjustmentJobs : public QObject
{
    Q_OBJECT
private slots:
    // The count is the number of tiles the rectangle meets, not of pixels. The image has three
    // columns and two rows of tiles: the band crosses one column border, and the rectangle
    // reaching out is clipped to the upper row of tiles.
    void tiles_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("count");
        QTest::newRow("whole") << QRect(0, 0, 300, 200) << 6;
        QTest::newRow("band") << QRect(QPoint(100, 50), QPoint(199, 59)) << 2;
        QTest::newRow("reaching out") << QRect(-50, -50, 1000, 100) << 3;
        QTest::newRow("outside") << QRect(400, 0, 10, 10) << 0;
        QTest::newRow("empty") << QRect() << 0;
    }

    // Checks the progress and then every pixel. The job holds a pointer to the image, so the image
    // has to outlive it.
    void tiles()
    {
        QFETCH(QRect, rect);
        QFETCH(int, count);
        Fixture fixture;
        Image image = Pattern(300, 200);
        // This copy may share its tiles with the image. Reading the old pixels from it after the
        // run therefore also shows that the job did not write into shared tiles.
        const Image before = image;
        JobsTiledJob job(JobsTiledData{&image, rect, KLBrightnessContrastTransformation(40, 60)});
        // QSignalSpy connects directly, so emissions are recorded on the pool thread. That is fine
        // here because result() waits for the run to end before the spies are read.
        QSignalSpy range(&job, &VNAdjustmentJob::RangeChanged);
        QSignalSpy progress(&job, &VNAdjustmentJob::ProgressChanged);
        // The job reports the rectangle as it was given, even where it reaches out of the image;
        // the clipping happens in the run.
        QCOMPARE(job.GetProcessingRect(), rect);
        // On a pool thread, as styles and batches run it.
        QVERIFY(QtConcurrent::run([&job] { return job.Run(); }).result());
        // A rectangle that meets no tile still counts as a successful run. What is announced as
        // the range in that case is left open.
        if (count > 0)
        {
            QCOMPARE(range.count(), 1);
            QCOMPARE(range.at(0).at(1).toInt(), count);
        }
        QList<int> steps;
        for (int i = 1; i <= count; ++i)
            steps << i;
        // One step per tile, from 1 up to the count and in order, so a repeated or skipped value
        // fails.
        QCOMPARE(JobsValues(progress), steps);
        const QRect inside = rect & QRect(0, 0, 300, 200);
        const QVector<quint32> old = Pixels(before);
        const QVector<quint32> now = Pixels(image);
        for (int y = 0; y < 200; ++y)
        {
            for (int x = 0; x < 300; ++x)
            {
                const quint32 expected = inside.contains(x, y) ? ByHand(old[y * 300 + x], 40, 60) : old[y * 300 + x];
                if (now[y * 300 + x] != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        }
    }

    void sharedTilesKept()
    {
        Fixture fixture;
        Image image = Filled(300, 200, 0xFF406080u);
        const Image other = image;
        // Ten by ten pixels from the corner, so columns 0 to 9 change. The pixel at (11, 5)
        // checked below lies close by but outside, which shows that the job does not adjust the
        // surroundings along with it.
        JobsTiledJob job(JobsTiledData{&image, QRect(0, 0, 10, 10), KLBrightnessContrastTransformation(50, 0)});
        QVERIFY(job.Run());
        QCOMPARE(PixelAt(other, 5, 5), 0xFF406080u);
        QCOMPARE(PixelAt(image, 5, 5), ByHand(0xFF406080u, 50, 0));
        QCOMPARE(PixelAt(image, 11, 5), 0xFF406080u);
    }

    // A cancel before the run must make Run return false with the image untouched. The range is
    // still announced once, but no progress follows.
    void cancelFirst()
    {
        Fixture fixture;
        Image image = Filled(300, 200, 0xFF406080u);
        JobsTiledJob job(JobsTiledData{&image, QRect(0, 0, 300, 200), KLBrightnessContrastTransformation(50, 0)});
        QSignalSpy range(&job, &VNAdjustmentJob::RangeChanged);
        QSignalSpy progress(&job, &VNAdjustmentJob::ProgressChanged);
        QVERIFY(job.Cancel());
        QVERIFY(!job.Run());
        QCOMPARE(range.count(), 1);
        QCOMPARE(progress.count(), 0);
        QCOMPARE(PixelAt(image, 0, 0), 0xFF406080u);

        // Stop gets a job of its own, since the first one is already cancelled and would refuse to
        // run anyway.
        JobsTiledJob stopped(JobsTiledData{&image, QRect(0, 0, 300, 200), KLBrightnessContrastTransformation(50, 0)});
        QVERIFY(stopped.Stop());
        QVERIFY(!stopped.Run());
    }

    // For a QImage the progress counts rows: rows 2 to 4 make 3 steps, however few columns the
    // rectangle has.
    void rows_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("count");
        QTest::newRow("rows 2 to 4") << QRect(QPoint(5, 2), QPoint(9, 4)) << 3;
        QTest::newRow("whole") << QRect(0, 0, 20, 10) << 10;
        QTest::newRow("outside") << QRect(30, 0, 5, 5) << 0;
    }

    // The rectangle limits the columns too, so pixels to the left and right of it in a visited row
    // must keep their value.
    void rows()
    {
        QFETCH(QRect, rect);
        QFETCH(int, count);
        QImage picture = JobsPicture(20, 10, QImage::Format_ARGB32);
        const QImage before = picture;
        JobsRowsJob job(JobsRowsData{&picture, rect, KLBrightnessContrastTransformation(-30, 90)});
        QSignalSpy progress(&job, &VNAdjustmentJob::ProgressChanged);
        QVERIFY(job.Run());
        QCOMPARE(progress.count(), count);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
            {
                const quint32 old = before.pixel(x, y);
                QCOMPARE(quint32(picture.pixel(x, y)), rect.contains(x, y) ? ByHand(old, -30, 90) : old);
            }
    }

    // The three 32-bit formats with the layout of a QRgb are taken. RGBA8888 has 32 bits as well
    // but another byte order, and is refused like the narrower formats.
    void formats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("taken");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32) << true;
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32) << true;
        QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << true;
        QTest::newRow("RGB888") << int(QImage::Format_RGB888) << false;
        QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8) << false;
        QTest::newRow("RGBA8888") << int(QImage::Format_RGBA8888) << false;
        QTest::newRow("RGB16") << int(QImage::Format_RGB16) << false;
    }

    // A refused format must leave the picture as it was, and a taken one must change it. As before
    // shares its data with the picture, a job writing into the shared buffer would change both and
    // fail the rows that are taken.
    void formats()
    {
        QFETCH(int, format);
        QFETCH(bool, taken);
        QImage picture = JobsPicture(33, 7, QImage::Format(format));
        const QImage before = picture;
        JobsRowsJob job(JobsRowsData{&picture, picture.rect(), KLBrightnessContrastTransformation(60, 0)});
        QCOMPARE(job.Run(), taken);
        QCOMPARE(picture == before, !taken);
    }

    // The table the jobs and previews use gives the transformation's bytes for
    // every level of every channel, whatever the other channels and alpha hold.
    void tableLevelByLevel()
    {
        // The step is 127 / 9 = 14 in whole numbers, so the values run -127, -113 and so on up to
        // 125. That is 19 per setting and 361 pairs.
        for (int brightness = -127; brightness <= 127; brightness += 127 / 9)
        {
            for (int contrast = -127; contrast <= 127; contrast += 127 / 9)
            {
                const KLBrightnessContrastTransformation formula(brightness, contrast);
                const KLAdjustmentToneTable<KLBrightnessContrastTransformation> table(formula);
                for (quint32 level = 0; level < 256; ++level)
                {
                    // The level goes into all three colours at once, then into red, green and blue
                    // alone, with other fixed bytes and another alpha each time. A table that
                    // mixed up channels or touched alpha would differ from the formula in one of
                    // them.
                    const quint32 words[] = {level * 0x010101u | 0xFF000000u, level << 16 | 0x0000FF00u | 0x7F000000u,
                                             level << 8 | 0x00FF0003u, level | 0x12340000u};
                    for (quint32 word : words)
                    {
                        KLRGBA32i byTable(word);
                        KLRGBA32i byFormula(word);
                        table(byTable);
                        formula(byFormula);
                        // Compares the whole word, alpha included, and names the settings and the
                        // pixel so that a failure can be repeated.
                        if (byTable.argb != byFormula.argb)
                            QFAIL(qPrintable(QStringLiteral("(%1, %2) at %3").arg(brightness).arg(contrast).arg(word, 8, 16)));
                    }
                }
            }
        }
    }

    // Goes the whole way a stored record takes: session data in, a job created from the session,
    // then Apply on a QImage with the same session. It ends with a session whose record is empty.
    void throughTheAdjustment()
    {
        Fixture fixture;
        KLBrightnessContrast adjustment;
        const QString id = adjustment.CreateSession();
        QByteArray block;
        {
            // Writes the session data field by field with a fixed stream version instead of using
            // the program's own writer, so a change of the layout that reads and writes
            // consistently would still be noticed.
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_5);
            stream << qint32(1) << qint32(1) << QVariant(Record(20, -10));
        }
        QVERIFY(adjustment.SetSessionData(id, block));
        Image image = Pattern(130, 140);
        const QVector<quint32> old = Pixels(image);
        VNAdjustmentJob* job = adjustment.CreateJob(id, &image, QRect(0, 0, 130, 140), QSize(-1, -1));
        QVERIFY(job);
        QVERIFY(job->Run());
        // Column 129 of row 139 is the last pixel of the 130 by 140 image, so the run must have
        // reached the far corner.
        QCOMPARE(Pixels(image).at(129 + 139 * 130), ByHand(old.at(129 + 139 * 130), 20, -10));
        QVERIFY(adjustment.ReleaseJob(job));
        // The adjustment keeps a set of the jobs it created. Releasing takes a job out of it, so a
        // second release fails, as does one for a job made elsewhere, like the stranger below.
        QVERIFY(!adjustment.ReleaseJob(job));
        JobsTiledJob stranger(JobsTiledData{&image, QRect(), KLBrightnessContrastTransformation(0, 0)});
        QVERIFY(!adjustment.ReleaseJob(&stranger));

        QImage picture = JobsPicture(8, 8, QImage::Format_RGB32);
        const QImage before = picture;
        QVERIFY(adjustment.Apply(id, &picture, picture.rect(), QSize(-1, -1)));
        QCOMPARE(quint32(picture.pixel(3, 3)), ByHand(before.pixel(3, 3), 20, -10));
        // An indexed picture is refused through Apply just as the job refuses the formats it
        // cannot take, so the caller learns of it from the return value.
        QImage eight = JobsPicture(8, 8, QImage::Format_Indexed8);
        QVERIFY(!adjustment.Apply(id, &eight, eight.rect(), QSize(-1, -1)));

        // A session without a record works with (0, 0), which changes nothing.
        const QString other = adjustment.CreateSession();
        QByteArray cleared;
        {
            QDataStream stream(&cleared, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_5);
            stream << qint32(1) << qint32(1) << QVariant(QByteArray());
        }
        QVERIFY(adjustment.SetSessionData(other, cleared));
        Image plain = Pattern(20, 20);
        const QVector<quint32> plainBefore = Pixels(plain);
        QVERIFY(adjustment.Apply(other, &plain, QRect(0, 0, 20, 20), QSize(-1, -1)));
        QCOMPARE(Pixels(plain).at(0), ByHand(plainBefore.at(0), 0, 0));
        adjustment.ReleaseSession(id);
        adjustment.ReleaseSession(other);
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in a .cpp file;
// without it the meta object would be missing at link time.
VARNEX_TEST_MAIN(tst_AdjustmentJobs)
#include "tst_adjustmentjobs.moc"
