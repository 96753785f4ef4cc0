// Copies and cuts under the selection against a per-pixel reference, the mask
// copies, selections made from masks and transparency, the picture below an
// adjustment layer read and cut under its lock, the projections and the
// bounding scans.

#include "CompositeProbe.h"
#include "DocumentFixture.h"
#include "HeldPlane.h"
#include "KLSelectionMaskHelper.h"
#include "TestAdjustment.h"

#include <QtTest/QtTest>

namespace
{
using SelImage = KLDocumentInterface::Image;

// A layer pattern with every kind of alpha and distinct colour bytes.
KLRGBA32i SelLayerPixel(int x, int y)
{
    // Alpha is 0 wherever 7x + 3y divides by 5, else 255 on each third column, else a ramp. So (0,
    // 0) gives 0, (3, 0) gives 255 and (1, 0) gives 1.
    const quint32 alpha = (x * 7 + y * 3) % 5 == 0 ? 0u : (x % 3 == 0 ? 255u : quint32((x + 2 * y) % 256));
    // Red holds the column and green the row, so a result shifted by even one pixel no longer
    // matches. Columns past 255 wrap: x = 256 gives red 0 again.
    return KLRGBA32i((alpha << 24) | (quint32(x % 256) << 16) | (quint32(y % 256) << 8) | quint32((x + y) % 256));
}

// A selection pattern with coverage 0, 128, 255 and values between.
quint8 SelCoverage(int x, int y)
{
    // Coverage comes in blocks 9 wide and 7 high that step through the four cases along both axes.
    // Point (9, 0) has 1 + 0 = 1 and gets 128; point (20, 8) has 2 + 1 = 3 and gets the ramp value
    // (100 + 8) % 256 = 108.
    switch ((x / 9 + y / 7) % 4)
    {
    case 0:
        return 0;
    case 1:
        return 128;
    case 2:
        return 255;
    default:
        return quint8((x * 5 + y) % 256);
    }
}

// The pixel source is a plain function pointer, so a lambda passed here must capture nothing. It
// is called with image coordinates that start at 0, not with document coordinates.
SelImage SelMakeImage(const QSize& size, KLRGBA32i (*pixel)(int, int))
{
    SelImage image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetColor(x, y, pixel(x, y));
    return image;
}

KLRGBA32i SelSelectionPixel(int x, int y)
{
    // Coverage sits in the alpha byte. The colour bits are a fixed value other than 0, so a result
    // that took its coverage from colour would differ from SelCoverage.
    return KLRGBA32i(quint32(SelCoverage(x, y)) << 24 | 0x00123456u);
}

// A document of 300 x 200 with one layer of the pattern (260 x 150 at 20, 10)
// and a selection of 200 x 150 at 50, 30.
struct SelDocument
{
    // The rectangles are declared before the document pointer and have their own initialisers, so
    // they are ready when the body uses them. The pointer comes from the fixture and is not
    // deleted here, so the fixture has to stay alive as long as this struct is used.
    explicit SelDocument(DocumentFixture& fixture)
        : document(fixture.Create())
    {
        document->SetSize(QSize(300, 200));
        document->AddLayer(QStringLiteral("Layer"), SelMakeImage(layerRect.size(), SelLayerPixel), layerRect.topLeft(),
                           0, 1.0, 1);
        document->SetSelectionMask(SelMakeImage(selectionRect.size(), SelSelectionPixel), selectionRect.topLeft());
    }

    // The layer covers x 20 to 279 and y 10 to 159, the selection x 50 to 249 and y 30 to 179.
    // They share 200 x 130 pixels from (50, 30): the selection's last 20 rows hang below the
    // layer, so results have to be clipped.
    const QRect layerRect{20, 10, 260, 150};
    const QRect selectionRect{50, 30, 200, 150};
    KLDocumentInterface* document;
};

// The document of SelDocument under an adjustment layer whose plane has been
// composed: the pattern at the layer's place on a transparent canvas.
struct SelAdjusted
{
    // Members are built in the order of their declaration: the fixture has to exist before setup
    // creates the document in it, and setup before the pointer is taken from it. Composition is
    // waited for just when the layer was created, as && stops at a failure.
    SelAdjusted()
        : setup(fixture)
        , document(setup.document)
        , created(document->CreateAdjustmentLayer(QStringLiteral("Adjust"), 1, &adjustment) &&
                  CompositeProbe::Settle(document))
    {
    }

