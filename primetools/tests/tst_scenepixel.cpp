// Scene coordinates to document pixels, pixel centres and the document's edges.
#include "KLScenePixel.h"

// Checks KLScenePixel's conversions between scene coordinates and pixels, and its document bounds
// test. Qt Test runs each slot once per row of the table built by its "_data" partner, and QFETCH
// reads columns by name, so names and types must agree in both.
class tst_ScenePixel : public QObject
{
    Q_OBJECT
private slots:
    void coordinate_data()
    {
        QTest::addColumn<double>("coordinate");
        QTest::addColumn<int>("pixel");
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("0.999") << 0.999 << 0;
        QTest::newRow("1") << 1.0 << 1;
        // Just left of the document still counts as column 0.
        QTest::newRow("-0.0005") << -0.0005 << 0;
        // The tolerance ends between -0.0005 and -0.001; from there on values round down, so
        // -1.001 gives -2.
        QTest::newRow("-0.001") << -0.001 << -1;
        QTest::newRow("-1.001") << -1.001 << -2;
    }

    void coordinate()
    {
        QFETCH(double, coordinate);
        QFETCH(int, pixel);
        QCOMPARE(KLScenePixel::ToPixel(coordinate), pixel);
        // The expected y comes from the scalar overload, so this checks only that both overloads
        // agree and x and y keep their places.
        QCOMPARE(KLScenePixel::ToPixel(QPointF(coordinate, -coordinate)),
                 QPoint(pixel, KLScenePixel::ToPixel(-coordinate)));
    }

    void centre_data()
    {
        QTest::addColumn<int>("pixel");
        QTest::addColumn<double>("centre");
        QTest::newRow("0") << 0 << 0.5;
        QTest::newRow("5") << 5 << 5.5;
        // Below zero the half is subtracted: -1 gives -1.5, not -0.5.
        QTest::newRow("-1") << -1 << -1.5;
    }

    void centre()
    {
        QFETCH(int, pixel);
        QFETCH(double, centre);
        QCOMPARE(KLScenePixel::PixelCentre(pixel), centre);
        QCOMPARE(KLScenePixel::PixelCentre(QPoint(pixel, 0)), QPointF(centre, 0.5));
    }

    void onDocument_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("on");
        const QSize size(64, 48);
        QTest::newRow("origin") << QPoint(0, 0) << true;
        // Width and height are exclusive: (63, 47) is the last pixel of 64 x 48.
        QTest::newRow("w - 1, h - 1") << QPoint(size.width() - 1, size.height() - 1) << true;
        QTest::newRow("w") << QPoint(size.width(), 0) << false;
        QTest::newRow("h") << QPoint(0, size.height()) << false;
        QTest::newRow("-1, 0") << QPoint(-1, 0) << false;
        QTest::newRow("0, -1") << QPoint(0, -1) << false;
    }

    void onDocument()
    {
        QFETCH(QPoint, pixel);
        QFETCH(bool, on);
        QCOMPARE(KLScenePixel::IsOnDocument(pixel, QSize(64, 48)), on);
    }
};

VARNEX_TEST_MAIN(tst_ScenePixel)
#include "tst_scenepixel.moc"
