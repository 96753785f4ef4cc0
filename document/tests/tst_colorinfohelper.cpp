// Average colours of known patches, with and without a display transform.

#include "DocumentFixture.h"
#include "KLColorInfoHelper.h"
#include "KLColorTransformBase.h"

#include <QtTest/QtTest>

namespace
{
// Makes every pixel whose red byte is 11 transparent.
class ColorInfoDropRed11 : public KLColorTransformBase
{
public:
    using KLColorTransformBase::operator();
    using KLColorTransformBase::Invert;
    void operator()(void* pixels, unsigned length) const override
    {
        auto* pixel = static_cast<KLRGBA32i*>(pixels);
        // Length counts bytes, four to a pixel, so 12 bytes are three pixels. Each one goes
        // through the single-pixel overload, which keeps the rule in one place.
        for (unsigned i = 0; i < length / 4; ++i)
            (*this)(pixel[i]);
    }
    void operator()(KLRGBA32i& pixel) const override
    {
        if (pixel.r == 11)
            pixel = KLRGBA32i();
    }
    void Invert(void*, unsigned) const override {}
};

// A 40 x 30 document with a 20 x 20 layer at (5, 5) holding two opaque pixels
// (red 10, green 20, blue 30) at document (10, 10) and (red 11, green 21,
// blue 31) at (11, 10).
KLDocumentInterface* ColorInfoDocument(DocumentFixture& fixture)
{
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(QSize(40, 30));
    KLDocumentInterface::Image layer(20, 20);
    // The packed value holds alpha, red, green and blue from the top byte down, so 0xFF0A141E is
    // opaque (10, 20, 30). Positions here are the layer's own; the offset (5, 5) given to AddLayer
    // shifts them.
    layer.SetColor(5, 5, KLRGBA32i(0xFF0A141Eu));
    layer.SetColor(6, 5, KLRGBA32i(0xFF0B151Fu));
    // Half-transparent red at document (5, 5), the layer's corner. Of the points tested, only the
    // row centred on (4, 4) reaches it.
    layer.SetColor(0, 0, KLRGBA32i(0x80FF0000u));
    document->AddLayer(QStringLiteral("Layer"), layer, QPoint(5, 5), 0, 1.0, 1);
    return document;
}

// With alpha 0 this still gives a valid RGB colour, which QColor does not count as equal to a
// default, invalid one.
QColor ColorInfoRgba(int red, int green, int blue, int alpha)
{
    QColor colour;
    colour.setRgb(red, green, blue, alpha);
    return colour;
}
} // namespace

class tst_ColorInfoHelper : public QObject
{
    Q_OBJECT

private slots:
    void withoutDocumentTheColourIsInvalid();
    void averages_data();
    void averages();
    void transformLeavesOutPixelsItMakesTransparent();
};

void tst_ColorInfoHelper::withoutDocumentTheColourIsInvalid()
{
    QVERIFY(!KLColorInfoHelper::AverageColor(nullptr, 1, QPoint(0, 0), 1).isValid());
    QVERIFY(!KLColorInfoHelper::AverageColor(nullptr, 1, QPoint(0, 0), 1, ColorInfoDropRed11()).isValid());
}

void tst_ColorInfoHelper::averages_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("negative radius") << QPoint(10, 10) << -1 << ColorInfoRgba(0, 0, 0, 0);
    QTest::newRow("radius 0 on a pixel") << QPoint(10, 10) << 0 << ColorInfoRgba(10, 20, 30, 255);
    QTest::newRow("radius 0 transparent") << QPoint(12, 12) << 0 << ColorInfoRgba(0, 0, 0, 0);
    QTest::newRow("radius 0 outside the layer") << QPoint(1, 1) << 0 << ColorInfoRgba(0, 0, 0, 0);
    // The window spans x 9 to 11, so red is (10 + 11) / 2 = 10. Alpha stays 255 because the seven
    // transparent pixels do not count in the average.
    QTest::newRow("two pixels truncate") << QPoint(10, 10) << 1 << ColorInfoRgba(10, 20, 30, 255);
    // The window spans 3 to 5 on both axes and meets the layer at (5, 5) alone, so that pixel's
    // colour and alpha 0x80 = 128 come back undiluted.
    QTest::newRow("partly outside the layer") << QPoint(4, 4) << 1 << ColorInfoRgba(255, 0, 0, 128);
}

void tst_ColorInfoHelper::averages()
{
    QFETCH(QPoint, point);
    QFETCH(int, radius);
    QFETCH(QColor, expected);
    DocumentFixture fixture;
    KLDocumentInterface* document = ColorInfoDocument(fixture);
    QCOMPARE(KLColorInfoHelper::AverageColor(document, 1, point, radius), expected);
}

void tst_ColorInfoHelper::transformLeavesOutPixelsItMakesTransparent()
{
    DocumentFixture fixture;
    KLDocumentInterface* document = ColorInfoDocument(fixture);
    const QColor both = KLColorInfoHelper::AverageColor(document, 1, QPoint(11, 10), 1);
    QCOMPARE(both, ColorInfoRgba(10, 20, 30, 255));
    // With (12, 22, 30) beside (11, 21, 31), the transform leaves only the first.
    KLDocumentInterface::Image layer = *document->GetLayerImage(1);
    layer.SetColor(5, 5, KLRGBA32i(0xFF0C161Eu));
    document->SetLayerImage(1, layer);
    QCOMPARE(KLColorInfoHelper::AverageColor(document, 1, QPoint(11, 10), 1),
             ColorInfoRgba(11, 21, 30, 255));
    // The pixels are transformed before they are averaged. Applied to the average (11, 21, 30)
    // instead, the transform would see red 11 and make the whole result transparent.
    QCOMPARE(KLColorInfoHelper::AverageColor(document, 1, QPoint(11, 10), 1, ColorInfoDropRed11()),
             ColorInfoRgba(12, 22, 30, 255));
}

VARNEX_TEST_MAIN(tst_ColorInfoHelper)
#include "tst_colorinfohelper.moc"