    // Outlives the document, which releases its session at the end.
    TestAdjustment adjustment;
    DocumentFixture fixture;
    SelDocument setup;
    KLDocumentInterface* document;
    // The result is kept for the test function to check, because a failing QVERIFY returns from
    // just the function it stands in and would not stop the test from within this constructor.
    bool created;
};

// The reads of the picture below an adjustment layer.
enum class SelPlaneRead
{
    // Bound expects the plane's pixels as they are, Masked expects their alpha scaled by the
    // selection's coverage, and FromAlpha expects a new selection made from the alpha of the whole
    // plane, whatever the current selection is.
    Bound,
    Masked,
    FromAlpha
};
} // namespace

// The class has no fields and each test builds its own fixture, so a cut in one test can't reach
// another. Qt Test calls the slot with the _data suffix to fill the rows of the test it is named
// after.
class tst_SelectionMaskHelper : public QObject
{
    Q_OBJECT

private slots:
    void withoutDocumentEverythingIsEmpty();
    void copiesAndCutOfLayerPixels();
    void copiesAndCutOfTheLayerMask();
    void cutMaskWithTransparentColourChangesNothing();
    void selectionsFromMaskAndTransparency();
    void zeroMaskMakesAnEmptySelectionAtTheMask();
    void adjustmentPlaneIsReadUnderItsLock_data();
    void adjustmentPlaneIsReadUnderItsLock();
    void adjustmentPlaneCutWaitsForItsReaders();
    void projections();
    void boundingScans();
    void transformToAlphaMaskLeavesSharedImageAlone();
    void brightnessBorder();
};

void tst_SelectionMaskHelper::withoutDocumentEverythingIsEmpty()
{
    DocumentFixture fixture;
    KLSelectionMaskHelper helper(nullptr);
    // The values are arbitrary but not empty, so the last check can tell that the two calls taking
    // this rectangle by reference left it untouched.
    QRect rect(1, 2, 3, 4);
    QVERIFY(helper.GetSelectionRGBA32iImage(1).IsEmpty());
    QVERIFY(helper.GetSelectionBoundRGBA32iImage(1).IsEmpty());
    QVERIFY(helper.CutSelectionRGBA32iImage(1).IsEmpty());
    QVERIFY(helper.GetSelectionMaskGrayScale(1).IsEmpty());
    QVERIFY(helper.GetSelectionBoundMaskGrayScale(1).IsEmpty());
    QVERIFY(helper.CutSelectionMaskGrayScale(1, 0xFF000000u).IsEmpty());
    QVERIFY(helper.MakeSelectionFromMaskData(1, rect).IsEmpty());
    QVERIFY(helper.MakeSelectionMaskFromAlpha(1, rect).IsEmpty());
    QVERIFY(helper.ProjectSelectionOnLayer(1).IsEmpty());
    QVERIFY(helper.ProjectSelectionOnLayerTile(1, 0, 0).IsEmpty());
    QVERIFY(helper.ProjectSelectionOnRect(1).IsEmpty());
    QCOMPARE(rect, QRect(1, 2, 3, 4));
}

