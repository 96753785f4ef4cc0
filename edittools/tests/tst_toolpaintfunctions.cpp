// The brush paint functions on factory documents: where a dab lands, the
// stroke rectangle, the eraser's colour, the stamp's shift, the blur under a
// dab against a plain 3 x 3 mean, dodge's single correction, the mask
// snapshots, the selection, and strokes through the painter against the same
// dabs laid one by one.

#include "DocumentFixture.h"
#include "KLDocumentLockers.h"
#include "PaintTestSupport.h"
#include "VNBlurPaintFunction.h"
#include "VNBrushPainter.h"
#include "VNBrushPaintFunction.h"
#include "VNBrushTracePaintProcessor.h"
#include "VNDodgeBurnCorrection.h"
#include "VNDodgeBurnPaintFunction.h"
#include "VNEraserPaintFunction.h"
#include "VNStampPaintFunction.h"
#include "IBrushFactory.h"
#include "VNApplication.h"

#include <QtTest/QtTest>

#include <functional>
#include <memory>

// Named, not anonymous: the test class's members and lambdas hold these types.
namespace ToolPaintFunctionsTest
{
using PaintImage = KLDocumentInterface::Image;

// A pixel of its own at every position.
quint32 PaintPattern(int x, int y)
{
    // Mixes both coordinates so that neighbouring pixels differ irregularly, and a picture shifted
    // or copied from the wrong place does not match by chance. The products wrap at 32 bits, which
    // is well defined for unsigned values. The alpha is set to opaque last, so mixing cannot
    // disturb it.
    quint32 v = quint32(x) * 2654435761u ^ quint32(y) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return (v ^ (v >> 15)) | 0xFF000000u;
}

// One raster layer (index 1) of the pattern over width x height.
KLDocumentInterface* PaintDocument(DocumentFixture& fixture, int width = 300, int height = 160)
{
    // The write lock lasts until the function returns, so the caller gets the document unlocked
    // and can let a paint function lock it.
    KLDocumentInterface* document = fixture.CreateWithLayers(QSize(width, height), {0xFF000000u});
    KLDocumentLayerLockerForWrite locker(document, 1);
    PaintImage* image = document->GetLayerImage(1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetColor(x, y, KLRGBA32i(PaintPattern(x, y)));
    return document;
}

// The 3 x 3 mean as two passes: horizontal then vertical
// three-tap means, neighbours clamped at the image's edges.
quint32 PaintBoxMean(const PaintImage& image, int x, int y)
{
    // Positions outside the image take the nearest edge pixel, so an edge pixel counts more than
    // once in its own mean.
    const auto at = [&image](int px, int py) {
        px = qBound(0, px, image.GetWidth() - 1);
        py = qBound(0, py, image.GetHeight() - 1);
        return image.GetColor(px, py);
    };
    // The 255 added before dividing by 765 rounds to the nearest value: 10, 11, 11 gives 8415 /
    // 765 = 11, while 10, 10, 11 gives 8160 / 765 = 10 after truncation.
    const auto horizontal = [&](int px, int py, int shift) {
        const int p = (at(px - 1, py) >> shift) & 0xFF;
        const int q = (at(px, py) >> shift) & 0xFF;
        const int r = (at(px + 1, py) >> shift) & 0xFF;
        return (255 * p + 255 * q + 255 * r + 255) / 765;
    };
    quint32 out = 0;
    // Each of the four bytes, alpha included, is averaged on its own. Rounding happens in both
    // passes, so the result can differ from a single mean of nine: rows with the sums 2, 2 and 0
    // give 1, 1 and 0 and then 1, although 4 / 9 rounds to 0. The expected value therefore has to
    // keep the two passes.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int p = horizontal(x, qMax(0, y - 1), shift);
        const int q = horizontal(x, y, shift);
        const int r = horizontal(x, qMin(image.GetHeight() - 1, y + 1), shift);
        out |= quint32((255 * p + 255 * q + 255 * r + 255) / 765) << shift;
    }
    return out;
}

// A paint function kind as the tests drive it.
struct PaintKind
{
    // The callables hide the type of the paint function, so one test body can drive all kinds.
    // They act on the same function object and are meant to be called in this order: setUp, clear,
    // one paint per dab with a rising index, then invalidate with the united rectangle.
    std::function<void(KLDocumentInterface*)> setUp;
    std::function<void()> clear;
    std::function<QRect(const IBrush*, QPointF, int)> paint;
    std::function<void(QRect)> invalidate;
    std::function<VNBrushTraceProcessor*()> processor;
};

// Each lambda holds the shared pointer, so the function lives as long as the PaintKind or a copy
// of one of its callables. The trace processor gets only the raw pointer, which means the
// PaintKind must outlive the painter that uses the processor.
template <class F>
PaintKind PaintKindOf(std::shared_ptr<F> f, const std::function<void(F&, KLDocumentInterface*)>& extra)
{
    PaintKind kind;
    // The kind's own settings come after the target document and layer are set. The eraser passes
    // an empty std::function, which would throw if it were called, hence the check.
    kind.setUp = [f, extra](KLDocumentInterface* document) {
        f->SetDocument(document);
        f->SetLayerIndex(1);
        if (extra)
            extra(*f, document);
    };
    kind.clear = [f] { f->Clear(); };
    kind.paint = [f](const IBrush* brush, QPointF at, int index) { return f->PaintDab(brush, at, index); };
    kind.invalidate = [f](QRect rect) { f->ProcessInvalidatedRect(rect); };
    kind.processor = [f] { return new VNBrushTracePaintProcessor<F>(f.get()); };
    return kind;
}

// Makes the painted layer its own source, so the blur, stamp, dodge and burn functions read from
// the layer they are drawn on.
template <class F>
void PaintSourceOf(F& f, KLDocumentInterface* document)
{
    f.SetSourceDocument(document);
    f.SetSourceLayerIndex(1);
}

PaintKind PaintKindNamed(const QString& name)
{
    if (name == QLatin1String("brush"))
        return PaintKindOf<VNBrushPaintFunction>(std::make_shared<VNBrushPaintFunction>(),
                                                 [](VNBrushPaintFunction& f, KLDocumentInterface*) {
                                                     f.SetPaintColor(QColor(200, 40, 10));
                                                 });
    if (name == QLatin1String("eraser"))
        return PaintKindOf<VNEraserPaintFunction>(std::make_shared<VNEraserPaintFunction>(), {});
    if (name == QLatin1String("stamp"))
        return PaintKindOf<VNStampPaintFunction>(std::make_shared<VNStampPaintFunction>(),
                                                 [](VNStampPaintFunction& f, KLDocumentInterface* d) {
                                                     PaintSourceOf(f, d);
                                                     // Only the target anchor is set; the source anchor
                                                     // keeps its initial value.
                                                     f.SetAnchorTarget(QPointF(7, 3));
                                                 });
    if (name == QLatin1String("blur"))
        return PaintKindOf<VNBlurPaintFunction>(std::make_shared<VNBlurPaintFunction>(),
                                                [](VNBlurPaintFunction& f, KLDocumentInterface* d) {
                                                    PaintSourceOf(f, d);
                                                    // Strength 0 leaves the pixels as they are, as the
                                                    // blur test shows, so a kind without a strength
                                                    // could not tell the painter's stroke from no
                                                    // stroke.
                                                    f.SetStrength(255);
                                                });
    if (name == QLatin1String("dodge"))
        return PaintKindOf<VNDodgePaintFunction>(std::make_shared<VNDodgePaintFunction>(), &PaintSourceOf<VNDodgePaintFunction>);
    // Burn is the fallback: a name that matches none of the above ends up here without an error,
    // so new kinds need their own branch before this line.
    return PaintKindOf<VNBurnPaintFunction>(std::make_shared<VNBurnPaintFunction>(), &PaintSourceOf<VNBurnPaintFunction>);
}

// The copy is taken between lock and unlock, and the blur test relies on it to keep the pixels
// from before the dab. A missing image becomes an empty one, which callers can test with IsEmpty
// instead of handling a null pointer.
PaintImage PaintAdditional(KLDocumentInterface* document, bool buffer)
{
    document->LockAdditionalLayerForWrite(1);
    const PaintImage* image = buffer ? document->GetAdditionalLayerBuffer(1) : document->GetAdditionalLayer(1);
    PaintImage copy = image ? *image : PaintImage();
    document->UnlockAdditionalLayer(1);
    return copy;
}
} // namespace ToolPaintFunctionsTest
using namespace ToolPaintFunctionsTest;

