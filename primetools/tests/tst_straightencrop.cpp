// The arithmetic behind the ruler's straightening: the rotation chosen for a
// measured angle, the crop of the turned document with its transform, and
// the projection onto a line that the Shift snapping uses.
#include "colorpickerprivate/Ruler_p.h"
#include "transformationtoolprivate/ProjectPointOntoLine.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

namespace StraightenCropTest
{
// The tolerance applies to each axis separately. A coordinate that is not a number fails the
// comparison, so a broken transform cannot pass as near.
bool NearPoint(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}
} // namespace StraightenCropTest

// The functions under test are plain calculations, so the rows need no document, view or tool.
class tst_StraightenCrop : public QObject
{
    Q_OBJECT
private slots:
    // The expected sizes keep the document's proportions, shrunk until the crop fits inside the
    // turned document. Fractions are dropped, and an odd width then goes up to the next even
    // number while the height may stay odd. For 5 degrees on 640 x 480 the factor is about 0.899:
    // 575.3 becomes 576 and 431.5 becomes 431.
    void crop_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<QSize>("document");
        QTest::addColumn<QSize>("crop");
        QTest::newRow("0 on 100 x 100") << 0.0 << QSize(100, 100) << QSize(100, 100);
        QTest::newRow("0 on 1000 x 800") << 0.0 << QSize(1000, 800) << QSize(1000, 800);
        QTest::newRow("0 on 101 x 100, even width") << 0.0 << QSize(101, 100) << QSize(102, 100);
        QTest::newRow("10 on 1000 x 800") << 10.0 << QSize(1000, 800) << QSize(832, 665);
        // A turn the other way by the same amount must give the same crop, hence the pairs that
        // add up to 360.
        QTest::newRow("350 on 1000 x 800") << 350.0 << QSize(1000, 800) << QSize(832, 665);
        QTest::newRow("5 on 640 x 480") << 5.0 << QSize(640, 480) << QSize(576, 431);
        QTest::newRow("355 on 640 x 480") << 355.0 << QSize(640, 480) << QSize(576, 431);
        QTest::newRow("45 on 100 x 100") << 45.0 << QSize(100, 100) << QSize(70, 70);
        QTest::newRow("30 on 1000 x 500") << 30.0 << QSize(1000, 500) << QSize(536, 267);
        QTest::newRow("330 on 1000 x 500") << 330.0 << QSize(1000, 500) << QSize(536, 267);
        QTest::newRow("360 is no turn") << 360.0 << QSize(1000, 800) << QSize(1000, 800);
        QTest::newRow("a quarter turn keeps the axes") << 90.0 << QSize(100, 100) << QSize(100, 100);
        QTest::newRow("half a turn on 1000 x 800") << 180.0 << QSize(1000, 800) << QSize(1000, 800);
        QTest::newRow("200 on 1000 x 800") << 200.0 << QSize(1000, 800) << QSize(732, 585);
        // Making the width even can make the crop wider than the document: 1 becomes 2.
        QTest::newRow("one pixel") << 0.0 << QSize(1, 1) << QSize(2, 1);
    }
    void crop()
    {
        QFETCH(double, r);
        QFETCH(QSize, document);
        QFETCH(QSize, crop);
        QTransform transform;
        const QRect rect = ComputeStraightenCrop(r, document.width(), document.height(), transform);
        QCOMPARE(rect.topLeft(), QPoint(0, 0));
        QCOMPARE(rect.size(), crop);
        // The document's centre lands on the crop's centre.
        const QPointF centre = transform.map(QPointF(document.width() / 2.0, document.height() / 2.0));
        QVERIFY2(StraightenCropTest::NearPoint(centre, QPointF(crop.width() / 2.0, crop.height() / 2.0), 1e-6),
                 qPrintable(QStringLiteral("%1, %2").arg(centre.x()).arg(centre.y())));
        // A turn by r: the document's x axis goes to angle r (clockwise).
        const QLineF axis(transform.map(QPointF(0, 0)), transform.map(QPointF(1, 0)));
        // QLineF measures angles counter-clockwise, so a clockwise turn by 10 reads as 350. The
        // outer remainder brings the 360 that results from r = 0 or r = 360 back to 0.
        const double expected = std::fmod(360.0 - std::fmod(r, 360.0), 360.0);
        // Rounding can leave the measured angle just below 360 when 0 is expected, so a difference
        // of almost a full circle counts as equal too.
        QVERIFY2(std::abs(axis.angle() - expected) < 1e-6 || std::abs(axis.angle() - expected) > 360 - 1e-6,
                 qPrintable(QString::number(axis.angle())));
    }

    void identityWhenNothingTurns_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        // The widths are even on purpose, as an odd one would add a shift of half a pixel.
        QTest::newRow("0") << 0.0 << 1000 << 800;
        QTest::newRow("360") << 360.0 << 1000 << 800;
    }
    void identityWhenNothingTurns()
    {
        QFETCH(double, r);
        QFETCH(int, w);
        QFETCH(int, h);
        // The transform starts with a scale and an offset, which shows that the function replaces
        // its contents rather than adding to them.
        QTransform transform(2, 0, 0, 2, 5, 5);
        ComputeStraightenCrop(r, w, h, transform);
        QVERIFY(transform.isIdentity());
    }

    // The crop is 102 wide for a document of 101, so the centre moves from 50.5 to 51. The height
    // of 100 is already the crop's height and needs no shift.
    void halfPixelShiftForAnOddWidth()
    {
        QTransform transform;
        ComputeStraightenCrop(0, 101, 100, transform);
        QVERIFY(StraightenCropTest::NearPoint(transform.map(QPointF(0, 0)), QPointF(0.5, 0)));
        // A pure translation is required: no trace of a rotation or scale may remain in the
        // matrix.
        QCOMPARE(transform.type(), QTransform::TxTranslate);
    }

    // Both ends of the range from 0 to 360 are accepted, so these rows lie just outside it.
    void refusedInputs_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("below 0") << -0.5 << 100 << 100;
        QTest::newRow("above 360") << 360.5 << 100 << 100;
        // Every ordered comparison with this value is false, so a check for r below 0 or above 360
        // alone would let it through.
        QTest::newRow("not a number") << std::nan("") << 100 << 100;
        QTest::newRow("infinite") << inf << 100 << 100;
        QTest::newRow("width 0") << 10.0 << 0 << 100;
        QTest::newRow("height 0") << 10.0 << 100 << 0;
        QTest::newRow("negative size") << 10.0 << -5 << -5;
        // The largest int is odd, and the next even width no longer fits the type.
        QTest::newRow("width beyond int") << 0.0 << std::numeric_limits<int>::max() << 1;
    }
    void refusedInputs()
    {
        QFETCH(double, r);
        QFETCH(int, w);
        QFETCH(int, h);
        // A refusal must also reset the caller's transform, so it starts out as something other
        // than the identity.
        QTransform transform(3, 0, 0, 3, 1, 1);
        const QRect rect = ComputeStraightenCrop(r, w, h, transform);
        QVERIFY(rect.isEmpty());
        QCOMPARE(rect, QRect(0, 0, 0, 0));
        QCOMPARE(rect.right(), -1);
        QVERIFY(transform.isIdentity());
    }

    // The line is turned to the nearer axis: 80 needs 10 degrees counter-clockwise to stand
    // upright, which is 350 clockwise. Halfway cases go to the horizontal, as 135 turned by 315
    // ends at 180.
    void rotation_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("r");
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("10") << 10.0 << 10.0;
        QTest::newRow("-10") << 350.0 << 350.0;
        QTest::newRow("45") << 45.0 << 45.0;
        QTest::newRow("-45") << 315.0 << 315.0;
        QTest::newRow("80") << 80.0 << 350.0;
        QTest::newRow("-80") << 280.0 << 10.0;
        // No turn is written as 360 here and for 180, but as 0 for a measured 0. The crop treats
        // both as no rotation.
        QTest::newRow("90, already vertical") << 90.0 << 360.0;
        QTest::newRow("100") << 100.0 << 10.0;
        QTest::newRow("-100") << 260.0 << 350.0;
        QTest::newRow("135") << 135.0 << 315.0;
        QTest::newRow("-135") << 225.0 << 45.0;
        QTest::newRow("170") << 170.0 << 350.0;
        QTest::newRow("-170") << 190.0 << 10.0;
        QTest::newRow("right to left") << 180.0 << 360.0;
    }
    void rotation()
    {
        QFETCH(double, a);
        QFETCH(double, r);
        QCOMPARE(StraightenRotation(a), r);
    }

    void projection_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("direction");
        QTest::addColumn<QPointF>("linePoint");
        QTest::addColumn<QPointF>("projected");
        QTest::newRow("onto the x axis") << QPointF(5, 5) << QPointF(1, 0) << QPointF(0, 0) << QPointF(5, 0);
        // The direction has no unit length, so the dot product 3 + 1 = 4 is divided by the squared
        // length 2, giving (2, 2).
        QTest::newRow("onto a diagonal") << QPointF(3, 1) << QPointF(1, 1) << QPointF(0, 0) << QPointF(2, 2);
        // Relative to the line's point the offset is (4.5, 7.5). The dot product -30 over the
        // squared length 16 is -1.875, which times (0, -4) gives 7.5, and 1.5 + 7.5 = 9.
        QTest::newRow("long direction, shifted line")
            << QPointF(7, 9) << QPointF(0, -4) << QPointF(2.5, 1.5) << QPointF(2.5, 9);
        QTest::newRow("a point on the line") << QPointF(4, 4) << QPointF(-1, -1) << QPointF(1, 1) << QPointF(4, 4);
    }
    void projection()
    {
        QFETCH(QPointF, point);
        QFETCH(QPointF, direction);
        QFETCH(QPointF, linePoint);
        QFETCH(QPointF, projected);
        QVERIFY(StraightenCropTest::NearPoint(ProjectPointOntoLine(point, direction, linePoint), projected));
    }

    // A zero direction has a squared length of 0 to divide by. The function then logs a message
    // and falls back to the line's own point.
    void projectionWithoutDirection()
    {
        // The expectation has to be registered before the call, and the test fails if the message
        // does not come. The pattern leaves the build date open, since it changes.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Build date=.*TransformationTool_p\"\\. Arithmetic error\\.$")));
        QCOMPARE(ProjectPointOntoLine(QPointF(5, 5), QPointF(0, 0), QPointF(1, 2)), QPointF(1, 2));
    }
};

VARNEX_TEST_MAIN(tst_StraightenCrop)
#include "tst_straightencrop.moc"