void tst_SelectionMaskHelper::copiesAndCutOfLayerPixels()
{
    DocumentFixture fixture;
    SelDocument setup(fixture);
    KLSelectionMaskHelper helper(setup.document);
    // With the rectangles of SelDocument this is 200 x 130 at (50, 30), smaller than the
    // selection's own 200 x 150.
    const QRect area = setup.selectionRect & setup.layerRect;

    // Both copies have to be taken before the cut, which lowers the alpha in the layer itself. In
    // the other order they would read pixels already cut, and the comparison with SelLayerPixel
    // would fail.
    const SelImage bound = helper.GetSelectionBoundRGBA32iImage(1);
    const SelImage masked = helper.GetSelectionRGBA32iImage(1);
    const SelImage cut = helper.CutSelectionRGBA32iImage(1);
    QCOMPARE(bound.GetSize(), area.size());
    QCOMPARE(masked.GetSize(), area.size());
    QCOMPARE(cut.GetSize(), area.size());

    const SelImage& layer = *setup.document->GetLayerImage(1);
    for (int y = 0; y < setup.layerRect.height(); ++y)
    {
        for (int x = 0; x < setup.layerRect.width(); ++x)
        {
            // The loop walks the whole layer, not just the shared area, so that a write outside
            // the selection is noticed too. Each point is turned into document coordinates first,
            // and from there into those of the copy and of the selection.
            const QPoint documentPoint = QPoint(x, y) + setup.layerRect.topLeft();
            const KLRGBA32i original = SelLayerPixel(x, y);
            const KLRGBA32i now = layer.GetColor(x, y);
            if (!area.contains(documentPoint))
            {
                QCOMPARE(quint32(now), quint32(original));
                continue;
            }
            const QPoint inArea = documentPoint - area.topLeft();
            const QPoint inSelection = documentPoint - setup.selectionRect.topLeft();
            const quint32 coverage = SelCoverage(inSelection.x(), inSelection.y());
            QCOMPARE(quint32(bound.GetColor(inArea)), quint32(original));
            const KLRGBA32i copied = masked.GetColor(inArea);
            // The division drops the remainder. Layer pixel (41, 20) has alpha 81 and lies at (11,
            // 0) in the selection, where coverage is 128: 81 * 128 / 255 gives 40.
            QCOMPARE(quint32(copied.a), quint32(original.a) * coverage / 255);
            // Colour is compared just where some alpha is left; under alpha 0 the copy's colour
            // bytes are left open.
            if (copied.a != 0)
                QCOMPARE(copied.argb & 0xFFFFFFu, original.argb & 0xFFFFFFu);
            QCOMPARE(quint32(cut.GetColor(inArea)), quint32(copied));
            // The cut has to keep the layer's colour bytes even where the alpha drops to 0. The
            // alpha left is rounded down separately from the copy's: for 81 at coverage 128 it is
            // 81 * 127 / 255 = 40, so the two parts add up to 80 and not to 81.
            QCOMPARE(now.argb & 0xFFFFFFu, original.argb & 0xFFFFFFu);
            QCOMPARE(quint32(now.a), quint32(original.a) * (255 - coverage) / 255);
        }
    }
}

