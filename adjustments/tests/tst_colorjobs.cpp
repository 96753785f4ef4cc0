// The jobs of the colour adjustments (tint, photo filter, colorize, black and
// white, desaturate, threshold, colour enhancer, colour temperature) over a
// tiled image and a QImage, made from a session's stored record: the worked
// pixel values, alpha and the pixels outside the area kept, areas outside the
// image, cancel before the run and during the enhancer's count, the
// enhancer's progress over its two passes, and stored extremes.
#include "AdjustmentsTestSupport.h"
#include "ColorAdjustmentsTestSupport.h"
#include "KLColorModelTransformations.h"
#include "KLColorEnhancerJob.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <climits>
#include <cmath>
#include <limits>

using namespace AdjustmentsTest;

namespace
{
// Across the tile borders of a 300 by 200 image.
const QRect ColorJobsArea(100, 60, 120, 100);

// The pair layout SetSessionData is given here: the integer 1 in role 0 and the record's bytes in
// role 1. The bytes go in unparsed, so cut or foreign records pass through this helper as well.
QByteArray ColorJobsBlock(const QByteArray& record)
{
    return Block({{0, QVariant(1)}, {1, QVariant(record)}});
}

// The session of a new adjustment holding record in role 1 (none when empty).
QString ColorJobsSession(KLImageAdjustment& adjustment, const QByteArray& record)
{
    const QString session = adjustment.CreateSession();
    // An empty record leaves the session exactly as CreateSession made it. The desaturate rows of
    // pixels_data rely on this: they carry QByteArray() and run without any stored record.
    if (!record.isEmpty())
        adjustment.SetSessionData(session, ColorJobsBlock(record));
    return session;
}

// Format_ARGB32 is not premultiplied, so fill stores the word as it stands. A word like 0x801E3C5A
// reads back with red 30, green 60 and blue 90, and a premultiplied format would give the worked
// values another meaning.
QImage ColorJobsPicture(int width, int height, quint32 word)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(word);
    return picture;
}

// Reads the raw 32-bit word, x counting pixels and not bytes. Nothing checks the range, so x and y
// must lie inside the picture.
quint32 ColorJobsAt(const QImage& picture, int x, int y)
{
    return reinterpret_cast<const quint32*>(picture.constScanLine(y))[x];
}

// Runs the job of a session over a 300 by 200 image of one colour, tiled or
// a QImage, and gives the pixel inside the area and the one outside it; a
// job that is not made gives false.
bool ColorJobsRun(KLImageAdjustment& adjustment, const QString& session, bool tiled, quint32 word,
                  quint32& inside, quint32& outside)
{
    // Both branches follow the same path: fill, make the job from the session, run it on a pool
    // thread, sample. A null job and a Run that gives false both end as false, so a caller cannot
    // tell the two apart.
    if (tiled)
    {
        Image image = Filled(300, 200, word);
        // The job is handed the address of image. As image is declared first, it outlives the job.
        std::unique_ptr<VNAdjustmentJob> job(adjustment.CreateImageJob(session, &image, ColorJobsArea, QSize()));
        if (!job)
            return false;
        // result() blocks until the run is over, so capturing job by reference is sound and the
        // pixels are read after the worker has finished with them.
        if (!QtConcurrent::run([&job] { return job->Run(); }).result())
            return false;
        // ColorJobsArea covers x 100..219 and y 60..159, so (219, 159) is its last pixel and (99,
        // 59) lies diagonally just before its first one. An area that grew or shrank by one at
        // these corners shows up here.
        inside = PixelAt(image, 219, 159);
        outside = PixelAt(image, 99, 59);
        // Every pixel of the area alike, across the tile borders.
        for (const QPoint& p : {QPoint(100, 60), QPoint(127, 127), QPoint(128, 128), QPoint(200, 100)})
            if (PixelAt(image, p.x(), p.y()) != inside)
                return false;
        return true;
    }
    QImage picture = ColorJobsPicture(300, 200, word);
    std::unique_ptr<VNAdjustmentJob> job(adjustment.CreateQImageJob(session, &picture, ColorJobsArea, QSize()));
    if (!job)
        return false;
    if (!QtConcurrent::run([&job] { return job->Run(); }).result())
        return false;
    inside = ColorJobsAt(picture, 219, 159);
    // Here the outside sample lies past the bottom right corner, while the tiled branch takes the
    // one before the top left. Rows that run in both kinds therefore watch both corners.
    outside = ColorJobsAt(picture, 220, 160);
    return ColorJobsAt(picture, 100, 60) == inside && ColorJobsAt(picture, 150, 130) == inside;
}

