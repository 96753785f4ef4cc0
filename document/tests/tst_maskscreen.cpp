// The mask picture shown while the viewport is attached to a layer mask: mask
// values blended from black to white, the document outside the mask in the
// colour of the mask type, the frame, scrolling, and layers that have no mask
// or no longer exist.

#include "ViewportFixture.h"

using namespace ViewportFixture;

namespace
{
const QSize MaskScreenDocument(40, 30);

// A mask whose alpha at (x, y) is value(x, y).
template <class Value>
DocumentFixture::Image MaskScreenMask(const QSize& size, Value value)
{
    DocumentFixture::Image mask(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            mask.SetColor(x, y, KLRGBA32i(quint32(value(x, y) & 0xFF) << 24));
    return mask;
}

// A composed document with two layers; layer 1 gets the mask at the position.
KLDocumentInterface* MaskScreenDocumentWith(DocumentFixture& fixture, const DocumentFixture::Image& mask,
                                            const QPoint& position, bool maskType)
{
    KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(MaskScreenDocument));
    if (!document)
        return nullptr;
    const bool composed = Recomposed(document,
                                     [&]
                                     {
                                         document->AddLayer(QStringLiteral("Second"),
                                                            DocumentFixture::Filled(MaskScreenDocument, 0xFF102030u));
                                         document->CreateMask(1, mask, maskType);
                                         document->SetMaskOffset(1, position);
                                     });
    return composed ? document : nullptr;
}

QRgb MaskScreenGrey(int v)
{
    return qRgb(v, v, v);
}
} // namespace