void tst_SelectionMaskHelper::copiesAndCutOfTheLayerMask()
{
    DocumentFixture fixture;
    SelDocument setup(fixture);
    // The mask's value is in its alpha, and all its pixels share one colour that is not grey. The
    // grey expected in the copies can therefore come from the alpha alone.
    const SelImage mask = SelMakeImage(setup.layerRect.size(), [](int x, int y) {
        return KLRGBA32i(quint32((x * 3 + y) % 256) << 24 | 0x00ABCDEFu);
    });
    QVERIFY(setup.document->CreateMask(1, mask, true));
    KLSelectionMaskHelper helper(setup.document);
    // The place is asked from the document instead of being assumed equal to the layer's. The
    // loops below index the source mask by this rectangle, so they rely on both having the same
    // size.
    const QRect maskRect = setup.document->GetMaskOffset(1);
    const QRect area = setup.selectionRect & maskRect;

    const SelImage bound = helper.GetSelectionBoundMaskGrayScale(1);
    const SelImage masked = helper.GetSelectionMaskGrayScale(1);
    const SelImage cut = helper.CutSelectionMaskGrayScale(1, 0xFF000000u);
    QCOMPARE(bound.GetSize(), area.size());
    const SelImage& after = *setup.document->GetMaskImage(1);
    for (int y = 0; y < maskRect.height(); ++y)
    {
        for (int x = 0; x < maskRect.width(); ++x)
        {
            const QPoint documentPoint = QPoint(x, y) + maskRect.topLeft();
            const quint32 value = mask.GetColor(x, y).a;
            const quint32 now = after.GetColor(x, y).a;
            if (!area.contains(documentPoint))
            {
                QCOMPARE(now, value);
                continue;
            }
            const QPoint inArea = documentPoint - area.topLeft();
            const QPoint inSelection = documentPoint - setup.selectionRect.topLeft();
            const quint32 coverage = SelCoverage(inSelection.x(), inSelection.y());
            // The multiplication repeats the value in red, green and blue: 0x40 becomes 0x404040.
            // The bound copy adds full alpha, giving 0xFF404040, while the masked copy and the cut
            // carry the coverage as alpha, giving 0x80404040 at coverage 128.
            const quint32 grey = value * 0x010101u;
            QCOMPARE(quint32(bound.GetColor(inArea)), 0xFF000000u | grey);
            QCOMPARE(quint32(masked.GetColor(inArea)), coverage << 24 | grey);
            QCOMPARE(quint32(cut.GetColor(inArea)), coverage << 24 | grey);
            // Opaque black pulls each value toward 0 by the coverage.
            QCOMPARE(now, std::min(255u, (value * (255 - coverage)) / 255));
            // At full coverage nothing of the old value may remain, as value * 0 / 255 is 0. At
            // coverage 0 the same formula returns the value itself, and in between it rounds down:
            // 200 at coverage 128 becomes 25400 / 255 = 99.
            if (coverage == 255)
                QCOMPARE(now, 0u);
        }
    }
}

void tst_SelectionMaskHelper::cutMaskWithTransparentColourChangesNothing()
{
    DocumentFixture fixture;
    SelDocument setup(fixture);
    QVERIFY(setup.document->CreateMask(1, DocumentFixture::Filled(setup.layerRect.size(), 0xC8000000u), true));
    KLSelectionMaskHelper helper(setup.document);
    // The colour's alpha is 0, so it has no strength to pull the mask with, even where the
    // selection's coverage is 255. The returned picture is not looked at here.
    helper.CutSelectionMaskGrayScale(1, 0x00000000u);
    const SelImage& after = *setup.document->GetMaskImage(1);
    // The steps are no larger than the 7 x 9 blocks of SelCoverage, so each block lying wholly on
    // the mask is sampled at least once, whatever its coverage.
    for (int y = 0; y < after.GetHeight(); y += 7)
        for (int x = 0; x < after.GetWidth(); x += 5)
            QCOMPARE(quint32(after.GetColor(x, y).a), 0xC8u);
}