// Applies the transformation directly to one pixel, without session, record or job. Mind the order
// of arguments: strength comes before tint here, whereas ColorAdjustmentsTest::Temperature takes
// the tint second and the strength last.
quint32 ColorJobsTemperature(int temperature, int strength, int tint, quint32 word)
{
    KLRGBA32i pixel(word);
    KLTemperatureCorrection(temperature, strength, tint)(pixel);
    return pixel.argb;
}

// Flattens the recorded emissions to their first argument, in the order they came, so that a whole
// progress sequence can be compared in one go.
QList<int> ColorJobsValues(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toInt();
    return values;
}
} // namespace

// Qt Test runs each test once for every row of the _data slot with the same name. In each test the
// Fixture is declared before the adjustments, images and jobs, so it is destroyed after them.
class tst_ColorJobs : public QObject
{
    Q_OBJECT
private slots:
    void pixels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<quint32>("before");
        QTest::addColumn<quint32>("after");
        using namespace ColorAdjustmentsTest;
        const QList<bool> kinds{true, false};
        // Each row is added twice, once for each kind of image, with the same expected word: the
        // tiled job and the QImage job must agree to the bit.
        for (bool tiled : kinds)
        {
            const char* kind = tiled ? "tiled" : "QImage";
            // (30 + 60 + 90) / 3 = 60 = 0x3C in each channel, and the alpha 0x80 stays.
            QTest::addRow("%s: tint Average (30, 60, 90)", kind)
                << "tint" << Tint(0, 100) << 0x801E3C5Au << 0x803C3C3Cu;
            // With the usual NTSC weights 0.299, 0.587 and 0.114 the sum is 8.97 + 35.22 + 10.26 =
            // 54.45, which is stored as 54 = 0x36.
            QTest::addRow("%s: tint NTSC (30, 60, 90)", kind) << "tint" << Tint(1, 100) << 0x801E3C5Au << 0x80363636u;
            QTest::addRow("%s: tint amount 0", kind) << "tint" << Tint(2, 0) << 0x801E3C5Au << 0x801E3C5Au;
            // The colour is worked out under alpha 0 too. A job that skipped fully transparent
            // pixels would leave 0x001E3C5A and fail this row.
            QTest::addRow("%s: tint transparent", kind) << "tint" << Tint(0, 100) << 0x001E3C5Au << 0x003C3C3Cu;
            // The amount is 100 here, so the unchanged pixel comes from type 3 itself and not from
            // a tint that is switched off as in the row with amount 0.
            QTest::addRow("%s: tint RGB black to white", kind) << "tint" << Tint(3, 100) << 0x801E3C5Au << 0x801E3C5Au;
            QTest::addRow("%s: photo filter density 0", kind)
                << "photo filter" << PhotoFilter(QColor(0, 0, 0), 0) << 0x80C86432u << 0x80C86432u;
            QTest::addRow("%s: photo filter black at 100", kind)
                << "photo filter" << PhotoFilter(QColor(0, 0, 0), 100) << 0x80C86432u << 0x80000000u;
            QTest::addRow("%s: colorize amount 0", kind)
                << "colorize" << Colorize(QColor(255, 0, 0), 0) << 0x80C86432u << 0x80C86432u;
            // The same pixel gives 60 under the tint's average but 0x39 = 57 here. The two
            // averages are different formulas, so sharing one between the adjustments would break
            // one of the rows.
            QTest::addRow("%s: black and white average (30, 60, 90)", kind)
                << "black and white" << BlackAndWhite(0) << 0x801E3C5Au << 0x80393939u;
            // White comes out at 254 and not at 255 with type 4. A change in rounding or in the
            // weights would show here first.
            QTest::addRow("%s: black and white CIE white", kind)
                << "black and white" << BlackAndWhite(4) << 0xFFFFFFFFu << 0xFFFEFEFEu;
            // Three weights of 1 on (200, 200, 200) add up to 600, which has to stop at 255. A sum
            // that wrapped round in a byte would give 88.
            QTest::addRow("%s: black and white custom clipping", kind)
                << "black and white" << BlackAndWhite(5, 1.0f, 1.0f, 1.0f) << 0xFFC8C8C8u << 0xFFFFFFFFu;
            // The luminance of (100, 200, 50) is 29.9 + 117.4 + 5.7 = 153. Together with the next
            // row this fixes the comparison: a luminance equal to the level counts as white, one
            // below it as black.
            QTest::addRow("%s: threshold 153 keeps lum 153 white", kind)
                << "threshold" << Threshold(153) << 0x8064C832u << 0x80FFFFFFu;
            QTest::addRow("%s: threshold 154 makes lum 153 black", kind)
                << "threshold" << Threshold(154) << 0x8064C832u << 0x80000000u;
            // The luminance is just under 255, about 254.89 with the usual weights, and the pixel
            // must turn black. Rounding it to the nearest whole number before the comparison would
            // make it white.
            QTest::addRow("%s: threshold 255 on (255, 255, 254)", kind)
                << "threshold" << Threshold(255) << 0xFFFFFFFEu << 0xFF000000u;
            QTest::addRow("%s: threshold 255 keeps white", kind)
                << "threshold" << Threshold(255) << 0xFFFFFFFFu << 0xFFFFFFFFu;
            // Black has luminance 0, which is not below level 0, so even black turns white and the
            // whole area becomes white at this level.
            QTest::addRow("%s: threshold 0 makes black white", kind)
                << "threshold" << Threshold(0) << 0x40000000u << 0x40FFFFFFu;
            // Desaturating takes the middle of the largest and smallest channel: (200 + 50) / 2 =
            // 125 = 0x7D. A plain average of the three would give 116.
            QTest::addRow("%s: desaturate (200, 100, 50)", kind)
                << "desaturate" << QByteArray() << 0x80C86432u << 0x807D7D7Du;
            // (255 + 0) / 2 = 127.5 is cut to 127 = 0x7F, so the half is dropped and not rounded
            // up.
            QTest::addRow("%s: desaturate (255, 0, 0)", kind)
                << "desaturate" << QByteArray() << 0xFFFF0000u << 0xFF7F7F7Fu;
            // In an area of one colour each channel has a single level and so no range to stretch.
            // All three channels must come out at 127, whatever their level was.
            QTest::addRow("%s: enhancer flat (128, 64, 32)", kind)
                << "enhancer" << Enhancer(100, 100) << 0xFF804020u << 0xFF7F7F7Fu;
            QTest::addRow("%s: enhancer amount 0", kind)
                << "enhancer" << Enhancer(0, 100) << 0xFF804020u << 0xFF804020u;
            // The expected word comes from the transformation itself, so this row checks that
            // record, session and job hand the three settings on correctly. It does not check the
            // colour formula on its own.
            QTest::addRow("%s: temperature 1000", kind) << "temperature" << Temperature(1000, 0, 100) << 0x80808080u
                                                        << ColorJobsTemperature(1000, 100, 0, 0x80808080u);
            QTest::addRow("%s: temperature 40000", kind) << "temperature" << Temperature(40000, 0, 100) << 0x80808080u
                                                         << ColorJobsTemperature(40000, 100, 0, 0x80808080u);
        }
    }

    void pixels()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, record);
        QFETCH(quint32, before);
        QFETCH(quint32, after);
        Fixture fixture;
        const std::unique_ptr<KLImageAdjustment> adjustment = ColorAdjustmentsTest::Make(name);
        const QString session = ColorJobsSession(*adjustment, record);
        // The kind is read from the start of the row's tag, which pixels_data writes. If the
        // prefix "tiled" were renamed there, all rows would quietly take the QImage branch.
        const bool tiled = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("tiled"));
        quint32 inside = 0;
        quint32 outside = 0;
        QVERIFY(ColorJobsRun(*adjustment, session, tiled, before, inside, outside));
        QCOMPARE(inside, after);
        // For rows that change the colour this shows that the job kept to its area. For rows with
        // equal before and after it adds nothing to the check above.
        QCOMPARE(outside, before);
    }

    // Each row pairs a stored temperature with the limit it must act like. The two int extremes
    // also catch arithmetic done on the value before it is clamped.
    void temperatureLimits_data()
    {
        QTest::addColumn<int>("temperature");
        QTest::addColumn<int>("limit");
        QTest::newRow("below 1000") << 500 << 1000;
        QTest::newRow("INT_MIN") << INT_MIN << 1000;
        QTest::newRow("above 40000") << 90000 << 40000;
        QTest::newRow("INT_MAX") << INT_MAX << 40000;
    }

    // The black-body colour is taken within 1000..40000 K: warm orange
    // (255, 67, 0) and cool blue (151, 185, 255).
    void temperatureLimits()
    {
        QFETCH(int, temperature);
        QFETCH(int, limit);
        Fixture fixture;
        KLTemperature adjustment;
        quint32 beyond = 0;
        quint32 at = 0;
        quint32 outside = 0;
        QVERIFY(ColorJobsRun(adjustment,
                             ColorJobsSession(adjustment, ColorAdjustmentsTest::Temperature(temperature, 0, 100)), true,
                             0xFF808080u, beyond, outside));
        // The second run starts from the same grey with the limit itself in the record. Equal
        // pixels mean that the value beyond was clamped and not extrapolated.
        QVERIFY(ColorJobsRun(adjustment, ColorJobsSession(adjustment, ColorAdjustmentsTest::Temperature(limit, 0, 100)),
                             true, 0xFF808080u, at, outside));
        QCOMPARE(beyond, at);
        const KLRGBA32i pixel(at);
        // A grey pixel takes on the light's hue with its own lightness.
        if (limit == 1000)
            QVERIFY2(pixel.r > pixel.g && pixel.g > pixel.b, qPrintable(QString::number(at, 16)));
        else
            QVERIFY2(pixel.b > pixel.g && pixel.g > pixel.r, qPrintable(QString::number(at, 16)));
    }

    void temperatureTint_data()
    {
        QTest::addColumn<int>("tint");
        QTest::newRow("tint 100") << 100;
        QTest::newRow("tint -100") << -100;
    }

    // At strength 0 only the tint acts: green up to 255 or down to 0, then the
    // pixel's lightness is given back.
    void temperatureTint()
    {
        QFETCH(int, tint);
        Fixture fixture;
        KLTemperature adjustment;
        quint32 inside = 0;
        quint32 outside = 0;
        QVERIFY(ColorJobsRun(adjustment, ColorJobsSession(adjustment, ColorAdjustmentsTest::Temperature(6500, tint, 0)),
                             false, 0xFF646464u, inside, outside));
        // The grey (100, 100, 100) becomes (100, 255, 100) for tint 100 and (100, 0, 100) for tint
        // -100. Hue and saturation are taken from that, and the grey's own lightness 100 is put
        // back, which gives roughly (0, 200, 0) and (200, 0, 200).
        const QColor shifted = QColor(100, tint > 0 ? 255 : 0, 100);
        QColor expected = shifted.toHsl();
        expected.setHsl(expected.hslHue(), expected.hslSaturation(), 100);
        const QColor result = QColor::fromRgba(inside);
        // QColor::rgb() reports an opaque alpha whatever the colour holds, so this comparison
        // covers the colour channels and the alpha needs the check that follows.
        QCOMPARE(result.rgb(), expected.rgb());
        QCOMPARE(qAlpha(inside), 255);
    }

    // A record under the desaturate tag reads as the black and white record
    // with the same fields.
    void desaturateRecordTwin()
    {
        Fixture fixture;
        KLBlackAndWhite adjustment;
        const QByteArray blackAndWhite = ColorAdjustmentsTest::BlackAndWhite(3);
        // Guards the replacement below, which cuts exactly this many bytes from the front. With
        // another header the cut would eat into the fields, and the test would compare something
        // else.
        QVERIFY(blackAndWhite.startsWith("VNBlackAndWhite 1.00000"));
        QByteArray desaturate = blackAndWhite;
        desaturate.replace(0, int(qstrlen("VNBlackAndWhite 1.00000")), "VNDesaturate 1.00000");
        quint32 twin = 0;
        quint32 original = 0;
        quint32 outside = 0;
        QVERIFY(ColorJobsRun(adjustment, ColorJobsSession(adjustment, desaturate), true, 0x801E3C5Au, twin, outside));
        QVERIFY(
            ColorJobsRun(adjustment, ColorJobsSession(adjustment, blackAndWhite), true, 0x801E3C5Au, original, outside));
        QCOMPARE(twin, original);
        // Two runs that both did nothing would also be equal, so the pixel must have changed as
        // well.
        QVERIFY(twin != 0x801E3C5Au);
    }

    // Affected 0 stretches the three channels by their common levels, so a
    // blue cast stays; affected 100 stretches each by its own and removes it.
    void enhancerAffected()
    {
        Fixture fixture;
        KLColorEnhancer adjustment;
        QCOMPARE(adjustment.GetFlags(), 5);
        for (int affected : {0, 100})
        {
            // The upper half is (50, 50, 100) and the lower half (150, 150, 200), so blue lies 50
            // above red in both. Common levels 50..200 stretch by 255 / 150 = 1.7, which turns the
            // 50 into about 85. With levels of its own, red 50..150 and blue 100..200 both spread
            // to 0..255 and the difference vanishes.
            Image image = Filled(300, 200, 0xFF323264u);
            const QVector<quint32> lower(300, 0xFF9696C8u);
            for (int y = 100; y < 200; ++y)
                image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(lower.constData()), 300 * 4);
            std::unique_ptr<VNAdjustmentJob> job(adjustment.CreateImageJob(
                ColorJobsSession(adjustment, ColorAdjustmentsTest::Enhancer(100, affected)), &image,
                QRect(0, 0, 300, 200), QSize()));
            QVERIFY(job->Run());
            // One row from each half: the dark and the light colour must both keep or both lose
            // the cast.
            for (int y : {10, 150})
            {
                const KLRGBA32i pixel(PixelAt(image, 5, y));
                // Taken as signed ints, because a difference of the unsigned channels could not be
                // trusted to go below zero, and qAbs needs the sign.
                const int cast = int(pixel.b) - int(pixel.r);
                if (affected == 0)
                    QVERIFY2(cast >= 80, qPrintable(QString::number(pixel.argb, 16)));
                else
                    QVERIFY2(qAbs(cast) <= 2, qPrintable(QString::number(pixel.argb, 16)));
            }
        }
    }

    void outsideTheImage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tiled");
        for (const QString& name : ColorAdjustmentsTest::Names())
        {
            QTest::addRow("%s, tiled", qPrintable(name)) << name << true;
            QTest::addRow("%s, QImage", qPrintable(name)) << name << false;
        }
    }

    // An area outside the image: no step, true, nothing changed.
    void outsideTheImage()
    {
        QFETCH(QString, name);
        QFETCH(bool, tiled);
        Fixture fixture;
        const std::unique_ptr<KLImageAdjustment> adjustment = ColorAdjustmentsTest::Make(name);
        const QString session = adjustment->CreateSession();
        Image image = Pattern(300, 200);
        const QVector<quint32> before = Pixels(image);
        QImage picture = ColorJobsPicture(300, 200, 0xFF123456u);
        // Starts at (400, 300), past the 300 by 200 image on both axes, so its overlap with the
        // image is empty. A job must still be made for it, and Run must count the empty work as
        // success.
        const QRect outside(400, 300, 50, 50);
        std::unique_ptr<VNAdjustmentJob> job(tiled ? adjustment->CreateImageJob(session, &image, outside, QSize())
                                                   : adjustment->CreateQImageJob(session, &picture, outside, QSize()));
        QVERIFY(job);
        QSignalSpy progress(job.get(), &VNAdjustmentJob::ProgressChanged);
        QVERIFY(job->Run());
        QCOMPARE(progress.count(), 0);
        // Both images are compared in each row, although the job was given just one of them. The
        // other one passes trivially.
        QCOMPARE(Pixels(image), before);
        QCOMPARE(ColorJobsAt(picture, 0, 0), 0xFF123456u);
    }

    // Takes over the same rows: each adjustment name, tiled and as a QImage.
    void cancelBeforeRun_data() { outsideTheImage_data(); }

    void cancelBeforeRun()
    {
        QFETCH(QString, name);
        QFETCH(bool, tiled);
        Fixture fixture;
        const std::unique_ptr<KLImageAdjustment> adjustment = ColorAdjustmentsTest::Make(name);
        const QString session = adjustment->CreateSession();
        Image image = Pattern(300, 200);
        const QVector<quint32> before = Pixels(image);
        QImage picture = ColorJobsPicture(300, 200, 0xFF123456u);
        std::unique_ptr<VNAdjustmentJob> job(tiled
                                                 ? adjustment->CreateImageJob(session, &image, ColorJobsArea, QSize())
                                                 : adjustment->CreateQImageJob(session, &picture, ColorJobsArea, QSize()));
        QVERIFY(job);
        // Cancel must be accepted before the run has begun, and Run must then honour it. A Run
        // that cleared the cancel mark on entry would change the area and return true.
        QVERIFY(job->Cancel());
        QVERIFY(!job->Run());
        QCOMPARE(Pixels(image), before);
        QCOMPARE(ColorJobsAt(picture, 150, 100), 0xFF123456u);
    }

    void enhancerCancelWhileCounting_data()
    {
        QTest::addColumn<bool>("tiled");
        QTest::newRow("tiled") << true;
        QTest::newRow("QImage") << false;
    }

    // A cancel during the count leaves the image as it was.
    void enhancerCancelWhileCounting()
    {
        QFETCH(bool, tiled);
        Fixture fixture;
        KLColorEnhancer adjustment;
        const QString session = adjustment.CreateSession();
        Image image = Pattern(300, 200);
        const QVector<quint32> before = Pixels(image);
        QImage picture = ColorJobsPicture(300, 200, 0xFF804020u);
        std::unique_ptr<VNAdjustmentJob> job(tiled ? adjustment.CreateImageJob(session, &image, ColorJobsArea, QSize())
                                                   : adjustment.CreateQImageJob(session, &picture, ColorJobsArea, QSize()));
        VNAdjustmentJob* raw = job.get();
        // The direct connection makes the lambda run on the worker thread inside the emission, so
        // the cancel takes effect before the next step. A queued call would wait for this thread's
        // event loop, which stands still in result().
        connect(raw, &VNAdjustmentJob::ProgressChanged, raw, [raw](int value) {
            if (value == 1)
                raw->Cancel();
        }, Qt::DirectConnection);
        QSignalSpy progress(raw, &VNAdjustmentJob::ProgressChanged);
        QVERIFY(!QtConcurrent::run([raw] { return raw->Run(); }).result());
        // The run must stop right after the step that cancelled it. A second value would mean that
        // the count went on, and the unchanged pixels below show that the changing pass did not
        // begin.
        QCOMPARE(ColorJobsValues(progress), QList<int>{1});
        QCOMPARE(Pixels(image), before);
        QCOMPARE(ColorJobsAt(picture, 150, 100), 0xFF804020u);
    }

    // Four tiles: the count reports 1..4, the change 5..8.
    void enhancerProgress()
    {
        Fixture fixture;
        KLColorEnhancer adjustment;
        Image image = Pattern(300, 200);
        // The area covers 100..149 on both axes and so crosses the tile border at 128 both ways,
        // which makes two by two tiles.
        std::unique_ptr<VNAdjustmentJob> job(
            adjustment.CreateImageJob(adjustment.CreateSession(), &image, QRect(100, 100, 50, 50), QSize()));
        QSignalSpy range(job.get(), &VNAdjustmentJob::RangeChanged);
        QSignalSpy progress(job.get(), &VNAdjustmentJob::ProgressChanged);
        QVERIFY(job->Run());
        QCOMPARE(range.count(), 1);
        // The second argument of RangeChanged is the upper end: two passes over 4 tiles make 8. It
        // is announced once for both passes, so the progress does not fall back to the start
        // between them.
        QCOMPARE(range.at(0).at(1).toInt(), 8);
        QCOMPARE(ColorJobsValues(progress), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    }

    // The types 0 to 3 are the ones in use, as the loop in storedExtremes_data shows. -1 and 4 are
    // their nearest neighbours on either side.
    void unknownTintType_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("-1") << -1;
        QTest::newRow("4") << 4;
        QTest::newRow("9") << 9;
    }

    // A type no weighting stands for makes no job, and Apply changes nothing.
    void unknownTintType()
    {
        QFETCH(int, type);
        Fixture fixture;
        KLTint tint;
        const QString session = ColorJobsSession(tint, ColorAdjustmentsTest::Tint(type, 100));
        Image image = Pattern(300, 200);
        QImage picture = ColorJobsPicture(10, 10, 0xFF123456u);
        QVERIFY(!tint.CreateImageJob(session, &image, ColorJobsArea, QSize()));
        // The area lies wholly outside this 10 by 10 picture, but outsideTheImage shows that this
        // alone does not prevent a job. The null here is due to the type.
        QVERIFY(!tint.CreateQImageJob(session, &picture, ColorJobsArea, QSize()));
    }

    void storedExtremes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("record");
        using namespace ColorAdjustmentsTest;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (int extreme : {INT_MIN, INT_MAX})
        {
            const char* which = extreme == INT_MIN ? "INT_MIN" : "INT_MAX";
            for (int type = 0; type < 4; ++type)
                QTest::addRow("tint type %d amount %s", type, which) << "tint" << Tint(type, extreme);
            QTest::addRow("photo filter density %s", which) << "photo filter" << PhotoFilter(Qt::red, extreme);
            QTest::addRow("colorize amount %s", which) << "colorize" << Colorize(Qt::red, extreme);
            // Unlike an unknown tint type, an unknown black and white type must still give a job,
            // since storedExtremes requires one for each row.
            QTest::addRow("black and white type %s", which) << "black and white" << BlackAndWhite(extreme);
            QTest::addRow("threshold level %s", which) << "threshold" << Threshold(extreme);
            QTest::addRow("enhancer amount %s", which) << "enhancer" << Enhancer(extreme, 100);
            QTest::addRow("enhancer affected %s", which) << "enhancer" << Enhancer(100, extreme);
            QTest::addRow("temperature %s", which) << "temperature" << Temperature(extreme, 0, 50);
            QTest::addRow("temperature strength %s", which) << "temperature" << Temperature(6500, 0, extreme);
            QTest::addRow("temperature tint %s", which) << "temperature" << Temperature(3000, extreme, 50);
        }
        QTest::newRow("black and white NaN weights") << "black and white" << BlackAndWhite(5, nan, nan, nan);
        QTest::newRow("black and white CIE NaN weights") << "black and white" << BlackAndWhite(-3, nan, 0.5f, nan);
        // This record ends inside its header and the next one carries the header of another
        // adjustment. Neither may keep the session from making its jobs.
        QTest::newRow("cut record") << "tint" << QByteArray("VNTint 1.0");
        QTest::newRow("foreign record") << "threshold" << QByteArray("VNTint 1.00000");
    }

    // Stored extremes run as the transformations take them; the sanitizers
    // watch the arithmetic.
    void storedExtremes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, record);
        Fixture fixture;
        const std::unique_ptr<KLImageAdjustment> adjustment = ColorAdjustmentsTest::Make(name);
        const QString session = ColorJobsSession(*adjustment, record);
        Image image = Pattern(300, 200);
        QImage picture = ColorJobsPicture(300, 200, 0x80C86432u);
        std::unique_ptr<VNAdjustmentJob> tiled(adjustment->CreateImageJob(session, &image, ColorJobsArea, QSize()));
        std::unique_ptr<VNAdjustmentJob> rows(adjustment->CreateQImageJob(session, &picture, ColorJobsArea, QSize()));
        // No colour is compared in this test, as the rows share no expected value. It asks that
        // both jobs are made, run to the end and leave the alpha alone.
        QVERIFY(tiled && rows);
        QVERIFY(tiled->Run());
        QVERIFY(rows->Run());
        // Alpha is never changed.
        QCOMPARE(qAlpha(ColorJobsAt(picture, 150, 100)), 0x80);
        QCOMPARE(PixelAt(image, 150, 100) >> 24, 0xFFu);
    }
};

// The class with Q_OBJECT lives in this source file and not in a header, so its moc output has to
// be included after it. Without that the meta-object would be missing at link time.
VARNEX_TEST_MAIN(tst_ColorJobs)
#include "tst_colorjobs.moc"
