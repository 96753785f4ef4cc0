// The jobs of box blur, sharpen, smoothen, diffuse glow, high pass and
// vignette against their computation by hand (FilterJobReference.h) on a
// 300 x 200 image across tile borders, on both image kinds: requested
// rectangles whole, inner, at the border, partly outside, outside, null and in
// the middle of a tile, with their progress; the worked examples of each
// filter; a cancel at a given step and the state it leaves; QImages of other
// formats refused; and the same pixels with one and with eight pool threads.
#include "FilterJobReference.h"
#include "KLBoxBlurJob.h"
#include "KLDiffuseGlowJob.h"
#include "KLHighPassJob.h"
#include "KLSharpenJob.h"
#include "KLVignetteJob.h"

#include <QtCore/QThreadPool>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <memory>

using namespace FilterTest;
namespace Ref = FilterJobReference;

namespace
{
// Each value stands for a filter together with fixed settings. The settings are written twice, in
// LineJobsFor() for the job and in LineJobsReference() for the computation by hand, and have to be
// changed together. A new value also needs its name in LineJobsAddKinds().
enum class LineJobKind
{
    Box,
    Sharpen,
    Smoothen,
    GlowAbove,
    GlowBelow,
    HighPass,
    HighPassOverlay,
    Vignette,
    VignetteLinear
};

// The alpha of 0x80 is there on purpose: the glow takes its strength from a setting of its own and
// not from the colour's alpha, as the "glow full" example shows with an alpha of 0x10.
const QRgb LineJobsGlowColor = 0x80FF8020u;
const QRgb LineJobsVignetteColor = 0xFF203040u;

// Job cannot be deduced from its nested Data type, so the caller names it. In return the caller
// may pass a plain braced list, whose values must follow the order of the Data members.
template <class Job>
std::unique_ptr<VNAdjustmentJob> LineJobsMake(const typename Job::Data& data)
{
    return std::make_unique<KLImageFilterJob<Job, typename Job::Data>>(data);
}

// The job gets the address of the image and works on it in place, so the image has to outlive the
// returned job.
template <class T>
std::unique_ptr<VNAdjustmentJob> LineJobsFor(LineJobKind kind, T& image, const QRect& rect)
{
    switch (kind)
    {
    case LineJobKind::Box:
        return LineJobsMake<KLBoxBlurJob<T>>({&image, rect, 4});
    case LineJobKind::Sharpen:
        return LineJobsMake<KLSharpenJob<T>>({&image, rect, 60});
    case LineJobKind::Smoothen:
        return LineJobsMake<KLSmoothenJob<T>>({&image, rect, 200});
    case LineJobKind::GlowAbove:
        return LineJobsMake<KLDiffuseGlowJob<T>>({&image, rect, 0, 80, 2, 100, QColor::fromRgba(LineJobsGlowColor)});
    case LineJobKind::GlowBelow:
        return LineJobsMake<KLDiffuseGlowJob<T>>({&image, rect, 1, 100, 1, 60, QColor::fromRgba(LineJobsGlowColor)});
    case LineJobKind::HighPass:
        return LineJobsMake<KLHighPassJob<T>>({&image, rect, 1.5, 0, 100});
    case LineJobKind::HighPassOverlay:
        // The job's mode 1 and opacity 70 correspond to composition mode 15 and opacity 0.7 in
        // LineJobsReference().
        return LineJobsMake<KLHighPassJob<T>>({&image, rect, 1.5, 1, 70});
    case LineJobKind::Vignette:
        // The numbers are the width of the fade in pixels, the amount and the curve, where 1 is
        // parabolic and 0 linear.
        return LineJobsMake<KLVignetteJob<T>>({&image, rect, 40, 80, 1, QColor::fromRgba(LineJobsVignetteColor)});
    case LineJobKind::VignetteLinear:
        return LineJobsMake<KLVignetteJob<T>>({&image, rect, 25, 100, 0, QColor::fromRgba(LineJobsVignetteColor)});
    }
    return nullptr;
}

// Tells for which kind the source has to be opaque. LineJobsSource() then sets the alpha, and
// rectangles() may compare the two image kinds with each other although their blends go through
// different code.
bool LineJobsOpaque(LineJobKind kind)
{
    // The normal blend of a translucent detail image rounds differently
    // through QPainter than through the tiled compositing.
    return kind == LineJobKind::HighPass;
}

Image LineJobsImageOf(const Plane& plane)
{
    Image image{unsigned(plane.width), unsigned(plane.height)};
    for (int y = 0; y < plane.height; ++y)
        image.SetRow(quint32(y), 0, plane.words.constData() + y * plane.width, unsigned(plane.width) * 4);
    return image;
}

// Copies four bytes a pixel, so the format must have 32 bits per pixel. It goes row by row through
// scanLine() because the picture decides where each of its rows starts.
QImage LineJobsQImageOf(const Plane& plane, QImage::Format format = QImage::Format_ARGB32)
{
    QImage picture(plane.width, plane.height, format);
    for (int y = 0; y < plane.height; ++y)
        std::memcpy(picture.scanLine(y), plane.words.constData() + y * plane.width, size_t(plane.width) * 4);
    return picture;
}

// Appends the words row by row, which gives the y * width + x order that the comparisons index by.
Plane LineJobsPlaneOf(const QImage& picture)
{
    Plane plane{picture.width(), picture.height(), QVector<quint32>()};
    for (int y = 0; y < picture.height(); ++y)
    {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            plane.words << row[x];
    }
    return plane;
}

// Setting the top byte makes the pixels opaque and leaves their colours as the pattern has them.
Plane LineJobsSource(LineJobKind kind, int width = 300, int height = 200)
{
    Plane plane = PlaneOf(Pattern(width, height));
    if (LineJobsOpaque(kind))
        for (quint32& word : plane.words)
            word |= 0xFF000000u;
    return plane;
}

// Counts the 128-pixel tiles the area touches, tile rows times tile columns. For 300 x 200 that is
// (199 / 128 + 1) * (299 / 128 + 1) = 2 * 3 = 6. The area has to be clipped to the image first:
// the division rounds towards zero, so negative coordinates would be counted into the first tile.
int LineJobsTiles(const QRect& area)
{
    return area.isEmpty() ? 0 : (area.bottom() / 128 - area.top() / 128 + 1) * (area.right() / 128 - area.left() / 128 + 1);
}

// The counterpart of LineJobsTiles() for a QImage, which has no tiles and takes one step per row.
int LineJobsRows(const QRect& area)
{
    return area.isEmpty() ? 0 : area.height();
}

// The reference result of a kind on a tiled image (tiled) or a QImage.
Ref::Result LineJobsReference(LineJobKind kind, const Plane& plane, const QRect& rect, bool tiled)
{
    // Glow and vignette step by tile on a tiled image and by row on a QImage, so their range
    // depends on the image kind. The other filters count lines on both and do not need this
    // function.
    const std::function<int(const QRect&)> steps = tiled ? LineJobsTiles : LineJobsRows;
    switch (kind)
    {
    case LineJobKind::Box:
        return Ref::BoxBlur(plane, rect, 4);
    case LineJobKind::Sharpen:
        return Ref::ThreeTap(plane, rect, 60, true);
    case LineJobKind::Smoothen:
        return Ref::ThreeTap(plane, rect, 200, false);
    case LineJobKind::GlowAbove:
        return Ref::DiffuseGlow(plane, rect, 0, 80, 2, 100, LineJobsGlowColor, steps);
    case LineJobKind::GlowBelow:
        return Ref::DiffuseGlow(plane, rect, 1, 100, 1, 60, LineJobsGlowColor, steps);
    case LineJobKind::HighPass:
    case LineJobKind::HighPassOverlay:
    {
        // The high pass works in two stages: a detail image is computed from the source, then
        // blended over the source. The first stage is the same for both image kinds; the blend is
        // not, so each kind gets its own.
        const bool overlay = kind == LineJobKind::HighPassOverlay;
        Ref::Result detail = Ref::HighPassDetail(plane, rect, 1.5);
        const QRect area = Ref::Clipped(plane, rect);
        // With nothing to blend the pixels stay as they are, but the range of the detail stage is
        // still what the job announces.
        if (area.isEmpty())
            return Ref::Result{plane, detail.range};
        // The numbers are those of QPainter::CompositionMode, 0 for source-over and 15 for
        // overlay. BlendOn() takes the same ones.
        const unsigned mode = overlay ? 15 : 0;
        const double opacity = overlay ? 0.7 : 1.0;
        if (tiled)
        {
            Image image = LineJobsImageOf(plane);
            BlendOn(LineJobsImageOf(detail.plane), area, mode, image, area, opacity, false);
            return Ref::Result{PlaneOf(image), detail.range};
        }
        QImage picture = LineJobsQImageOf(plane);
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode(mode));
        painter.setOpacity(opacity);
        painter.drawImage(area, LineJobsQImageOf(detail.plane), area);
        // Finishes the painting before the picture is read back in the next line.
        painter.end();
        return Ref::Result{LineJobsPlaneOf(picture), detail.range};
    }
    case LineJobKind::Vignette:
        return Ref::Vignette(plane, rect, 40, 80, 1, LineJobsVignetteColor, steps);
    case LineJobKind::VignetteLinear:
        return Ref::Vignette(plane, rect, 25, 100, 0, LineJobsVignetteColor, steps);
    }
    return Ref::Result{plane, 0};
}

