// Text layers rendered into their images through the image helper, and their
// conversion into raster layers.

#include "DocumentFixture.h"
#include "KLImageHelper.h"
#include "KLSelectionMaskHelper.h"
#include "KLTextHelper.h"

#include <QtTest/QtTest>

namespace
{
// A 400 x 200 document with one text layer "Hi" in red.
KLDocumentInterface* ImageHelperTextDocument(DocumentFixture& fixture)
{
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(QSize(400, 200));
    document->CreateTextLayer(QStringLiteral("Text"), 1);
    document->SetLayerText(1, QStringLiteral("Hi"));
    QFont font;
    // A pixel size keeps the rendered text independent of the screen's DPI, unlike a point size.
    font.setPixelSize(40);
    document->SetLayerFont(1, font);
    document->SetLayerBrush(1, QBrush(QColor(255, 0, 0)));
    return document;
}
} // namespace

// Each test builds its own helper and, where it needs one, its own document, so none relies on the
// state or order of the others. The text layer is at index 1 throughout.
class tst_ImageHelper : public QObject
{
    Q_OBJECT

private slots:
    void drawImageRendersTheTextIntoTheLayer();
    void drawImageWithoutImageOnlyMovesTheLayer();
    void commandTransformPlacesTheLayerOnTheCanvas();
    void findSelectedCharOnEmptyText();
    void givenTextHelperOutlivesTheHelper();
    void conversionKeepsPictureAndMask();
};

void tst_ImageHelper::drawImageRendersTheTextIntoTheLayer()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = ImageHelperTextDocument(fixture);
    // Created after the document is set up, so it counts only the signals drawImage causes.
    QSignalSpy changed(document, &KLDocumentInterface::LayerDataChanged);
    KLImageHelper helper;
    helper.InitHelper(document, 1);
    // Starts as a scale by 2 with a shift of 5, so the identity check below proves that drawImage
    // resets the transform it is given by reference.
    QTransform result(2, 0, 0, 2, 5, 5);
    helper.drawImage(document, 1, QTransform(), result, false, false);
    QVERIFY(result.isIdentity());

    const KLDocumentInterface::Image& image = *document->GetLayerImage(1);
    QVERIFY(!image.IsEmpty());
    QCOMPARE(image.GetSize(), helper.GetLastImage().GetSize());
    QVERIFY(!KLSelectionMaskHelper::MakeImageTransparencyBorder(image, 0).isNull());
    // Opaque text pixels carry the brush colour.
    bool foundRed = false;
    // Looks for a single fully opaque pixel, since antialiased glyph edges have partial alpha and
    // would not match 0xFFFF0000 exactly. Both loops stop at the first hit.
    for (int y = 0; y < image.GetHeight() && !foundRed; ++y)
        for (int x = 0; x < image.GetWidth() && !foundRed; ++x)
            foundRed = quint32(image.GetColor(x, y)) == 0xFFFF0000u;
    QVERIFY(foundRed);
    // The layer's offset is a rectangle, and its size has to follow the newly rendered image.
    QCOMPARE(document->GetLayerOffset(1).size(), image.GetSize());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(helper.GetBaseRect().isEmpty(), false);
}

// The last argument of drawImage decides whether the picture is replaced. The first call passes
// false and renders; the second passes true and may only change the position.
void tst_ImageHelper::drawImageWithoutImageOnlyMovesTheLayer()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = ImageHelperTextDocument(fixture);
    KLImageHelper helper;
    helper.InitHelper(document, 1);
    QTransform result;
    helper.drawImage(document, 1, QTransform(), result, false, false);
    const QPoint first = document->GetLayerOffset(1).topLeft();
    // Held by value, because a reference would end up comparing the layer's image with itself
    // after the second call.
    const KLDocumentInterface::Image before = *document->GetLayerImage(1);

    // Identity transforms: the layer goes to the origin plus the text offset.
    QVERIFY(document->SetTextLayerOffset(1, QPoint(10, 5)));
    helper.drawImage(document, 1, QTransform(), result, false, true);
    // The text offset is added to the position: a layer first placed at (0, 0) would now be at
    // (10, 5). The stored text offset is not used up by this and still reads (10, 5).
    QCOMPARE(document->GetLayerOffset(1).topLeft(), first + QPoint(10, 5));
    QCOMPARE(document->GetTextLayerOffset(1), QPoint(10, 5));
    QCOMPARE(document->GetLayerImage(1)->GetSize(), before.GetSize());
    QCOMPARE(quint32(document->GetLayerImage(1)->GetColor(before.GetWidth() / 2, before.GetHeight() / 2)),
             quint32(before.GetColor(before.GetWidth() / 2, before.GetHeight() / 2)));
}

void tst_ImageHelper::commandTransformPlacesTheLayerOnTheCanvas()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = ImageHelperTextDocument(fixture);
    KLImageHelper helper;
    helper.InitHelper(document, 1);
    QPoint unused;
    // The rectangle mapped to (-30, 20) lies partly off the canvas.
    helper.ImageTextTransformForCommand(QRectF(0, 0, 100, 50), QTransform::fromTranslate(-30, 20), document, 1,
                                        QPoint(), unused, false);
    // The mapped rectangle spans x from -30 to 70 and y from 20 to 70. Its left edge is cut at the
    // canvas border, giving x = 0, while y = 20 lies inside the 200 pixel height and stays.
    QCOMPARE(document->GetLayerOffset(1).topLeft(), QPoint(0, 20));
    QVERIFY(!document->GetLayerImage(1)->IsEmpty());
}