void tst_SelectionMaskHelper::selectionsFromMaskAndTransparency()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(QSize(400, 300));
    SelImage layer(200, 180);
    // Two pixels fix all four sides: this one gives the left and bottom edges, the next one the
    // top and right edges. Their alphas differ, so swapped corners would show as well.
    layer.SetColor(30, 140, KLRGBA32i(0x40112233u));
    layer.SetColor(170, 20, KLRGBA32i(0xFF445566u));
    QVERIFY(document->AddLayer(QStringLiteral("Layer"), layer, QPoint(15, 25), 0, 1.0, 1));

    KLSelectionMaskHelper helper(document);
    QRect rect;
    const SelImage fromAlpha = helper.MakeSelectionMaskFromAlpha(1, rect);
    // The rectangle is in document coordinates, layer position included: (45, 45) to (185, 165),
    // both corners inside, which is 141 x 121 pixels. The picture starts at that corner, so layer
    // pixel (30, 140) is found at (0, 120), with its alpha kept and its colour cleared.
    QCOMPARE(rect, QRect(QPoint(30 + 15, 20 + 25), QPoint(170 + 15, 140 + 25)));
    QCOMPARE(fromAlpha.GetSize(), rect.size());
    QCOMPARE(quint32(fromAlpha.GetColor(0, 120)), 0x40000000u);
    QCOMPARE(quint32(fromAlpha.GetColor(140, 0)), 0xFF000000u);
    QCOMPARE(quint32(fromAlpha.GetColor(1, 1)), 0u);
    // The layer keeps its colours.
    QCOMPARE(quint32(document->GetLayerImage(1)->GetColor(30, 140)), 0x40112233u);

    SelImage mask(200, 180);
    mask.SetColor(60, 70, KLRGBA32i(0x80FFFFFFu));
    QVERIFY(document->CreateMask(1, mask, true));
    const QPoint maskAt = document->GetMaskOffset(1).topLeft();
    const SelImage fromMask = helper.MakeSelectionFromMaskData(1, rect);
    // The rectangle shrinks to the one pixel that is set and is moved by the mask's place in the
    // document. The mask itself must keep its white colour bits afterwards, although the selection
    // made from it has them cleared.
    QCOMPARE(rect, QRect(maskAt + QPoint(60, 70), QSize(1, 1)));
    QCOMPARE(quint32(fromMask.GetColor(0, 0)), 0x80000000u);
    QCOMPARE(quint32(document->GetMaskImage(1)->GetColor(60, 70)), 0x80FFFFFFu);
}

void tst_SelectionMaskHelper::zeroMaskMakesAnEmptySelectionAtTheMask()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(QSize(300, 200));
    QVERIFY(document->AddLayer(QStringLiteral("Layer"), DocumentFixture::Filled(QSize(150, 140), 0xFF000000u),
                               QPoint(10, 20), 0, 1.0, 1));
    QVERIFY(document->CreateMask(1, SelImage(150, 140), true));
    const QRect maskRect = document->GetMaskOffset(1);
    KLSelectionMaskHelper helper(document);
    QRect rect;
    const SelImage selection = helper.MakeSelectionFromMaskData(1, rect);
    // With no value above 0 there is nothing to shrink to, so the picture keeps the mask's full
    // size while the rectangle has no width. QRect counts its right edge as inside, so a right
    // edge of left - 1 means width 0.
    QCOMPARE(selection.GetSize(), maskRect.size());
    QCOMPARE(rect.topLeft(), maskRect.topLeft());
    QCOMPARE(rect.right(), rect.left() - 1);
    QCOMPARE(KLSelectionMaskHelper::GetSelectionBoundRect(selection), QRect());
}

void tst_SelectionMaskHelper::adjustmentPlaneIsReadUnderItsLock_data()
{
    // The enum travels as an int, a type that Qt's meta system knows without a declaration; the
    // test compares it with the cast enumerators.
    QTest::addColumn<int>("read");
    QTest::newRow("bound copy") << int(SelPlaneRead::Bound);
    QTest::newRow("masked copy") << int(SelPlaneRead::Masked);
    QTest::newRow("selection from alpha") << int(SelPlaneRead::FromAlpha);
}

