// Layer pictures: copies of rectangles, resized images, thumbnails with and
// without the aspect fit, scaled views, single pixels, mask pictures and
// channels; references follow the written sizing rules.

#include "CompositeProbe.h"
#include "DocumentFixture.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "TestAdjustment.h"

namespace
{
using Image = KLDocumentInterface::Image;

// Red, green and blue all differ, so a picture with two channels swapped fails the comparisons;
// the alpha of 0xFF keeps it apart from the transparent 0 expected around it.
const quint32 PictureColour = 0xFF3060C0u;

// Whether every pixel of the picture's rows top to bottom - 1 is colour.
bool RowsAre(const QImage& picture, int top, int bottom, QRgb colour)
{
    // A picture of zero width leaves nothing to compare and gives true, a null picture included.
    // The tests therefore check the size too and do not rely on this result alone.
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != colour)
                return false;
    // Reached when no pixel differed, also when top is not less than bottom.
    return true;
}

// A layer whose pixel at (x, y) is 0xFF000000 + y * 256 + x, to find pixels.
Image Numbered(const QSize& size)
{
    // Pixel (2, 3) becomes 0xFF000302: the low byte is the column and the next byte the row. This
    // holds while both stay below 256; a wider image would carry columns into the row byte. The
    // largest one used here is 40 by 30.
    Image image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetColor(x, y, KLRGBA32i(0xFF000000u + quint32(y) * 256u + quint32(x)));
    return image;
}
} // namespace