class tst_toolpaintfunctions : public QObject
{
    Q_OBJECT

private slots:
    // The expected corners follow from centre minus half the side, with halves going up: 10 - 2.5
    // = 7.5 gives 8, 0 - 2.5 gives -2, and 10.5 - 2 = 8.5 gives 9. A negative side stands for a
    // null image and 0 for an image without width.
    void placement_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("odd at (10, 10)") << 5 << QPointF(10, 10) << QRect(8, 8, 5, 5);
        QTest::newRow("odd at the origin") << 5 << QPointF(0, 0) << QRect(-2, -2, 5, 5);
        QTest::newRow("even, halves upward") << 4 << QPointF(10.5, 20.5) << QRect(9, 19, 4, 4);
        // QRect(0, 0, -1, -1) is not equal to QRect(), whose size is 0 x 0. QCOMPARE looks at the
        // coordinates, so the empty result has to be exactly this one.
        QTest::newRow("null dab") << -1 << QPointF(10, 10) << QRect(0, 0, -1, -1);
        QTest::newRow("no width") << 0 << QPointF(10, 10) << QRect(0, 0, -1, -1);
    }

    // The dab's rectangle, the stroke rectangle and the pixels laid.
    void placement()
    {
        QFETCH(int, side);
        QFETCH(QPointF, centre);
        QFETCH(QRect, expected);
        DocumentFixture fixture;
        KLDocumentInterface* document = PaintDocument(fixture);
        PaintTestBrush brush(5);
        if (side < 0)
            brush.image = QImage();
        else if (side == 0)
            brush.image = QImage(0, 5, QImage::Format_ARGB32);
        else
            brush.SetSquare(side, 0xFFFFFFFFu);
        VNBrushPaintFunction f;
        f.SetDocument(document);
        f.SetLayerIndex(1);
        f.SetPaintColor(QColor(0, 0, 255));
        f.Clear();
        QCOMPARE(f.GetStrokeRect(), QRect(0, 0, -1, -1));
        QCOMPARE(f.PaintDab(&brush, centre, 0), expected);
        QCOMPARE(f.GetStrokeRect(), expected);
        const PaintImage painted = PaintAdditional(document, false);
        // The dab at the origin starts at (-2, -2), and only its part from 0 to 2 can be found in
        // the image. For an empty dab QRect() contains no point, so the loop expects a blank
        // image.
        const QRect inside = expected.isEmpty() ? QRect() : expected & painted.GetRect();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                QCOMPARE(PaintTest::Pixel(painted, x, y), inside.contains(x, y) ? 0xFF0000FFu : 0u);
        if (expected.isEmpty())
            return;
        // A second dab widens the stroke rectangle to the union; Clear empties it.
        const QRect second = f.PaintDab(&brush, centre + QPointF(40, 3), 1);
        QCOMPARE(f.GetStrokeRect(), expected.united(second));
        // The first stroke's layer is removed before Clear starts another one.
        document->RemoveAdditionalLayer(1);
        f.Clear();
        QCOMPARE(f.GetStrokeRect(), QRect(0, 0, -1, -1));
    }

    void eraserColour_data()
    {
        QTest::addColumn<int>("fill");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("dab unchanged") << 0 << 0x80FFFFFFu;
        QTest::newRow("filled with the colour, alpha kept") << 1 << 0x8000FF00u;
    }

    // The colour is set in both rows, but in the first one the dab must stay white: SetColor has
    // no effect until SetFillWithColor turns the filling on. With it on, the dab's colour is
    // replaced and its alpha of 0x80 stays.
    void eraserColour()
    {
        QFETCH(int, fill);
        QFETCH(quint32, expected);
        DocumentFixture fixture;
        KLDocumentInterface* document = PaintDocument(fixture);
        PaintTestBrush brush;
        brush.SetSquare(5, 0x80FFFFFFu);
        VNEraserPaintFunction f;
        f.SetDocument(document);
        f.SetLayerIndex(1);
        f.SetColor(QColor(0, 255, 0));
        f.SetFillWithColor(fill);
        f.Clear();
        QCOMPARE(f.PaintDab(&brush, QPointF(20, 20), 0), QRect(18, 18, 5, 5));
        const quint32 got = PaintTest::Pixel(PaintAdditional(document, false), 20, 20);
        // The alpha must match exactly; the tolerance below is for the colour bytes only.
        QCOMPARE(got >> 24, expected >> 24);
        // QPainter works premultiplied: the colour may move by one step.
        for (int shift : {0, 8, 16})
            QVERIFY(qAbs(int((got >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) <= 1);
    }

    // The snapshot lies at the source layer's offset moved by the anchors'
    // distance; the blank buffer covers the canvas.
    void stampShift()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PaintDocument(fixture);
        VNStampPaintFunction f;
        f.SetDocument(document);
        f.SetLayerIndex(1);
        f.SetSourceDocument(document);
        f.SetSourceLayerIndex(1);
        f.SetAnchorSource(QPointF(50, 50));
        f.SetAnchorTarget(QPointF(80, 40));
        f.Clear();
        // The shift is target minus source: (80 - 50, 40 - 50) = (30, -10). The size stays that of
        // the layer.
        QCOMPARE(document->GetAdditionalLayerRect(1), QRect(30, -10, 300, 160));
        const PaintImage buffer = PaintAdditional(document, true);
        QCOMPARE(buffer.GetRect(), QRect(0, 0, 300, 160));
        QCOMPARE(PaintTest::Pixel(buffer, 299, 159), 0u);
        // The shift lies in the rectangle alone. The snapshot's own pixels are not moved, so (5,
        // 6) still holds the pattern of (5, 6).
        QCOMPARE(PaintTest::Pixel(PaintAdditional(document, false), 5, 6), PaintPattern(5, 6));
        PaintTestBrush brush;
        QCOMPARE(f.PaintDab(&brush, QPointF(10, 10), 0), QRect(8, 8, 5, 5));
        // The dab goes into the buffer as a white shape, not into the snapshot.
        QCOMPARE(PaintTest::Pixel(PaintAdditional(document, true), 10, 10), 0xFFFFFFFFu);
    }

    // In the tile row the dab covers columns 126 to 130, on both sides of column 128. In the edge
    // row it would start at (-1, -2); cut to the image, columns 0 to 3 and rows 0 to 2 remain,
    // hence 4 x 3.
    void blur_data()
    {
        QTest::addColumn<int>("strength");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QRect>("blurred");
        QTest::newRow("strength 0") << 0 << QPointF(20, 20) << QRect();
        QTest::newRow("outside the image") << 255 << QPointF(400, 20) << QRect();
        QTest::newRow("across a tile edge") << 255 << QPointF(128, 30) << QRect(126, 28, 5, 5);
        QTest::newRow("over the left and top edges") << 255 << QPointF(1, 0) << QRect(0, 0, 4, 3);
    }

    // Pixels under the dab take the 3 x 3 mean of the snapshot, the others stay.
    void blur()
    {
        QFETCH(int, strength);
        QFETCH(QPointF, centre);
        QFETCH(QRect, blurred);
        DocumentFixture fixture;
        KLDocumentInterface* document = PaintDocument(fixture);
        VNBlurPaintFunction f;
        f.SetDocument(document);
        f.SetLayerIndex(1);
        f.SetSourceDocument(document);
        f.SetSourceLayerIndex(1);
        f.SetStrength(strength);
        f.Clear();
        // Taken after Clear, which makes the snapshot, and before the dab changes it. The means
        // below are computed from this copy, so pixels already blurred do not feed into their
        // neighbours.
        const PaintImage before = PaintAdditional(document, false);
        PaintTestBrush brush;
        // A tip with a hole: the shape, not its box, is blurred.
        brush.image.setPixel(4, 4, 0);
        f.PaintDab(&brush, centre, 0);
        const PaintImage after = PaintAdditional(document, false);
        // The dab's place is asked for again because the hole is given in the tip's own
        // coordinates: pixel (4, 4) of the tip lies at the dab's corner plus (4, 4). In the edge
        // row that is (3, 2), inside the blurred rectangle.
        const QRect dab = VNPaintFunction::PlaceDab(QSize(5, 5), centre);
        // The loop goes well past the dab, so pixels changed outside it are caught too. 140
        // columns are needed to take in the row at the tile edge.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 140; ++x)
            {
                const bool hole = QPoint(x, y) == dab.topLeft() + QPoint(4, 4);
                const quint32 expected = blurred.contains(x, y) && !hole ? PaintBoxMean(before, x, y)
                                                                          : PaintTest::Pixel(before, x, y);
                // Compared by hand so that the failure names the position and both colours in
                // hexadecimal, which QCOMPARE would not do.
                if (PaintTest::Pixel(after, x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1,%2: %3 against %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(PaintTest::Pixel(after, x, y), 8, 16)
                                         .arg(expected, 8, 16)));
            }
    }

    // Blurring a uniform layer leaves it as it is, whatever the dab's own
    // alpha is at its edge: the merged picture of the stroke equals the
    // layer byte for byte, a half-transparent one included.
    void blurKeepsUniformLayer_data()
    {
        // The rows vary the alpha of the layer against the alpha of the dab's edge. A
        // half-transparent or faint layer under a partly covering edge is where mixing the two
        // alphas could shift a byte.
        QTest::addColumn<quint32>("layer");
        QTest::addColumn<quint32>("edge");
        QTest::newRow("half transparent, soft edge") << 0x80406020u << 0x40FFFFFFu;
        QTest::newRow("half transparent, faint edge") << 0x80406020u << 0x08FFFFFFu;
        QTest::newRow("half transparent, hard edge") << 0x80406020u << 0xFFFFFFFFu;
        QTest::newRow("opaque, soft edge") << 0xFF406020u << 0x40FFFFFFu;
        QTest::newRow("faint layer, soft edge") << 0x03406020u << 0x80FFFFFFu;
    }
    void blurKeepsUniformLayer()
    {
        QFETCH(quint32, layer);
        QFETCH(quint32, edge);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {layer});
        VNBlurPaintFunction f;
        f.SetDocument(document);
        f.SetLayerIndex(1);
        f.SetSourceDocument(document);
        f.SetSourceLayerIndex(1);
        f.SetStrength(255);
        f.Clear();
        // An opaque core in a ring of the edge's alpha.
        PaintTestBrush brush(7);
        brush.image.fill(QColor::fromRgba(edge));
        for (int y = 2; y < 5; ++y)
            for (int x = 2; x < 5; ++x)
                brush.image.setPixel(x, y, 0xFFFFFFFFu);
        // Side 7 at (20, 15): 20 - 3.5 = 16.5 gives 17 and 15 - 3.5 = 11.5 gives 12.
        const QRect rect = f.PaintDab(&brush, QPointF(20, 15), 0);
        QCOMPARE(rect, QRect(17, 12, 7, 7));
        // The merged picture is read only after the dab's rectangle has been processed; PaintDab
        // on its own draws into the additional layer.
        f.ProcessInvalidatedRect(rect);
        const PaintImage source = document->GetAdditionalLayerSource(1);
        // The merged picture has its own origin, so canvas positions are reduced by its corner
        // before a pixel is read.
        const QPoint at = document->GetAdditionalLayerSourceRect(1).topLeft();
        // Goes 2 pixels past the dab on each side, so a change just outside its edge is noticed as
        // well.
        for (int y = rect.top() - 2; y <= rect.bottom() + 2; ++y)
            for (int x = rect.left() - 2; x <= rect.right() + 2; ++x)
            {
                const quint32 merged = PaintTest::Pixel(source, x - at.x(), y - at.y());
                if (merged != layer)
                    QFAIL(qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(merged, 8, 16)));
            }
    }

    void dodgeOnce_data()
    {
        QTest::addColumn<bool>("burn");
        QTest::newRow("dodge") << false;
        QTest::newRow("burn") << true;
    }

    // Passing twice over the same pixels within a stroke corrects them once.
    void dodgeOnce()
    {
        QFETCH(bool, burn);
        DocumentFixture fixture;
        KLDocumentInterface* document = PaintDocument(fixture);
        const PaintKind kind = PaintKindNamed(burn ? QStringLiteral("burn") : QStringLiteral("dodge"));
        PaintTestBrush brush;
        // One complete stroke, from setting up to reading the merged pixel. The additional layer
        // is removed at the end, so the next call starts afresh and the number of passes is the
        // only difference between the calls.
        const auto stroke = [&](int passes) {
            kind.setUp(document);
            kind.clear();
            QRect rect;
            // The rectangle starts out null, and uniting a null rectangle with another gives the
            // other, so the first pass needs no special case.
            for (int i = 0; i < passes; ++i)
                rect |= kind.paint(&brush, QPointF(30, 30), i);
            kind.invalidate(rect);
            const PaintImage source = document->GetAdditionalLayerSource(1);
            const QRect at = document->GetAdditionalLayerSourceRect(1);
            const quint32 pixel = PaintTest::Pixel(source, 30 - at.left(), 30 - at.top());
            document->RemoveAdditionalLayer(1);
            return pixel;
        };
        // PaintKindNamed sets neither exposure nor range, so 0.5 and Shadows stand for the values
        // the paint functions start with. If those change, this expectation has to change with
        // them.
        KLRGBA32i corrected(PaintPattern(30, 30));
        if (burn)
            VNBurnCorrection(0.5, VNBurnCorrection::Shadows)(corrected);
        else
            VNDodgeCorrection(0.5, VNDodgeCorrection::Shadows)(corrected);
        QCOMPARE(stroke(1), quint32(corrected));
        // The second stroke is still expected to start from the pattern: the first one was dropped
        // with its additional layer and left the layer's own pixels alone.
        QCOMPARE(stroke(3), quint32(corrected));
    }

    void maskSnapshot_data()
    {
        QTest::addColumn<bool>("withMask");
        QTest::newRow("the layer's mask") << true;
        QTest::newRow("no mask: the layer's pixels") << false;
    }

    void maskSnapshot()
    {
        QFETCH(bool, withMask);
        DocumentFixture fixture;
        KLDocumentInterface* document = PaintDocument(fixture);
        if (withMask)
            QVERIFY(document->CreateMask(1, DocumentFixture::Filled(QSize(300, 160), 0xFF404040u), false));
        VNBlurPaintFunction f;
        f.SetDocument(document);
        f.SetLayerIndex(1);
        // Sends the stroke to the layer's mask, so the snapshot and buffer are read through the
        // additional mask calls below and not through PaintAdditional.
        f.SetToMask(true);
        f.SetSourceDocument(document);
        f.SetSourceLayerIndex(1);
        // With strength 0 the dab does not blur, yet its shape must still reach the mask buffer,
        // which the last comparison checks.
        f.SetStrength(0);
        f.Clear();
        document->LockAdditionalMaskForWrite(1);
        const PaintImage* image = document->GetAdditionalMask(1);
        // The value 1 stands for a missing image. Both expected values are opaque, so it can match
        // neither, and the test fails at the comparison instead of reading through a null pointer.
        const quint32 pixel = image ? PaintTest::Pixel(*image, 17, 9) : 1u;
        // Unlocked before comparing, because a failed QCOMPARE returns at once and would leave the
        // mask locked.
        document->UnlockAdditionalMask(1);
        QCOMPARE(pixel, withMask ? 0xFF404040u : PaintPattern(17, 9));
        PaintTestBrush brush;
        QCOMPARE(f.PaintDab(&brush, QPointF(17, 9), 0), QRect(15, 7, 5, 5));
        document->LockAdditionalMaskForWrite(1);
        QCOMPARE(PaintTest::Pixel(*document->GetAdditionalMaskBuffer(1), 17, 9), 0xFFFFFFFFu);
        document->UnlockAdditionalMask(1);
    }

    // With a selection only its pixels take the stroke.
    void selection()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PaintDocument(fixture);
        // The selection covers 20 to 29 in both directions and the 9 pixel dab 16 to 24. So (22,
        // 22) lies in both and takes the blue, while (18, 18) is under the dab but not selected
        // and keeps the pattern.
        PaintImage mask(10, 10);
        mask.Fill(KLRGBA32i(0xFF000000u));
        document->SetSelectionMask(mask, QPoint(20, 20));
        document->EndEditSelection();
        QVERIFY(document->HasSelection());
        VNBrushPaintFunction f;
        f.SetDocument(document);
        f.SetLayerIndex(1);
        f.SetPaintColor(QColor(0, 0, 255));
        f.Clear();
        PaintTestBrush brush(9);
        const QRect rect = f.PaintDab(&brush, QPointF(20, 20), 0);
        f.ProcessInvalidatedRect(rect);
        const PaintImage source = document->GetAdditionalLayerSource(1);
        const QPoint at = document->GetAdditionalLayerSourceRect(1).topLeft();
        QCOMPARE(PaintTest::Pixel(source, 22 - at.x(), 22 - at.y()), 0xFF0000FFu);
        QCOMPARE(PaintTest::Pixel(source, 18 - at.x(), 18 - at.y()), PaintPattern(18, 18));
    }

    void painterEqualsSerial_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* name : {"brush", "eraser", "stamp", "blur", "dodge", "burn"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // A path stroke through the painter and its worker gives the picture of
    // the same dabs laid one after the other.
    void painterEqualsSerial()
    {
        QFETCH(QString, kind);
        DocumentFixture fixture;
        KLDocumentInterface* document = PaintDocument(fixture);
        // The painter copies its brush through the application's factory.
        VNApplication::LoadPlugin(PaintTest::BrushStoreFile());
        IBrushFactory* factory = VNApplication::GetBrushFactory();
        QVERIFY(factory);
        // The brush goes back to the factory that made it, not through delete. It is a local, so
        // it is released before cleanup unloads the plug-in.
        const std::unique_ptr<IBrush, std::function<void(IBrush*)>> owned(
            factory->CreateBrush(QStringLiteral("{00000000-0000-0000-0000-000000000001}")),
            [factory](IBrush* b) { factory->ReleaseBrush(b); });
        QVERIFY(owned);
        IBrush& brush = *owned;
        brush.SetSize(5);
        brush.SetSpacing(100);
        brush.SetUseRoundness(false);
        // Size 5 at spacing 100: a dab every 5 pixels.
        QPainterPath path(QPointF(10, 12));
        path.lineTo(40, 12);
        // Declared outside the painter's block, since the trace processor refers to the function
        // held in here without owning it.
        const PaintKind painted = PaintKindNamed(kind);
        painted.setUp(document);
        {
            VNBrushPainter painter;
            painter.SetTraceProcessor(painted.processor());
            painter.SetBrush(&brush);
            // Connected before Begin, so the signal cannot be missed.
            QSignalSpy finished(&painter, &VNBrushPainter::PaintFinished);
            painter.Begin();
            painter.Path(path);
            painter.End();
            // The worker must have finished before the images are read, otherwise the copies below
            // could show part of a stroke.
            painter.WaitForFinished();
            QCOMPARE(finished.count(), 1);
        }
        // All three pictures are copied before the additional layer is removed, because the serial
        // stroke then uses the same layer index of the same document.
        const PaintImage viaPainter = PaintAdditional(document, false);
        const PaintImage bufferViaPainter = PaintAdditional(document, true);
        const PaintImage sourceViaPainter = document->GetAdditionalLayerSource(1);
        document->RemoveAdditionalLayer(1);

        const PaintKind serial = PaintKindNamed(kind);
        serial.setUp(document);
        // The serial stroke is cleared by hand; in the painter's stroke the test leaves the start
        // to Begin.
        serial.clear();
        QRect all;
        // The path runs from x 10 to 40, and 30 / 5 makes 6 steps, so there are 7 dabs, at 10, 15
        // and so on up to 40. The upper bound is therefore inclusive.
        for (int i = 0; i <= 6; ++i)
            all |= serial.paint(&brush, QPointF(10 + 5 * i, 12), i);
        serial.invalidate(all);
        // Shows that the serial dabs landed where the path starts. The width is taken from the
        // brush image, which need not be exactly the size that was set.
        QCOMPARE(all.left(), 10 - brush.GetImage().width() / 2);
        const QRect canvas(0, 0, 300, 160);
        QCOMPARE(PaintTest::FirstDifference(viaPainter, PaintAdditional(document, false), viaPainter.GetRect()),
                 QStringLiteral("same"));
        // A kind for which the document has no buffer gives an empty copy, and then there is
        // nothing to compare.
        if (!bufferViaPainter.IsEmpty())
            QCOMPARE(PaintTest::FirstDifference(bufferViaPainter, PaintAdditional(document, true), canvas),
                     QStringLiteral("same"));
        const PaintImage source = document->GetAdditionalLayerSource(1);
        QCOMPARE(PaintTest::FirstDifference(sourceViaPainter, source, source.GetRect()), QStringLiteral("same"));
        document->RemoveAdditionalLayer(1);
    }

    // Runs after each test, also one that stopped at a failed comparison, so a plug-in loaded by
    // painterEqualsSerial does not stay for the next row.
    void cleanup() { VNApplication::UnloadPlugins(); }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
VARNEX_TEST_MAIN(tst_toolpaintfunctions)
#include "tst_toolpaintfunctions.moc"
