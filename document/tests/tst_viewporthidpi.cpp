// The viewport on a screen of device pixel ratio 2: pictures of twice the
// view's size in device pixels, marked with the ratio, the scroll position
// taken times two, and the selection picture merged over the document 1:1.

#include "ViewportFixture.h"

using namespace ViewportFixture;

namespace
{
void ViewportHiDpiSetUp()
{
    qputenv("QT_SCALE_FACTOR", "2");
}
} // namespace

class TestViewportHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void picturesInDevicePixels_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("1, centred") << 1.0 << QPoint(-5, -7);
        QTest::newRow("2.5, scrolled") << 2.5 << QPoint(30, 11);
        QTest::newRow("0.5, centred") << 0.5 << QPoint(-20, -12);
    }
    void picturesInDevicePixels()
    {
        QFETCH(double, scale);
        QFETCH(QPoint, position);
        DocumentFixture fixture;
        const QSize documentSize(60, 40);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, QSize(50, 40), scale, position);
        QCOMPARE(viewport.Screen().devicePixelRatio(), 2.0);
        QCOMPARE(viewport.Screen().size(), QSize(100, 80));
        QString message;
        QVERIFY2(FollowsMapping(ScreenImage(viewport), position * 2, documentSize, scale, &message),
                 qPrintable(message));
        // Scrolling by a strip: the same picture as a fresh one.
        viewport.ScrollContents(position + QPoint(7, -3));
        Settle();
        QVERIFY2(FollowsMapping(ScreenImage(viewport), (position + QPoint(7, -3)) * 2, documentSize, scale, &message),
                 qPrintable(message));
    }

    void selectionMergedOneToOne()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DocumentFixture::Filled(QSize(60, 50), 0xFFFF0000u));
        QVERIFY(document);
        Select(document, SelectionOf(QSize(10, 10), 255), QPoint(20, 15));
        KLViewport viewport;
        viewport.EnableSelectionAnts(true);
        Show(viewport, document, QSize(30, 25), 1.0, QPoint(0, 0));
        const QImage painted = Differing(ScreenImage(viewport), 0xFFFF0000u);
        QCOMPARE(painted.size(), QSize(60, 50));
        // The square covers device pixels (20, 15)-(29, 24); its outline, drawn
        // with a pen of two device pixels, lies on its boundary and nowhere else.
        const QRect band(18, 13, 14, 14);
        const QRect inner(22, 17, 6, 6);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x)
                if (painted.pixel(x, y) && (!band.contains(x, y) || inner.contains(x, y)))
                    QFAIL(qPrintable(QStringLiteral("(%1,%2) painted").arg(x).arg(y)));
        for (int k = 0; k < 10; ++k)
        {
            QVERIFY(painted.pixel(19, 15 + k) || painted.pixel(20, 15 + k));
            QVERIFY(painted.pixel(29, 15 + k) || painted.pixel(30, 15 + k));
            QVERIFY(painted.pixel(20 + k, 14) || painted.pixel(20 + k, 15));
            QVERIFY(painted.pixel(20 + k, 24) || painted.pixel(20 + k, 25));
        }
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(TestViewportHiDpi, ViewportHiDpiSetUp)
#include "tst_viewporthidpi.moc"