// Checks the pictures a document hands out for its layers, masks and channels. Each slot builds
// its own fixture and document, fills them with one flat colour or with numbered pixels, and
// compares sizes and single pixels with values worked out from offset and scale. Index 0 is the
// composite and the layers count from 1, while channels count from 0. Pictures that show the
// composite are polled with QTRY_VERIFY, because it is composed some time after the change.
class TestLayerImages : public QObject
{
    Q_OBJECT

private slots:
    // Rectangles are given in canvas coordinates, and the layer covers x 10 to 49 and y 20 to 49
    // of the canvas.
    void layerQImageOfRectangles()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(100, 100));
        document->AddLayer(QStringLiteral("N"), Numbered(QSize(40, 30)), QPoint(10, 20), 0, 1.0, 1);
        // Covering the whole layer or missing it: the whole layer.
        QCOMPARE(document->GetLayerQImage(1, QRect(0, 0, 100, 100)).size(), QSize(40, 30));
        // A rectangle that misses the layer does not give an empty picture, so a caller cannot use
        // the result to test for an overlap.
        QCOMPARE(document->GetLayerQImage(1, QRect(90, 90, 5, 5)).size(), QSize(40, 30));
        // Reaching beyond the top-left edge: the part inside, from its corner.
        const QImage part = document->GetLayerQImage(1, QRect(5, 15, 10, 10));
        // The rectangle spans x 5 to 14 and y 15 to 24; what it shares with the layer is x 10 to
        // 14 and y 20 to 24, which is 5 by 5.
        QCOMPARE(part.size(), QSize(5, 5));
        QCOMPARE(part.pixel(0, 0), 0xFF000000u);
        // The cut starts at the layer's own corner, so its last pixel is column 4, row 4 of the
        // numbered image.
        QCOMPARE(part.pixel(4, 4), 0xFF000404u);
        // An index without a layer gives a null picture, unlike a rectangle beside an existing
        // layer.
        QVERIFY(document->GetLayerQImage(5, QRect(0, 0, 4, 4)).isNull());
    }

    void resizedImagesByKind()
    {
        // Declared before the fixture, so it is destroyed after it: the document's adjustment
        // layer keeps a pointer to this object.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(100, 50));
        document->AddLayer(QStringLiteral("R"), DocumentFixture::Filled(QSize(100, 50), PictureColour));
        QVERIFY(document->CreateTextLayer(QStringLiteral("T"), 1));
        // Both insertions at index 1 push the earlier layers down: the adjustment layer ends at 1,
        // the text layer at 2 and the raster layer at 3.
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("A"), 1, &adjustment));
        // A text layer has no picture to resize, so the result is empty and does not have the
        // requested size.
        QVERIFY(document->GetLayerImageResized(2, QSize(20, 20)).GetSize().isEmpty());
        // An adjustment layer yields its plane, still fully transparent here, at exactly the
        // requested size.
        const Image plane = document->GetLayerImageResized(1, QSize(20, 20));
        QVERIFY(CompositeProbe::Same(plane, DocumentFixture::Filled(QSize(20, 20), 0u)));
        // Fitted and centred: f = 0.5, so rows 12.5 to 37.5 hold the picture.
        const Image resized = document->GetLayerImageResized(3, QSize(50, 50));
        QCOMPARE(resized.GetSize(), QSize(50, 50));
        QCOMPARE(resized.GetColor(25, 25).argb, PictureColour);
        // Column 0 is filled because the width fits exactly: 100 * 0.5 = 50. Rows 12 and 37 are
        // covered by half, so the test keeps clear of them.
        QCOMPARE(resized.GetColor(0, 14).argb, PictureColour);
        QCOMPARE(resized.GetColor(25, 5).argb, 0u);
        QCOMPARE(resized.GetColor(25, 44).argb, 0u);
        QVERIFY(document->GetLayerImageResized(9, QSize(5, 5)).GetSize().isEmpty());
    }

    void documentThumbnailFitsTheAspect()
    {
        // A canvas of 400 by 100 fitted into 100 by 100 is scaled by 0.25, which gives 100 by 25.
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(400, 100), {PictureColour});
        // The thumbnail shows the styled composite once it is composed.
        QTRY_VERIFY(RowsAre(document->MakeDocumentThumbnail(QSize(100, 100), true), 0, 25, PictureColour));
        const QImage fitted = document->MakeDocumentThumbnail(QSize(100, 100), true);
        QCOMPARE(fitted.size(), QSize(100, 25));
        // Without the fit the picture has the requested size, but the canvas is still not
        // stretched: it takes rows 0 to 24 at the top, and the rest stays transparent.
        const QImage whole = document->MakeDocumentThumbnail(QSize(100, 100), false);
        QCOMPARE(whole.size(), QSize(100, 100));
        QVERIFY(RowsAre(whole, 0, 25, PictureColour));
        QVERIFY(RowsAre(whole, 25, 100, 0u));
        KLDocumentInterface* empty = fixture.Create();
        // No size was set and no layer added on this document, so there is nothing to show and the
        // picture is null.
        QVERIFY(empty->MakeDocumentThumbnail(QSize(10, 10), true).isNull());
    }

    void layerThumbnailStandsAtItsPlace()
    {
        // The thumbnail maps the whole canvas, not just the layer. At 200 to 100 the scale is 0.5,
        // so the layer at 50 to 149 lands on pixels 25 to 74 in both directions; the four pixels
        // read below are the last and first on each side of those edges.
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(200, 200));
        document->AddLayer(QStringLiteral("L"), DocumentFixture::Filled(QSize(100, 100), PictureColour),
                           QPoint(50, 50), 0, 1.0, 1);
        const QImage thumbnail = document->MakeLayerThumbnail(1, QSize(100, 100), false);
        QCOMPARE(thumbnail.size(), QSize(100, 100));
        QCOMPARE(thumbnail.pixel(24, 24), 0u);
        QCOMPARE(thumbnail.pixel(25, 25), PictureColour);
        QCOMPARE(thumbnail.pixel(74, 74), PictureColour);
        QCOMPARE(thumbnail.pixel(75, 75), 0u);
        // The overload taking an id must give the same picture as the one taking an index; an id
        // of no layer gives a null picture.
        QCOMPARE(document->MakeLayerThumbnail(document->GetLayerUID(1), QSize(100, 100), false), thumbnail);
        QVERIFY(document->MakeLayerThumbnail(QStringLiteral("{none}"), QSize(10, 10), false).isNull());
        // A text layer without an icon to show: white.
        QVERIFY(document->CreateTextLayer(QStringLiteral("T"), 1));
        const QImage text = document->MakeLayerThumbnail(1, QSize(30, 20), false);
        QCOMPARE(text.size(), QSize(30, 20));
        QCOMPARE(text.pixel(0, 0), 0xFFFFFFFFu);
    }

    void scaledViewsAndSinglePixels()
    {
        // The layer sits at (8, 4), and the calls below differ in whether they count from the
        // layer's corner or from the canvas. Numbered pixels show which one was used.
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(64, 64));
        document->AddLayer(QStringLiteral("N"), Numbered(QSize(32, 16)), QPoint(8, 4), 0, 1.0, 1);
        // The view reads source coordinates: (2, 1) lands on the corner.
        const QImage view = document->GetScaledLayerQImage(1, QPointF(2, 1), 2.0, QSize(8, 8));
        QCOMPARE(view.pixel(0, 0), 0xFF000102u);
        // At scale 2 the view pixel (3, 3) reads source (2 + 1.5, 1 + 1.5) = (3.5, 2.5), which
        // falls in column 3, row 2. The layer's offset plays no part.
        QCOMPARE(view.pixel(3, 3), 0xFF000203u);
        QRect rect;
        const QImage byUID = document->GetScaledLayerQImage(document->GetLayerUID(1), 0.5, &rect);
        // Offset and size are both halved: corner (4, 2), size 16 by 8. QRect's second point is
        // inclusive, hence 4 + 16 - 1 = 19 and 2 + 8 - 1 = 9.
        QCOMPARE(rect, QRect(QPoint(4, 2), QPoint(19, 9)));
        QCOMPARE(byUID.size(), QSize(16, 8));
        QTransform transform;
        transform.translate(8, 4);
        const QImage moved = document->GetTransformedLayerQImage(1, transform, QSize(64, 64));
        // The transform alone places the picture. If the layer's offset were added as well, its
        // first pixel would stand at (16, 8).
        QCOMPARE(moved.pixel(8, 4), 0xFF000000u);
        QCOMPARE(moved.pixel(7, 4), 0u);

        KLRGBA32i colour(0x12345678u);
        QVERIFY(document->CopyLayerRegion(1, QPoint(10, 7), &colour));
        // The point is in canvas coordinates: (10, 7) less the offset (8, 4) is column 2, row 3.
        QCOMPARE(colour.argb, 0xFF000302u);
        // The marker value is put back so that the comparison after the two refused calls proves
        // that neither wrote to the colour. One point lies just left of the layer, the other call
        // names no layer.
        colour = KLRGBA32i(0x12345678u);
        QVERIFY(!document->CopyLayerRegion(1, QPoint(7, 7), &colour));
        QVERIFY(!document->CopyLayerRegion(4, QPoint(10, 7), &colour));
        QCOMPARE(colour.argb, 0x12345678u);
        // The composite's pixel is read from the styled composite.
        QTRY_VERIFY(document->CopyLayerRegion(0, QPoint(10, 7), &colour) && colour.argb == 0xFF000302u);
    }

    void adjustmentLayerImageStaysItsPlane()
    {
        // Setting a picture on an adjustment layer is ignored without a signal, and GetLayerImage
        // keeps returning null for it. The raster layer from the fixture has moved to index 2.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(16, 16), {PictureColour});
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("A"), 1, &adjustment));
        QSignalSpy changed(document, &KLDocumentInterface::LayerDataChanged);
        document->SetLayerImage(1, DocumentFixture::Filled(QSize(16, 16), 0xFFFFFFFFu));
        QCOMPARE(changed.count(), 0);
        QVERIFY(document->GetLayerImage(1) == nullptr);
    }

    void maskPictures()
    {
        // Mask thumbnails come from the document with a layer but no mask first, then from one
        // with an empty canvas, then from a masked layer on a canvas of 200 by 100.
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->AddLayer(QStringLiteral("L"), DocumentFixture::Filled(QSize(8, 8), PictureColour));
        QVERIFY(document->MakeMaskThumbnail(1, QSize(10, 10)).isNull());
        QVERIFY(document->MakeMaskThumbnail(QStringLiteral("{none}"), QSize(10, 10)).isNull());
        QCOMPARE(document->GetMaskOffset(QStringLiteral("{none}")), QRect());
        // An empty canvas: the revealing background alone.
        KLDocumentInterface* empty = fixture.Create();
        empty->AddLayer(QStringLiteral("E"), Image());
        // The mask image is empty, so the white in the thumbnail comes from the mask type alone,
        // and the requested size is kept although the canvas has none.
        QVERIFY(empty->CreateMask(1, Image(), true));
        const QImage white = empty->MakeMaskThumbnail(1, QSize(6, 4));
        QCOMPARE(white.size(), QSize(6, 4));
        QVERIFY(RowsAre(white, 0, 4, 0xFFFFFFFFu));

        document->SetSize(QSize(200, 100));
        QVERIFY(document->CreateMask(1, DocumentFixture::Filled(QSize(100, 50), 0x80000000u), false));
        // The position is set after the mask exists; the halved rectangle below, starting at (5,
        // 5), follows from it.
        document->SetMaskOffset(1, QPoint(10, 10));
        QRect rect;
        const QImage scaled = document->GetScaledMaskQImage(document->GetLayerUID(1), 0.5, &rect);
        // The size of 100 by 50 is halved to 50 by 25, so the inclusive corner is (5 + 49, 5 +
        // 24).
        QCOMPARE(rect, QRect(QPoint(5, 5), QPoint(54, 29)));
        QCOMPARE(scaled.size(), QSize(50, 25));
        QCOMPARE(qAlpha(scaled.pixel(0, 0)), 0x80);
        // A hiding mask: black outside its image; the grey level is its value.
        const QImage thumbnail = document->MakeMaskThumbnail(1, QSize(100, 50));
        QCOMPARE(thumbnail.size(), QSize(100, 50));
        QCOMPARE(thumbnail.pixel(2, 2), 0xFF000000u);
        // At half size the mask image covers x 5 to 54 and y 5 to 29, so (20, 20) is inside it and
        // (2, 2) is not. The thumbnail turns the alpha 0x80 into an opaque grey.
        QCOMPARE(thumbnail.pixel(20, 20), 0xFF808080u);
        const QImage transformed = document->GetTransformedMaskQImage(QTransform(), QSize(4, 4), 1);
        // This picture keeps the value in its alpha, unlike the thumbnail. The mask's offset of
        // (10, 10) is not applied, or pixel (1, 1) would be outside the mask.
        QCOMPARE(transformed.pixel(1, 1), 0x80000000u);
    }

    void channelsSavedFromTheSelectionReadBack()
    {
        // A selection goes through the document into a channel and back, with one weaker pixel at
        // (3, 4) to reveal a shift or a lost value.
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(50, 40), {PictureColour});
        Image selection = DocumentFixture::Filled(QSize(20, 10), 0xFF000000u);
        selection.SetColor(3, 4, KLRGBA32i(0x40000000u));
        document->SetSelectionMask(selection, QPoint(5, 6));
        Image saved;
        {
            // The lock covers only the copy of the mask; it is released before AddChannel changes
            // the document.
            document->LockSelectionMaskForRead();
            saved = document->GetSelectionMask();
            document->UnlockSelectionMask();
        }
        QSignalSpy inserted(document, &KLDocumentInterface::ChannelInserted);
        QVERIFY(document->AddChannel(QStringLiteral("Alpha 1"), saved));
        QCOMPARE(inserted.count(), 1);
        // AddChannel receives the image without a position, so the selection's offset has to be
        // set separately.
        QVERIFY(document->SetChannelOffset(0, QPoint(5, 6)));
        QCOMPARE(document->GetChannelRect(0), QRect(5, 6, 20, 10));
        {
            // The locker's scope ends the read lock before the thumbnail is asked for.
            KLDocumentChannelLockerForRead locker(document, 0);
            QVERIFY(CompositeProbe::Same(*document->GetChannelImage(0), selection));
        }
        const QImage thumbnail = document->MakeChannelThumbnail(0, QSize(50, 40));
        QCOMPARE(thumbnail.pixel(5, 6), 0xFFFFFFFFu);
        // The thumbnail is as large as the canvas, so the weaker pixel stands at (5 + 3, 6 + 4),
        // and its alpha 0x40 becomes the grey level. Outside the channel's rectangle the picture
        // is black.
        QCOMPARE(thumbnail.pixel(8, 10), 0xFF404040u);
        QCOMPARE(thumbnail.pixel(0, 0), 0xFF000000u);
    }
};

// The test class is declared in this source file, so the moc output has to be included here;
// without it the meta-object is undefined at link time.
VARNEX_TEST_MAIN(TestLayerImages)
#include "tst_layerimages.moc"