// Takes the job's progress in the order it comes, and cancels it at a step.
class LineJobsProgress : public QObject
{
public:
    LineJobsProgress(VNAdjustmentJob& job, int cancelAt = -1)
    {
        connect(&job, &VNAdjustmentJob::RangeChanged, this,
                [this](int minimum, int maximum) { ranges << QPair<int, int>(minimum, maximum); });
        // Stores the value first and cancels second, so that a cancelled run ends with the step it
        // was cancelled at.
        connect(&job, &VNAdjustmentJob::ProgressChanged, this, [this, &job, cancelAt](int value) {
            values << value;
            if (value == cancelAt)
                job.Cancel();
        });
    }
    QList<QPair<int, int>> ranges;
    QVector<int> values;
};

// What one run leaves behind, copied out so that it can be checked after the job and its image are
// gone. finished is the answer of Run(), which is false for a cancelled job.
struct LineJobsRun
{
    Plane plane;
    bool finished = false;
    QList<QPair<int, int>> ranges;
    QVector<int> values;
};

// The image is taken by value: the job changes this copy and the caller's source stays fit for the
// reference. As a parameter it also outlives the job below, which holds its address.
template <class T>
LineJobsRun LineJobsRunOn(LineJobKind kind, T image, const QRect& rect, int cancelAt = -1)
{
    std::unique_ptr<VNAdjustmentJob> job = LineJobsFor(kind, image, rect);
    // Connected before Run(), or the range and the first steps would be missed.
    LineJobsProgress progress(*job, cancelAt);
    LineJobsRun run;
    run.finished = job->Run();
    run.ranges = progress.ranges;
    run.values = progress.values;
    // Chosen at compile time, so each conversion is compiled only for the image type it takes.
    if constexpr (std::is_same<T, QImage>::value)
        run.plane = LineJobsPlaneOf(image);
    else
        run.plane = PlaneOf(image);
    return run;
}

