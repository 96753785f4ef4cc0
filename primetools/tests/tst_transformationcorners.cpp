// The frame's transformation from its four corners: the perspective mapping
// of the initial rectangle onto them, the identity for a degenerate
// quadrilateral.
#include "transformationtoolprivate/TransformFromCorners.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>


// Builds a transformation from four corner points and compares its effect on sample points with a
// transformation written out by hand. The data rows hold affine cases, where the expected matrix
// is easy to state, and a separate test collapses the corners into one point.
class tst_TransformationCorners : public QObject
{
    Q_OBJECT

private slots:
    void cornersGiveTheMapping_data()
    {
        QTest::addColumn<QPolygonF>("corners");
        QTest::addColumn<QTransform>("expected");
        QTest::newRow("unchanged") << QPolygonF({{0, 0}, {100, 0}, {100, 50}, {0, 50}}) << QTransform();
        // The left factor applies first: (100, 50) is scaled to (150, 50), then moved to (160,
        // 55).
        QTest::newRow("scaled and moved") << QPolygonF({{10, 5}, {160, 5}, {160, 55}, {10, 55}})
                                          << QTransform::fromScale(1.5, 1) * QTransform::fromTranslate(10, 5);
        // Here x becomes 100 - x, so (30, 20) maps to (70, 20).
        QTest::newRow("mirrored") << QPolygonF({{100, 0}, {0, 0}, {0, 50}, {100, 50}})
                                  << QTransform(-1, 0, 0, 1, 100, 0);
    }

    void cornersGiveTheMapping()
    {
        QFETCH(QPolygonF, corners);
        QFETCH(QTransform, expected);
        const QTransform transform =
            TransformFromCorners(QSizeF(100, 50), corners.at(0), corners.at(1), corners.at(2), corners.at(3), 1);
        // The fifth point lies inside the rectangle, so the mapping is checked between the corners
        // too.
        for (const QPointF& p : {QPointF(0, 0), QPointF(100, 0), QPointF(100, 50), QPointF(0, 50), QPointF(30, 20)})
        {
            const QPointF got = transform.map(p);
            const QPointF want = expected.map(p);
            QVERIFY2(qAbs(got.x() - want.x()) < 1e-9 && qAbs(got.y() - want.y()) < 1e-9,
                     qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        }
    }

    void degenerateCornersGiveTheIdentity()
    {
        // Must precede the call, since the expected message is registered in advance; the test
        // also fails if it never arrives.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("TransformationTool_p\"\\. Transformation error\\.$")));
        const QPointF point(20, 20);
        QCOMPARE(TransformFromCorners(QSizeF(100, 50), point, point, point, point, 1), QTransform());
    }
};

VARNEX_TEST_MAIN(tst_TransformationCorners)
#include "tst_transformationcorners.moc"
