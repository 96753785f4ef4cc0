// The transformation tool's drags on a shown view: each mode moves the
// corners its own way (skew along the frame's sides, perspective mirrored
// about a side's middle, distort by the mouse delta, a move of the whole
// frame), the release renders the layer through the frame's transformation
// and Escape puts the layer back; Shift turns the frame in whole steps of
// 15 degrees from where the last step ended.
#include "TransformationTestSupport.h"

#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"

#include <QtWidgets/QAction>

#include <cmath>

namespace
{
// The corners of the untransformed 100 x 50 frame turned by angle degrees
// (clockwise on the screen) about its centre.
QPolygonF DragsTurnedFrame(double angle)
{
    const QTransform turn = QTransform().translate(50, 25).rotate(angle).translate(-50, -25);
    return turn.map(QPolygonF({{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
}

bool DragsSameCorners(const QPolygonF& got, const QPolygonF& want)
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
QPointF DragsAround(double angle)
{
    const double radians = angle * M_PI / 180;
    return QPointF(50 + 60 * std::cos(radians), 25 - 60 * std::sin(radians));
}
} // namespace

class tst_TransformationDrags : public QObject
{
    Q_OBJECT

private slots:
    void dragsMoveTheCornersOfTheirMode_data()
    {
        // entry: the index of the mode entry of the main menu, -1 for Free
        // Transform; hSkew: the horizontal skew shown, empty when not told.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPolygonF>("corners");
        QTest::addColumn<QString>("hSkew");
        const QString bottomSkew = QString::number(std::atan(20.0 / 50) * 180 / M_PI, 'f', 2);
        QTest::newRow("skew: bottom edge slides along itself")
            << 2 << QPointF(50, 50) << QPointF(70, 50) << QPolygonF({{0, 0}, {100, 0}, {120, 50}, {20, 50}})
            << bottomSkew;
        QTest::newRow("skew: a corner follows the side it goes farther along")
            << 2 << QPointF(100, 50) << QPointF(110, 53) << QPolygonF({{0, 0}, {100, 0}, {110, 50}, {0, 50}})
            << "";
        QTest::newRow("perspective: a corner mirrored about its side's middle")
            << 4 << QPointF(0, 0) << QPointF(-20, 0) << QPolygonF({{-20, 0}, {120, 0}, {100, 50}, {0, 50}}) << "";
        QTest::newRow("perspective: an edge handle distorts")
            << 4 << QPointF(100, 25) << QPointF(110, 30) << QPolygonF({{0, 0}, {110, 5}, {110, 55}, {0, 50}})
            << "";
        QTest::newRow("distort: a corner moves alone")
            << 3 << QPointF(100, 50) << QPointF(110, 55) << QPolygonF({{0, 0}, {100, 0}, {110, 55}, {0, 50}})
            << "";
        QTest::newRow("distort: an edge handle moves its corners")
            << 3 << QPointF(50, 0) << QPointF(55, -10) << QPolygonF({{5, -10}, {105, -10}, {100, 50}, {0, 50}})
            << "";
        QTest::newRow("free transform: inside the frame moves it")
            << -1 << QPointF(30, 20) << QPointF(40, 25) << QPolygonF({{10, 5}, {110, 5}, {110, 55}, {10, 55}})
            << "0.00";
    }

    void dragsMoveTheCornersOfTheirMode()
    {
        QFETCH(int, entry);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QPolygonF, corners);
        QFETCH(QString, hSkew);
        TransformationTest::ToolBench bench;
        const TransformationTest::Image before = TransformationTest::Numbered(QSize(100, 50));
        bench.Document()->SetLayerImage(1, before);
        if (entry < 0)
            bench.d->GetFreeTransformAction()->trigger();
        else
            bench.d->GetModeActions().at(entry)->trigger();
        QVERIFY(bench.tool->IsActivated());

        bench.shown->Drag(from, to);
        QCOMPARE(bench.Corners(), corners);
        if (!hSkew.isEmpty())
            QCOMPARE(bench.Field(bench.Form().m_pHSkewEdit), hSkew);
        QCOMPARE(bench.Field(bench.Form().m_pVSkewEdit), QStringLiteral("0.00"));
        QVERIFY(!bench.ViewLocked());

        // The release rendered the layer through the frame's transformation.
        bench.Drain();
        QPoint position;
        const TransformationTest::Image expected =
            TransformationTest::Expected(before, bench.d->GetTransform(), QSize(100, 50), 0, &position);
        QCOMPARE(bench.Layer(1).GetSize(), expected.GetSize());
        QVERIFY(CompositeProbe::Same(bench.Layer(1), expected));
        QCOMPARE(bench.Document()->GetLayerOffset(1).topLeft(), position);

        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
        QVERIFY(!bench.tool->IsActivated());
        QVERIFY(CompositeProbe::Same(bench.Layer(1), before));
        QCOMPARE(bench.Document()->GetLayerOffset(1), QRect(0, 0, 100, 50));
        QCOMPARE(bench.View()->GetHistory()->count(), 0);
        QVERIFY(CompositeProbe::Settle(bench.Document()));
    }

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
        bench.shown->Press(DragsAround(0), Qt::ShiftModifier);
        for (double angle : angles)
            bench.shown->Move(DragsAround(angle), Qt::ShiftModifier);
        bench.shown->Release(DragsAround(angles.last()), Qt::ShiftModifier);
        QCOMPARE(bench.Field(bench.Form().m_pAngleEdit), QString::number(turned + 0.0, 'f', 2));
        QVERIFY2(DragsSameCorners(bench.Corners(), DragsTurnedFrame(turned)),
                 qPrintable(QStringLiteral("top-left (%1, %2)").arg(bench.Corner(0).x()).arg(bench.Corner(0).y())));
        QCOMPARE(bench.d->IsChanged(), turned != 0);
        QCOMPARE(bench.d->GetReferencePoint(), QPointF(50, 25));
    }
};

VARNEX_TEST_MAIN(tst_TransformationDrags)
#include "tst_transformationdrags.moc"
