// The transformation tool's drags on a shown view: each mode moves the
// corners its own way (skew along the frame's sides, perspective mirrored
// about a side's middle, distort by the mouse delta, a move of the whole
// frame), the release renders the layer through the frame's transformation
// and Escape puts the layer back.
#include "TransformationTestSupport.h"

#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"

#include <QtWidgets/QAction>

#include <cmath>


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
};

VARNEX_TEST_MAIN(tst_TransformationDrags)
#include "tst_transformationdrags.moc"