// The one list of kinds and their names, shared by the tables of rectangles and refused formats
// and by the thread test. The names become the beginnings of the row names.
void LineJobsAddKinds(const std::function<void(const QString&, LineJobKind)>& add)
{
    add(QStringLiteral("box"), LineJobKind::Box);
    add(QStringLiteral("sharpen"), LineJobKind::Sharpen);
    add(QStringLiteral("smoothen"), LineJobKind::Smoothen);
    add(QStringLiteral("glow above"), LineJobKind::GlowAbove);
    add(QStringLiteral("glow below"), LineJobKind::GlowBelow);
    add(QStringLiteral("high pass"), LineJobKind::HighPass);
    add(QStringLiteral("high pass overlay"), LineJobKind::HighPassOverlay);
    add(QStringLiteral("vignette"), LineJobKind::Vignette);
    add(QStringLiteral("vignette linear"), LineJobKind::VignetteLinear);
}

// Both high pass kinds share a progress pattern that differs from the other filters', a jump to
// the end after the blend.
bool LineJobsIsHighPass(LineJobKind kind)
{
    return kind == LineJobKind::HighPass || kind == LineJobKind::HighPassOverlay;
}
} // namespace

// Lets QtTest keep the enum in a QVariant, which addColumn() and QFETCH need. The macro has to
// stand at global scope, hence after the namespace.
Q_DECLARE_METATYPE(LineJobKind)

class tst_FilterLineJobs : public QObject
{
    Q_OBJECT
private slots:
    // One tile store for the class: setting it up costs more than most rows.
    void initTestCase() { m_fixture = std::make_unique<Fixture>(); }
    // Released after the last test. The images are locals of the test functions and are gone by
    // then.
    void cleanupTestCase() { m_fixture.reset(); }