class TestMaskScreen : public QObject
{
    Q_OBJECT

private slots:
    void maskValuesBlendFromBlackToWhite_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("grey");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("127") << 127 << 127;
        QTest::newRow("128") << 128 << 128;
        QTest::newRow("254") << 254 << 254;
        QTest::newRow("255") << 255 << 255;
    }
    void maskValuesBlendFromBlackToWhite()
    {
        QFETCH(int, value);
        QFETCH(int, grey);
        DocumentFixture fixture;
        KLDocumentInterface* document = MaskScreenDocumentWith(
            fixture, MaskScreenMask(MaskScreenDocument, [value](int, int) { return value; }), QPoint(0, 0), false);
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, QSize(60, 50), 1.0, QPoint(-10, -10));
        viewport.AttachToMask(1);
        Settle();
        QCOMPARE(viewport.GetAttachedMaskLayer(), document->GetLayerUID(1));
        const QImage screen = ScreenImage(viewport);
        for (const QPoint& p : {QPoint(10, 10), QPoint(30, 25), QPoint(49, 39)})
            QCOMPARE(screen.pixel(p), MaskScreenGrey(grey));
    }

    void outsideTheMaskTheTypeDecides_data()
    {
        QTest::addColumn<QSize>("maskSize");
        QTest::addColumn<bool>("maskType");
        QTest::addColumn<QRgb>("outside");
        QTest::newRow("revealing type") << QSize(10, 10) << true << MaskScreenGrey(255);
        QTest::newRow("hiding type") << QSize(10, 10) << false << MaskScreenGrey(0);
        // An empty mask image has no rectangle: the mask covers the document
        // and, having no pixels, shows the outside colour everywhere.
        QTest::newRow("empty mask, revealing") << QSize(0, 0) << true << MaskScreenGrey(255);
        QTest::newRow("empty mask, hiding") << QSize(0, 0) << false << MaskScreenGrey(0);
    }
    void outsideTheMaskTheTypeDecides()
    {
        QFETCH(QSize, maskSize);
        QFETCH(bool, maskType);
        QFETCH(QRgb, outside);
        DocumentFixture fixture;
        KLDocumentInterface* document = MaskScreenDocumentWith(
            fixture, MaskScreenMask(maskSize, [](int, int) { return 128; }), QPoint(5, 5), maskType);
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, QSize(40, 30), 1.0, QPoint(0, 0));
        viewport.AttachToMask(1);
        Settle();
        const QImage screen = ScreenImage(viewport);
        const QRect maskRect(QPoint(5, 5), maskSize);
        for (int y = 0; y < 30; ++y)
        {
            for (int x = 0; x < 40; ++x)
            {
                const QRgb expected = maskRect.contains(x, y) ? MaskScreenGrey(128) : outside;
                if (screen.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1,%2) is %3").arg(x).arg(y).arg(screen.pixel(x, y), 8, 16)));
            }
        }
    }

    void frameAroundTheDocument()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = MaskScreenDocumentWith(
            fixture, MaskScreenMask(MaskScreenDocument, [](int, int) { return 255; }), QPoint(0, 0), false);
        QVERIFY(document);
        KLViewport viewport;
        // The document lies at (20, 20)-(59, 49) of the picture.
        Show(viewport, document, QSize(80, 70), 1.0, QPoint(-20, -20));
        viewport.AttachToMask(1);
        Settle();
        const QImage screen = ScreenImage(viewport);
        const QRgb black = qRgb(0, 0, 0);
        // Along the middle row and column: 6 black pixels from 3 to 8 pixels
        // outside each edge, nothing nearer or farther.
        for (int d = 1; d <= 12; ++d)
        {
            const bool frame = d >= 4 && d <= 9;
            const QRgb expected = frame ? black : 0u;
            QCOMPARE(screen.pixel(20 - d, 35), expected);
            QCOMPARE(screen.pixel(59 + d, 35), expected);
            QCOMPARE(screen.pixel(40, 20 - d), expected);
            QCOMPARE(screen.pixel(40, 49 + d), expected);
        }
        QCOMPARE(screen.pixel(20, 35), MaskScreenGrey(255));
    }

    void scrollSeriesEndAsAFreshRender_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("maskType");
        QTest::newRow("scale 1") << 1.0 << false;
        QTest::newRow("scale 0.4") << 0.4 << true;
        QTest::newRow("scale 3") << 3.0 << true;
    }
    void scrollSeriesEndAsAFreshRender()
    {
        QFETCH(double, scale);
        QFETCH(bool, maskType);
        DocumentFixture fixture;
        KLDocumentInterface* document =
            MaskScreenDocumentWith(fixture, MaskScreenMask(QSize(25, 20), [](int x, int y) { return x * 7 + y * 13; }),
                                   QPoint(9, -4), maskType);
        QVERIFY(document);
        const QSize viewSize(30, 25);
        KLViewport scrolled;
        Show(scrolled, document, viewSize, scale, QPoint(-15, -15));
        scrolled.AttachToMask(1);
        Settle();
        const QList<QPoint> positions{QPoint(-3, 2),  QPoint(10, 9),  QPoint(200, 8), QPoint(12, -20),
                                      QPoint(40, 40), QPoint(39, 41), QPoint(5, 5),   QPoint(-29, 24)};
        for (int i = 0; i < positions.size(); ++i)
        {
            scrolled.ScrollContents(positions.at(i));
            if (i % 3 == 0)
                Settle();
        }
        Settle();
        KLViewport fresh;
        Show(fresh, document, viewSize, scale, positions.last());
        fresh.AttachToMask(1);
        Settle();
        QCOMPARE(ScreenImage(scrolled), ScreenImage(fresh));
    }

    void anotherLayerOrNone()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = MaskScreenDocumentWith(
            fixture, MaskScreenMask(MaskScreenDocument, [](int, int) { return 200; }), QPoint(0, 0), false);
        QVERIFY(document);
        QVERIFY(Recomposed(
            document,
            [&] { document->CreateMask(2, MaskScreenMask(MaskScreenDocument, [](int, int) { return 60; }), false); }));
        KLViewport viewport;
        Show(viewport, document, QSize(40, 30), 1.0, QPoint(0, 0));
        viewport.AttachToMask(1);
        Settle();
        QCOMPARE(ScreenImage(viewport).pixel(20, 15), MaskScreenGrey(200));
        // The same document, another layer: its mask is shown.
        viewport.AttachToMask(2);
        Settle();
        QCOMPARE(viewport.GetAttachedMaskLayer(), document->GetLayerUID(2));
        QCOMPARE(ScreenImage(viewport).pixel(20, 15), MaskScreenGrey(60));
        // A layer that does not exist: no mask, the outside colour.
        viewport.AttachToMask(99);
        Settle();
        QVERIFY(viewport.GetAttachedMaskLayer().isEmpty());
        QCOMPARE(ScreenImage(viewport).pixel(20, 15), MaskScreenGrey(0));
        // The shown layer deleted: its mask is gone with it.
        viewport.AttachToMask(1);
        Settle();
        QCOMPARE(ScreenImage(viewport).pixel(20, 15), MaskScreenGrey(200));
        bool deleted = false;
        QVERIFY(Recomposed(document, [&] { deleted = document->DeleteLayer(1); }));
        QVERIFY(deleted);
        QCOMPARE(ScreenImage(viewport).pixel(20, 15), MaskScreenGrey(0));
        // Back to the document.
        viewport.DetachFromMask();
        Settle();
        QVERIFY(viewport.GetAttachedMaskLayer().isEmpty());
        KLViewport fresh;
        Show(fresh, document, QSize(40, 30), 1.0, QPoint(0, 0));
        QCOMPARE(ScreenImage(viewport), ScreenImage(fresh));
    }
};

VARNEX_TEST_MAIN(TestMaskScreen)
#include "tst_maskscreen.moc"
