// The transformation tool's rotation with Shift on a shown view: the frame
// turns about its reference point in whole steps of 15 degrees, counted from
// where the last step ended, in both directions alike; a mouse turn of less
// than a step leaves it.
#include "TransformationTestSupport.h"

#include <QtWidgets/QAction>

#include <cmath>

namespace
{
// The corners of the untransformed 100 x 50 frame turned by angle degrees
// (clockwise on the screen) about its centre.
QPolygonF StepsTurnedFrame(double angle)
{
    const QTransform turn = QTransform().translate(50, 25).rotate(angle).translate(-50, -25);
    return turn.map(QPolygonF({{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
}

bool StepsSameCorners(const QPolygonF& got, const QPolygonF& want)
{
    for (int k = 0; k < 4; ++k)
    {
        if (std::abs(got.at(k).x() - want.at(k).x()) > 1e-9 || std::abs(got.at(k).y() - want.at(k).y()) > 1e-9)
            return false;
    }
    return true;
}

// The point at angle degrees (counter-clockwise on the screen) and 60 pixels
// from the frame's centre, outside the frame.
QPointF StepsAround(double angle)
{
    const double radians = angle * M_PI / 180;
    return QPointF(50 + 60 * std::cos(radians), 25 - 60 * std::sin(radians));
}
} // namespace

class tst_TransformationSteps : public QObject
{
    Q_OBJECT

private slots:
    void shiftTurnsInWholeSteps_data()
    {
        // The mouse goes round the frame's centre through these angles
        // (counter-clockwise on the screen) with Shift held.
        QTest::addColumn<QList<double>>("angles");
        QTest::addColumn<double>("turned");
        QTest::newRow("less than a step either way") << QList<double>{10, -10} << 0.0;
        QTest::newRow("one step counter-clockwise") << QList<double>{20} << -15.0;
        QTest::newRow("the next step counts from the last") << QList<double>{20, 40} << -30.0;
        QTest::newRow("less than a step after a step") << QList<double>{20, 28} << -15.0;
        QTest::newRow("two steps clockwise") << QList<double>{-20, -40} << 30.0;
    }

    void shiftTurnsInWholeSteps()
    {
        QFETCH(QList<double>, angles);
        QFETCH(double, turned);
        TransformationTest::ToolBench bench;
        bench.d->GetFreeTransformAction()->trigger();
        QVERIFY(bench.tool->IsActivated());
        bench.shown->Press(StepsAround(0), Qt::ShiftModifier);
        for (double angle : angles)
            bench.shown->Move(StepsAround(angle), Qt::ShiftModifier);
        bench.shown->Release(StepsAround(angles.last()), Qt::ShiftModifier);
        QCOMPARE(bench.Field(bench.Form().m_pAngleEdit), QString::number(turned + 0.0, 'f', 2));
        QVERIFY2(StepsSameCorners(bench.Corners(), StepsTurnedFrame(turned)),
                 qPrintable(QStringLiteral("top-left (%1, %2)").arg(bench.Corner(0).x()).arg(bench.Corner(0).y())));
        QCOMPARE(bench.d->IsChanged(), turned != 0);
        QCOMPARE(bench.d->GetReferencePoint(), QPointF(50, 25));
    }
};

VARNEX_TEST_MAIN(tst_TransformationSteps)
#include "tst_transformationsteps.moc"