    // Six kinds run on seven rectangles and the three variants on two, 6 * 7 + 3 * 2 = 48 rows.
    // "inner" crosses column 128 and row 128; "mid-tile", columns 140 to 169 and rows 130 to 149,
    // lies within one tile.
    void rectangles_data()
    {
        QTest::addColumn<LineJobKind>("kind");
        QTest::addColumn<QRect>("rect");
        const QList<QPair<const char*, QRect>> rects{
            {"whole", QRect(0, 0, 300, 200)},         {"inner", QRect(100, 60, 90, 80)},
            {"border", QRect(250, 0, 50, 200)},       {"partly outside", QRect(240, 150, 100, 100)},
            {"outside", QRect(400, 10, 20, 20)},      {"null", QRect()},
            {"mid-tile", QRect(140, 130, 30, 20)},
        };
        LineJobsAddKinds([&rects](const QString& name, LineJobKind kind) {
            // The second settings of a filter on two rectangles only.
            const bool variant = kind == LineJobKind::GlowBelow || kind == LineJobKind::HighPassOverlay ||
                                 kind == LineJobKind::VignetteLinear;
            for (const auto& rect : rects)
                if (!variant || rect.first == QLatin1String("whole") || rect.first == QLatin1String("partly outside"))
                    QTest::newRow(qPrintable(name + QLatin1Char(' ') + QLatin1String(rect.first)))
                        << kind << rect.second;
        });
    }

    // Pixels, margin and progress on both kinds against the reference.
    void rectangles()
    {
        QFETCH(LineJobKind, kind);
        QFETCH(QRect, rect);
        const Plane source = LineJobsSource(kind);
        QVector<quint32> tiledWords;
        // The tiled run comes first, since the QImage run is compared with its words.
        for (const bool tiled : {true, false})
        {
            const LineJobsRun run = tiled ? LineJobsRunOn(kind, LineJobsImageOf(source), rect)
                                          : LineJobsRunOn(kind, LineJobsQImageOf(source), rect);
            // Asked for anew for each image kind, because the number of steps and the high pass
            // blend depend on it.
            const Ref::Result expected = LineJobsReference(kind, source, rect, tiled);
            QVERIFY2(run.finished, tiled ? "tiled" : "QImage");
            // The words are compared with == and not with QCOMPARE, so that a failure can name the
            // image kind it happened on.
            QVERIFY2(run.plane.words == expected.plane.words, tiled ? "tiled" : "QImage");
            if (tiled)
                tiledWords = run.plane.words;
            else if (!LineJobsIsHighPass(kind) || LineJobsOpaque(kind))
                QVERIFY2(run.plane.words == tiledWords, "both kinds give the same pixels");
            // A vignette without a valid rectangle does no step. Whether it announces an empty
            // range or none at all is left open, so the exact progress checks below are skipped
            // for it.
            if (kind == LineJobKind::Vignette && !rect.isValid())
            {
                QVERIFY(run.ranges.isEmpty() || run.ranges.first() == qMakePair(0, 0));
                QVERIFY(run.values.isEmpty());
                continue;
            }
            QCOMPARE(run.ranges.size(), 1);
            QCOMPARE(run.ranges.first(), qMakePair(0, expected.range));
            QVector<int> steps;
            for (int i = 1; i <= expected.range; ++i)
                steps << i;
            // The range is the number of lines plus a share for the blend, which is a hundredth of
            // it but at least 1. A range of 707, for example, gives 707 - 706 / 100 = 700 lines:
            // the values run from 1 to 700 and then jump to 707.
            if (LineJobsIsHighPass(kind))
            {
                // One step per line, then the end of the range after the blend.
                const int lines = expected.range - std::max(1, (expected.range - 1) / 100);
                steps.resize(lines);
                if (steps.isEmpty() || steps.last() != expected.range)
                    steps << expected.range;
            }
            QCOMPARE(run.values, steps);
        }
    }