// The plane is replaced under its own lock (its adjustment reads it on threads
// of its own): a read gets the picture that a holder of the lock writes, not
// the one held before.
void tst_SelectionMaskHelper::adjustmentPlaneIsReadUnderItsLock()
{
    QFETCH(int, read);
    SelAdjusted adjusted;
    QVERIFY(adjusted.created);
    KLSelectionMaskHelper helper(adjusted.document);
    // The pattern written under the lock starts at the canvas's corner.
    const QSize canvas = adjusted.document->GetSize();
    SelImage result;
    QRect rect;
    // The first callback replaces the plane, the second does the read. The new pattern starts at
    // (0, 0) while the composed one started at the layer's (20, 10), so a read of the old picture
    // is recognisable: document point (51, 30) has red 51 in the new one and 31 in the old.
    HeldPlane::Run(
        adjusted.document, 1, true, [&canvas](SelImage& plane) { plane = SelMakeImage(canvas, SelLayerPixel); },
        [&] {
            if (read == int(SelPlaneRead::Bound))
                result = helper.GetSelectionBoundRGBA32iImage(1);
            else if (read == int(SelPlaneRead::Masked))
                result = helper.GetSelectionRGBA32iImage(1);
            else
                result = helper.MakeSelectionMaskFromAlpha(1, rect);
        });

    const bool fromAlpha = read == int(SelPlaneRead::FromAlpha);
    // The plane spans the canvas, so the selection is not clipped and all its 200 x 150 pixels are
    // expected. The selection from alpha ignores it and covers the full 300 x 200.
    const QRect area = fromAlpha ? QRect(QPoint(0, 0), canvas) : adjusted.setup.selectionRect;
    // Every row and column of the pattern holds a pixel that is not transparent.
    if (fromAlpha)
        QCOMPARE(rect, area);
    // The size is checked first, as the loops below read the result at each point of the area.
    QCOMPARE(result.GetSize(), area.size());
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const KLRGBA32i written = SelLayerPixel(x, y);
            const KLRGBA32i got = result.GetColor(x - area.left(), y - area.top());
            if (read == int(SelPlaneRead::Bound))
            {
                QCOMPARE(quint32(got), quint32(written));
                continue;
            }
            if (fromAlpha)
            {
                QCOMPARE(quint32(got), quint32(written.a) << 24);
                continue;
            }
            // Here the area is the selection's own rectangle, so one offset serves both the result
            // and the coverage pattern.
            const quint32 coverage = SelCoverage(x - area.left(), y - area.top());
            QCOMPARE(quint32(got.a), quint32(written.a) * coverage / 255);
            if (got.a != 0)
                QCOMPARE(got.argb & 0xFFFFFFu, written.argb & 0xFFFFFFu);
        }
    }
}

// The cut writes into the plane, so it waits for the adjustment's own readers,
// which hold only the plane's lock, and then cuts as it does a layer.
void tst_SelectionMaskHelper::adjustmentPlaneCutWaitsForItsReaders()
{
    SelAdjusted adjusted;
    QVERIFY(adjusted.created);
    KLSelectionMaskHelper helper(adjusted.document);
    const SelImage before = DocumentFixture::AdjustmentPlane(adjusted.document, 1);
    // It starts as false, so the test also fails if the callback that compares the held plane with
    // its earlier copy does not run.
    bool heldUnchanged = false;
    SelImage cut;
    HeldPlane::Run(
        adjusted.document, 1, false,
        [&](SelImage& plane) { heldUnchanged = CompositeProbe::Same(plane, before); },
        [&] { cut = helper.CutSelectionRGBA32iImage(1); });
    QVERIFY(heldUnchanged);

    const SelImage after = DocumentFixture::AdjustmentPlane(adjusted.document, 1);
    const QRect area = adjusted.setup.selectionRect;
    QCOMPARE(cut.GetSize(), area.size());
    for (int y = 0; y < after.GetHeight(); ++y)
    {
        for (int x = 0; x < after.GetWidth(); ++x)
        {
            const KLRGBA32i original = before.GetColor(x, y);
            const KLRGBA32i now = after.GetColor(x, y);
            // The plane starts at the canvas's corner, so its x and y already are document
            // coordinates and need no shift, unlike those of a layer placed elsewhere.
            if (!area.contains(x, y))
            {
                QCOMPARE(quint32(now), quint32(original));
                continue;
            }
            const quint32 coverage = SelCoverage(x - area.left(), y - area.top());
            const KLRGBA32i copied = cut.GetColor(x - area.left(), y - area.top());
            QCOMPARE(quint32(copied.a), quint32(original.a) * coverage / 255);
            QCOMPARE(quint32(now.a), quint32(original.a) * (255 - coverage) / 255);
            QCOMPARE(now.argb & 0xFFFFFFu, original.argb & 0xFFFFFFu);
        }
    }
}