void tst_ImageHelper::findSelectedCharOnEmptyText()
{
    DocumentFixture fixture;
    KLImageHelper helper;
    helper.InitHelper(0, false, 0.0, 0.0, 0.0, QString(), QFont(), QBrush(Qt::black));
    // Empty text has no character to select, which is reported as -1 rather than as index 0.
    QCOMPARE(helper.FindSelectedChar(QPoint(0, 0), QPoint(3, 3)), -1);
    helper.InitHelper(0, false, 0.0, 0.0, 0.0, QStringLiteral("abc"), QFont(), QBrush(Qt::black));
    // Far left of the text the first boundary is the nearest.
    QCOMPARE(helper.FindSelectedChar(QPoint(0, 0), QPoint(-500, 0)), 0);
}

void tst_ImageHelper::givenTextHelperOutlivesTheHelper()
{
    KLTextHelper text;
    {
        // The inner scope destroys the helper before the checks. A helper built on a given text
        // helper writes into that object and does not own it, so the text and the brush colour
        // must still be readable afterwards.
        KLImageHelper helper(text);
        helper.InitHelper(0, false, 0.0, 0.0, 0.0, QStringLiteral("kept"), QFont(), QBrush(Qt::blue));
    }
    QCOMPARE(text.GetText(), QStringLiteral("kept"));
    QCOMPARE(text.GetColor(), QColor(Qt::blue));
}

// Gives the layer distinctive properties, records them, converts it and compares. Everything
// checked carries over except the layer type and the blending mode, which goes back to 0.
void tst_ImageHelper::conversionKeepsPictureAndMask()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = ImageHelperTextDocument(fixture);
    KLImageHelper helper;
    helper.InitHelper(document, 1);
    QTransform result;
    // The layer must be rendered first, because the mask below takes its size from the layer's
    // rectangle and the picture is compared after the conversion.
    helper.drawImage(document, 1, QTransform(), result, false, false);
    // A mode other than 0, so that the reset by the conversion can be seen.
    QVERIFY(document->SetBlendingMode(1, 3));
    QVERIFY(document->SetOpacity(1, 0.5));
    // Opacity changes are applied by the parameter thread.
    QTRY_COMPARE(document->GetOpacity(1), 0.5);
    const QSize size = document->GetLayerOffset(1).size();
    KLDocumentInterface::Image mask = DocumentFixture::Filled(size, 0x40000000u);
    QVERIFY(document->CreateMask(1, mask, false));
    // Moves the mask away from its initial place, so a conversion that recreated it there would
    // fail the rectangle comparison.
    document->SetMaskOffset(1, QPoint(3, 4));
    const QRect maskRect = document->GetMaskOffset(1);
    const QString name = document->GetLayerName(1);
    const QString uid = document->GetLayerUID(1);
    const QRect layerRect = document->GetLayerOffset(1);
    // Set after the other edits, so the conversion runs on a layer with lock flags; it must
    // succeed all the same and leave them in place.
    QVERIFY(document->SetLockFlags(1, 0x03));
    // A copy taken before the conversion, since the layer's own image may be replaced by it.
    const KLDocumentInterface::Image picture = *document->GetLayerImage(1);

    QSignalSpy changed(document, &KLDocumentInterface::LayerDataChanged);
    QVERIFY(document->ConvertTextToImageLayer(1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(document->GetLayerType(1), KLDocumentInterface::RasterLayer);
    QCOMPARE(document->GetBlendingMode(1), 0u);
    QCOMPARE(document->GetOpacity(1), 0.5);
    QCOMPARE(document->GetLayerName(1), name);
    QCOMPARE(document->GetLayerUID(1), uid);
    QCOMPARE(document->GetLayerOffset(1), layerRect);
    QCOMPARE(document->GetLockFlags(1), 0x03u);
    QVERIFY(document->GetVisible(1));
    QVERIFY(document->HasMask(1));
    QVERIFY(document->GetMaskEnabled(1));
    QCOMPARE(quint32(document->GetLayerImage(1)->GetColor(size.width() / 2, size.height() / 2)),
             quint32(picture.GetColor(size.width() / 2, size.height() / 2)));
    // The mask, its place and its type stay with the layer.
    QCOMPARE(document->GetMaskOffset(1), maskRect);
    QCOMPARE(quint32(document->GetMaskImage(1)->GetColor(1, 1)), 0x40000000u);
    // Starts as the opposite of the false passed to CreateMask, so the comparison can only pass if
    // GetMaskType really writes the value.
    bool maskType = true;
    QVERIFY(document->GetMaskType(1, maskType));
    QCOMPARE(maskType, false);
    // Layer 1 is a raster layer by now, so a second conversion is refused, as it is for layer 0.
    QVERIFY(!document->ConvertTextToImageLayer(1));
    QVERIFY(!document->ConvertTextToImageLayer(0));
}

VARNEX_TEST_MAIN(tst_ImageHelper)
#include "tst_imagehelper.moc"