    // The worked examples of the filters.
    void workedExamples_data()
    {
        // The example text selects a branch in workedExamples(). The two lists have to match, and
        // a text without a branch ends in the QFAIL there.
        QTest::addColumn<QString>("example");
        QTest::newRow("box at the left edge: (2 p0 + p1) / 3") << QStringLiteral("box edge");
        QTest::newRow("box radius 0 unchanged") << QStringLiteral("box zero");
        QTest::newRow("glow: a lone white pixel stays below the level") << QStringLiteral("glow lone");
        QTest::newRow("glow below on opaque pixels unchanged") << QStringLiteral("glow below");
        QTest::newRow("glow above at full strength takes the colour") << QStringLiteral("glow full");
        QTest::newRow("high pass: flat becomes grey 128") << QStringLiteral("high pass flat");
        QTest::newRow("high pass opacity 0 unchanged") << QStringLiteral("high pass clear");
        QTest::newRow("smoothen 255: a line in thirds") << QStringLiteral("smoothen thirds");
        QTest::newRow("sharpen 0 unchanged") << QStringLiteral("sharpen zero");
        QTest::newRow("vignette linear: half at 5 px of 10") << QStringLiteral("vignette linear");
        QTest::newRow("vignette parabolic: three quarters at 5 px") << QStringLiteral("vignette parabolic");
        QTest::newRow("vignette amount 0 unchanged") << QStringLiteral("vignette zero");
        QTest::newRow("vignette unknown curve unchanged") << QStringLiteral("vignette curve");
        QTest::newRow("vignette mid-tile rectangle as the whole image") << QStringLiteral("vignette part");
    }