void tst_SelectionMaskHelper::projections()
{
    DocumentFixture fixture;
    SelDocument setup(fixture);
    KLSelectionMaskHelper helper(setup.document);
    const SelImage& selection = setup.document->GetSelectionMask();

    const SelImage onLayer = helper.ProjectSelectionOnLayer(1);
    QCOMPARE(onLayer.GetSize(), setup.layerRect.size());
    // The shift is (30, 20). Layer point (0, 0) is therefore outside the selection and has to be
    // transparent, and selection point (199, 119) lands on (229, 139), still within the 260 x 150
    // layer.
    const QPoint shift = setup.selectionRect.topLeft() - setup.layerRect.topLeft();
    QCOMPARE(quint32(onLayer.GetColor(0, 0)), 0u);
    for (const QPoint& p : {QPoint(0, 0), QPoint(17, 33), QPoint(199, 119), QPoint(140, 5)})
        QCOMPARE(quint32(onLayer.GetColor(p + shift)), quint32(selection.GetColor(p)));

    const SelImage tile = helper.ProjectSelectionOnLayerTile(1, 1, 0);
    QCOMPARE(tile.GetSize(), QSize(128, 128));
    // Tile (1, 0) starts 128 pixels into the layer, at document point (148, 10), which is (98,
    // -20) seen from the selection. Its first 20 rows are thus empty, and tile point (0, 20) shows
    // selection point (98, 0), where the coverage is 255.
    const QPoint tileInSelection = QPoint(128, 0) + setup.layerRect.topLeft() - setup.selectionRect.topLeft();
    QCOMPARE(quint32(tile.GetColor(0, 20)), quint32(selection.GetColor(tileInSelection + QPoint(0, 20))));
    QCOMPARE(quint32(tile.GetColor(100, 0)), 0u); // above the selection

    const SelImage onRect = helper.ProjectSelectionOnRect(1);
    // The selection, clipped to the canvas, and the layer together span (20, 10) to (279, 179),
    // which is 260 x 170. Selection point (40, 60) is then found at (70, 80).
    const QRect united = (setup.selectionRect & QRect(0, 0, 300, 200)) | setup.layerRect;
    QCOMPARE(onRect.GetSize(), united.size());
    const QPoint inRect = setup.selectionRect.topLeft() - united.topLeft() + QPoint(40, 60);
    QCOMPARE(quint32(onRect.GetColor(inRect)), quint32(selection.GetColor(40, 60)));

    // A layer that the selection does not reach gets a transparent picture.
    QVERIFY(setup.document->AddLayer(QStringLiteral("Far"), DocumentFixture::Filled(QSize(20, 20), 0xFFFFFFFFu),
                                     QPoint(0, 0), 0, 1.0, 1));
    // Number 1 now reaches the layer just added, as the expected 20 x 20 shows. It ends at (19,
    // 19), short of the selection's start at (50, 30).
    const SelImage far = helper.ProjectSelectionOnLayer(1);
    QCOMPARE(far.GetSize(), QSize(20, 20));
    QCOMPARE(KLSelectionMaskHelper::GetSelectionBoundRect(far), QRect());
}

void tst_SelectionMaskHelper::boundingScans()
{
    DocumentFixture fixture;
    SelImage mask(300, 260);
    QCOMPARE(KLSelectionMaskHelper::GetSelectionBoundRect(mask), QRect());
    // The lowest alpha above 0 is enough to count as selected.
    mask.SetColor(5, 7, KLRGBA32i(0x01000000u));
    QCOMPARE(KLSelectionMaskHelper::GetSelectionBoundRect(mask), QRect(5, 7, 1, 1));
    mask.SetColor(290, 200, KLRGBA32i(0xFF000000u));
    QCOMPARE(KLSelectionMaskHelper::GetSelectionBoundRect(mask), QRect(QPoint(5, 7), QPoint(290, 200)));

    QCOMPARE(KLSelectionMaskHelper::CrossSelection(mask, QRect(400, 400, 10, 10)), QRect());
    // This rectangle holds no set pixel, yet it comes back whole because it lies inside the mask's
    // bounds. The next two stick out of the bounds, and for them the result is the tight box of
    // the pixels found in the overlap, here a single pixel each time.
    QCOMPARE(KLSelectionMaskHelper::CrossSelection(mask, QRect(100, 100, 50, 50)), QRect(100, 100, 50, 50));
    QCOMPARE(KLSelectionMaskHelper::CrossSelection(mask, QRect(250, 150, 100, 100)),
             QRect(290, 200, 1, 1));
    QCOMPARE(KLSelectionMaskHelper::CrossSelection(mask, QRect(0, 0, 10, 10)), QRect(5, 7, 1, 1));

    QCOMPARE(KLSelectionMaskHelper::MakeImageTransparencyBorder(mask, 0), QRect(QPoint(5, 7), QPoint(290, 200)));
    // A pixel counts when its alpha is above the limit, not equal to it. Limit 1 drops the pixel
    // of alpha 1 and leaves the opaque one, and nothing can be above 255.
    QCOMPARE(KLSelectionMaskHelper::MakeImageTransparencyBorder(mask, 1), QRect(290, 200, 1, 1));
    QCOMPARE(KLSelectionMaskHelper::MakeImageTransparencyBorder(mask, 255), QRect());
}

void tst_SelectionMaskHelper::transformToAlphaMaskLeavesSharedImageAlone()
{
    DocumentFixture fixture;
    SelImage image(200, 140);
    image.SetColor(150, 130, KLRGBA32i(0x80A0B0C0u));
    image.SetColor(3, 4, KLRGBA32i(0x00FFFFFFu));
    // The copies are taken before the transform, which changes its argument in place. If copies
    // share their pixels, it has to separate them before writing, or the last two checks would see
    // the cleared colours.
    const SelImage other = image;
    SelImage changed = image;
    // The pixel at (3, 4) has colour but alpha 0, so it does not widen the rectangle, though its
    // colour is cleared as well.
    QCOMPARE(KLSelectionMaskHelper::TransformToAlphaMask(changed), QRect(150, 130, 1, 1));
    QCOMPARE(quint32(changed.GetColor(150, 130)), 0x80000000u);
    QCOMPARE(quint32(changed.GetColor(3, 4)), 0u);
    QCOMPARE(quint32(other.GetColor(150, 130)), 0x80A0B0C0u);
    QCOMPARE(quint32(other.GetColor(3, 4)), 0x00FFFFFFu);
}

void tst_SelectionMaskHelper::brightnessBorder()
{
    DocumentFixture fixture;
    // Lightness of blue 10, green 200, red 30 is 105.
    const KLRGBA32i colour(0xFF1EC80Au);
    SelImage image(140, 140);
    image.Fill(colour);
    image.SetColor(20, 30, KLRGBA32i(0x006E6E6Eu)); // lightness 110, alpha ignored
    // Lightness is the mean of the largest and smallest channel, (200 + 10) / 2 = 105. Grey 110
    // differs by 5, which equals the tolerance and so is not counted.
    QCOMPARE(KLSelectionMaskHelper::MakeImageBrightnessBorder(image, 5, colour), QRect());
    image.SetColor(130, 135, KLRGBA32i(0xFF6F6F6Fu)); // lightness 111
    // Grey 111 differs by 6 and is the first to exceed the tolerance. The box holds it alone, so
    // the pixel at (20, 30) still does not count.
    QCOMPARE(KLSelectionMaskHelper::MakeImageBrightnessBorder(image, 5, colour), QRect(130, 135, 1, 1));
}

VARNEX_TEST_MAIN(tst_SelectionMaskHelper)
#include "tst_selectionmaskhelper.moc"