    void workedExamples()
    {
        QFETCH(QString, example);
        if (example == QLatin1String("box edge"))
        {
            // At x = 0 the box of radius 1 covers -1 to 1, and the missing left neighbour counts
            // as p0 again. For the alpha this gives (2 * 16 + 240) / 3 = 90, with the remainder
            // dropped. The image has one row, so averaging along the column changes nothing.
            Image image{3u, 1u};
            const quint32 p0 = 0x10305070u, p1 = 0xF0A06020u, p2 = 0x01020304u;
            image.SetColor(0, 0, p0);
            image.SetColor(1, 0, p1);
            image.SetColor(2, 0, p2);
            KLImageFilterJob<KLBoxBlurJob<Image>, KLBoxBlurJob<Image>::Data> job({&image, QRect(), 1});
            QVERIFY(job.Run());
            quint32 expected = 0;
            // The four channels are averaged separately, alpha like the colours. A sum over the
            // whole words would carry from one channel into the next.
            for (int shift = 0; shift < 32; shift += 8)
                expected |= quint32((2 * Ref::Channel(p0, shift) + Ref::Channel(p1, shift)) / 3) << shift;
            QCOMPARE(PixelAt(image, 0, 0), expected);
            return;
        }
        // These settings have to leave the image exactly as it was, so one comparison with the
        // source serves them together.
        if (example == QLatin1String("box zero") || example == QLatin1String("sharpen zero") ||
            example == QLatin1String("high pass clear") || example == QLatin1String("vignette zero") ||
            example == QLatin1String("vignette curve") || example == QLatin1String("glow below"))
        {
            // 140 pixels reach past the tile border at 128, so the unchanged pixels are checked in
            // two tiles.
            Plane plane = PlaneOf(Pattern(140, 90));
            if (example == QLatin1String("glow below"))
                for (quint32& word : plane.words)
                    word |= 0xFF000000u;
            Image image = LineJobsImageOf(plane);
            // The vignette jobs below get the whole image as an explicit rectangle. With a null
            // one they would take no step, and unchanged pixels would prove nothing about amount 0
            // or the unknown curve 2.
            std::unique_ptr<VNAdjustmentJob> job;
            if (example == QLatin1String("box zero"))
                job = LineJobsMake<KLBoxBlurJob<Image>>({&image, QRect(), 0});
            else if (example == QLatin1String("sharpen zero"))
                job = LineJobsMake<KLSharpenJob<Image>>({&image, QRect(), 0});
            else if (example == QLatin1String("high pass clear"))
                job = LineJobsMake<KLHighPassJob<Image>>({&image, QRect(), 3.0, 2, 0});
            else if (example == QLatin1String("vignette zero"))
                job = LineJobsMake<KLVignetteJob<Image>>({&image, QRect(0, 0, 140, 90), 10, 0, 0, Qt::black});
            else if (example == QLatin1String("vignette curve"))
                job = LineJobsMake<KLVignetteJob<Image>>({&image, QRect(0, 0, 140, 90), 10, 100, 2, Qt::black});
            else
                job = LineJobsMake<KLDiffuseGlowJob<Image>>({&image, QRect(), 1, 100, 3, 20, Qt::red});
            QVERIFY(job->Run());
            QCOMPARE(Pixels(image), plane.words);
            return;
        }
        if (example == QLatin1String("glow lone"))
        {
            // The white pixel passes the first threshold at level 100, but the blur spreads it so
            // thin that it fails the second. No glow is left for the blend, even at the full
            // strength of 128.
            Image image = Filled(41, 31, 0xFF000000u);
            image.SetColor(20, 15, 0xFFFFFFFFu);
            const QVector<quint32> before = Pixels(image);
            KLImageFilterJob<KLDiffuseGlowJob<Image>, KLDiffuseGlowJob<Image>::Data> job(
                {&image, QRect(), 0, 100, 1, 128, Qt::white});
            QVERIFY(job.Run());
            QCOMPARE(Pixels(image), before);
            // The first blur peaks at 102 along the row and 41 after the column.
            Plane glow = PlaneOf(Filled(41, 31, 0x00FFFFFFu));
            glow.At(20, 15) = 0xFFFFFFFFu;
            const Plane once = Ref::AlphaBlur(glow, QRect(0, 0, 41, 31), 1.0);
            QCOMPARE(Ref::Channel(once.words[15 * 41 + 20], 24), 41);
            // Blurs row 15 by itself to get the value between the two passes: 255 times a centre
            // weight of about 0.4 gives 102, and 102 times 0.4 gives the 41 checked above.
            const std::vector<quint32> row(glow.words.begin() + 15 * 41, glow.words.begin() + 16 * 41);
            QCOMPARE(Ref::Channel(GaussianLineByHand(row, 0, 40, 0, 40, 1.0)[20], 24), 102);
            return;
        }
        if (example == QLatin1String("glow full"))
        {
            // White passes the level everywhere, and blurring an even area does not change it, so
            // the glow is complete at each pixel. At strength 128 the colour replaces the white,
            // and its alpha of 0x10 has no part in the result.
            Image image = Filled(40, 30, 0xFFFFFFFFu);
            KLImageFilterJob<KLDiffuseGlowJob<Image>, KLDiffuseGlowJob<Image>::Data> job(
                {&image, QRect(), 0, 100, 2, 128, QColor(0x20, 0x40, 0x60, 0x10)});
            QVERIFY(job.Run());
            QCOMPARE(Pixels(image), Pixels(Filled(40, 30, 0xFF204060u)));
            return;
        }
        if (example == QLatin1String("high pass flat"))
        {
            for (const bool tiled : {true, false})
            {
                // A flat image equals its own blur. The difference is 0 in each channel, which the
                // detail image stores as the middle value 128, or 0x80. Normal mode at opacity 100
                // then puts that grey in place of the source.
                const Plane flat = PlaneOf(Filled(60, 40, 0xFF3070B0u));
                const LineJobsRun run = tiled ? LineJobsRunOn(LineJobKind::HighPass, LineJobsImageOf(flat), QRect())
                                              : LineJobsRunOn(LineJobKind::HighPass, LineJobsQImageOf(flat), QRect());
                QCOMPARE(run.plane.words, PlaneOf(Filled(60, 40, 0xFF808080u)).words);
            }
            return;
        }
        if (example == QLatin1String("smoothen thirds"))
        {
            // At 255 a pixel becomes the mean of itself and its two neighbours. Columns 3, 4 and 5
            // each see the white line once: (0 + 0 + 255) / 3 = 85, which is 0x55. Down a column
            // the pixels are equal, so that pass changes nothing.
            Image image = Filled(9, 6, 0xFF000000u);
            for (int y = 0; y < 6; ++y)
                image.SetColor(4, y, 0xFFFFFFFFu);
            KLImageFilterJob<KLSmoothenJob<Image>, KLSmoothenJob<Image>::Data> job({&image, QRect(), 255});
            QVERIFY(job.Run());
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 9; ++x)
                    QCOMPARE(PixelAt(image, x, y), x >= 3 && x <= 5 ? 0xFF555555u : 0xFF000000u);
            return;
        }
        // Matches by prefix, so the examples "vignette zero" and "vignette curve" have to be
        // handled by the branch further up, before this one.
        if (example.startsWith(QLatin1String("vignette")))
        {
            // A 200 x 100 image: the ellipse's semi-axes are 100 and 50; the
            // pixel whose distance beyond it lies nearest to 5 pixels.
            const int curve = example == QLatin1String("vignette linear") ? 0 : 1;
            Plane plane = PlaneOf(Filled(200, 100, 0xFFC8C8C8u));
            Image image = LineJobsImageOf(plane);
            const QRect rect = example == QLatin1String("vignette part") ? QRect(130, 20, 60, 70) : QRect(0, 0, 200, 100);
            KLImageFilterJob<KLVignetteJob<Image>, KLVignetteJob<Image>::Data> job(
                {&image, rect, 10, 100, curve, Qt::black});
            QVERIFY(job.Run());
            // The ellipse belongs to the image and not to the requested rectangle. A job on a part
            // must therefore give the same pixels as a job on the whole inside the rectangle, and
            // leave the source alone outside it.
            if (example == QLatin1String("vignette part"))
            {
                Image whole = LineJobsImageOf(plane);
                KLImageFilterJob<KLVignetteJob<Image>, KLVignetteJob<Image>::Data> wholeJob(
                    {&whole, QRect(0, 0, 200, 100), 10, 100, curve, Qt::black});
                QVERIFY(wholeJob.Run());
                for (int y = 0; y < 100; ++y)
                    for (int x = 0; x < 200; ++x)
                        QCOMPARE(PixelAt(image, x, y), rect.contains(x, y) ? PixelAt(whole, x, y) : plane.words[y * 200 + x]);
                return;
            }
            // Pixels lie on whole coordinates, so hardly one is exactly 5 pixels from the ellipse.
            // The loop picks the nearest and on its way checks both ends of the fade.
            QPoint best;
            double bestGap = 1e9;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x)
                {
                    const double d = KLVignetteProcessing::Distance(100, 50, x, y);
                    if (std::abs(d - 5.0) < bestGap)
                    {
                        bestGap = std::abs(d - 5.0);
                        best = QPoint(x, y);
                    }
                    // A distance of 0 or less means inside the ellipse or on it, where the colour
                    // stays. From the fade width of 10 onwards the amount of 100 leaves pure
                    // black.
                    if (d <= 0)
                        QCOMPARE(PixelAt(image, x, y), 0xFFC8C8C8u);
                    if (d >= 10)
                        QCOMPARE(PixelAt(image, x, y), 0xFF000000u);
                }
            // Near 5 pixels both curves change by 200 / 10 = 20 levels per pixel, so a gap of 0.05
            // shifts the result by at most about 1. The tolerance of 2 below leaves the rest for
            // rounding.
            QVERIFY(bestGap < 0.05);
            // The lowest channel is enough, since the grey source and the black vignette keep the
            // colour channels equal.
            const int kept = Ref::Channel(PixelAt(image, best.x(), best.y()), 0);
            // The linear curve keeps 200 * (1 - 0.5) = 100, the parabolic one 200 * (1 - 0.5 *
            // 0.5) = 150.
            const int expected = curve == 0 ? 100 : 150; // half or three quarters of 200
            QVERIFY2(std::abs(kept - expected) <= 2, qPrintable(QString::number(kept)));
            return;
        }
        QFAIL("unknown example");
    }

    void cancelAtStep_data()
    {
        // The steps follow from the 300 x 200 image. Box, sharpen and smoothen take 200 rows and
        // then 300 columns, so 220 is the 20th column. The high pass starts its detail after these
        // 500 lines, so 550 is in it. The glow begins with 6 threshold tiles, and the vignette
        // takes one step per tile.
        QTest::addColumn<LineJobKind>("kind");
        QTest::addColumn<int>("step");
        QTest::newRow("box in the rows") << LineJobKind::Box << 30;
        QTest::newRow("box in the columns") << LineJobKind::Box << 220;
        QTest::newRow("sharpen first row") << LineJobKind::Sharpen << 1;
        QTest::newRow("smoothen in the columns") << LineJobKind::Smoothen << 250;
        QTest::newRow("glow in the first threshold") << LineJobKind::GlowAbove << 2;
        QTest::newRow("glow in the first blur") << LineJobKind::GlowAbove << 100;
        QTest::newRow("glow in the blend") << LineJobKind::GlowAbove << 1015;
        QTest::newRow("high pass in the blur") << LineJobKind::HighPass << 10;
        QTest::newRow("high pass in the detail") << LineJobKind::HighPass << 550;
        QTest::newRow("vignette after a tile") << LineJobKind::Vignette << 2;
    }

    // Run is false, no step follows the cancelled one, and the image holds
    // what the filter's job leaves.
    void cancelAtStep()
    {
        QFETCH(LineJobKind, kind);
        QFETCH(int, step);
        const Plane source = LineJobsSource(kind);
        const QRect whole(0, 0, 300, 200);
        // The rectangle is the whole image, so no margin rows shift the step numbers.
        const LineJobsRun run = LineJobsRunOn(kind, LineJobsImageOf(source), whole, step);
        QVERIFY(!run.finished);
        QCOMPARE(run.values.last(), step);
        QCOMPARE(run.values.size(), step);
        // The result of an uncancelled run, against which the finished part of a cancelled one is
        // compared.
        const Plane full = LineJobsReference(kind, source, whole, true).plane;
        // Becomes the number of the last row that differs from the source, counted from 1, or 0
        // when none does.
        int changedRows = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (run.plane.words[y * 300 + x] != source.words[y * 300 + x])
                {
                    changedRows = std::max(changedRows, y + 1);
                    break;
                }
        switch (kind)
        {
        case LineJobKind::GlowAbove:
        {
            // Before the blend (its first step follows 2 x 6 threshold tiles and
            // 2 x (200 + 300) blur lines) nothing changes; in it, the rows
            // blended so far hold the glow and the others nothing.
            const int blended = std::max(0, step - 1012);
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x)
                    QCOMPARE(run.plane.words[y * 300 + x], y < blended ? full.words[y * 300 + x] : source.words[y * 300 + x]);
            break;
        }
        // The blur and the detail are computed outside the image, which is written by the blend at
        // the end only. Both cancelled steps, 10 and 550, come before it.
        case LineJobKind::HighPass:
            QCOMPARE(run.plane.words, source.words);
            break;
        // Depends on the tiles being taken from left to right along the first tile row, which
        // makes the first two cover columns 0 to 255 and rows 0 to 127.
        case LineJobKind::Vignette:
            // The first two tiles hold the vignette, the others nothing of it.
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x)
                    QCOMPARE(run.plane.words[y * 300 + x], y < 128 && x < 256 ? full.words[y * 300 + x] : source.words[y * 300 + x]);
            break;
        default:
            // The rows pass stops at its step: the rows after it are as they were.
            if (step < 200)
                QVERIFY(changedRows <= step);
            break;
        }
    }

    void otherFormatsRefused_data()
    {
        QTest::addColumn<LineJobKind>("kind");
        QTest::addColumn<int>("format");
        LineJobsAddKinds([](const QString& name, LineJobKind kind) {
            QTest::newRow(qPrintable(name + QLatin1String(" rgb888"))) << kind << int(QImage::Format_RGB888);
            QTest::newRow(qPrintable(name + QLatin1String(" indexed8"))) << kind << int(QImage::Format_Indexed8);
        });
    }

    void otherFormatsRefused()
    {
        QFETCH(LineJobKind, kind);
        QFETCH(int, format);
        QImage picture(37, 21, QImage::Format(format));
        // Gives the indices 0 and 1, which the fill below writes, a colour each.
        if (picture.format() == QImage::Format_Indexed8)
        {
            picture.setColorCount(2);
            picture.setColor(0, 0xFF000000u);
            picture.setColor(1, 0xFFFFFFFFu);
        }
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < picture.bytesPerLine(); ++x)
                picture.scanLine(y)[x] = uchar((x * 3 + y) % 2);
        const QImage before = picture.copy();
        // An explicit rectangle over the whole picture: with a null one the vignette takes no step
        // anyway, and the empty progress would not show a refusal.
        std::unique_ptr<VNAdjustmentJob> job = LineJobsFor(kind, picture, QRect(0, 0, 37, 21));
        LineJobsProgress progress(*job);
        QVERIFY(!job->Run());
        QCOMPARE(picture, before);
        QVERIFY(progress.values.isEmpty());
    }

    void threadsGiveTheSamePixels()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // Restores the shared pool's thread count on each way out of the test.
        auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
        // The check inside the lambda returns from the lambda only, so after a failure the
        // remaining kinds are still run and reported by name.
        LineJobsAddKinds([pool](const QString& name, LineJobKind kind) {
            QVector<quint32> results[2];
            const int counts[2] = {1, 8};
            const Plane source = LineJobsSource(kind);
            for (int i = 0; i < 2; ++i)
            {
                pool->setMaxThreadCount(counts[i]);
                // The rectangle spans columns 20 to 269 and rows 30 to 179, so it touches each of
                // the six tiles and gives several threads work. LineJobsRunOn() builds a new job
                // on a new image for each count.
                results[i] = LineJobsRunOn(kind, LineJobsImageOf(source), QRect(20, 30, 250, 150)).plane.words;
            }
            QVERIFY2(results[0] == results[1], qPrintable(name));
        });
    }

private:
    // Set from initTestCase() to cleanupTestCase(). The tests never name it, but their tiled
    // images need the tile store it keeps up.
    std::unique_ptr<Fixture> m_fixture;
};

VARNEX_TEST_MAIN(tst_FilterLineJobs)
#include "tst_filterlinejobs.moc"
