// The transformation tool's mouse feedback on a shown view: the cursor
// tells the zone under the mouse (move inside the frame, rotate outside it in
// the rotating modes, the default one over handles outside the frame) and is
// set only when the zone changes; a right press opens the context menu
// unless the tool's own drag runs, which it leaves alone, so that the left
// release still gives the view lock back.
#include "TransformationTestSupport.h"

#include "centertransform/CenterTransformItem.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace
{
// Whether cursor is the one of the zone kind: 0 default, 1 move, 2 rotate.
bool MouseIsZoneCursor(const QCursor& cursor, int kind)
{
    if (kind == 0)
        return cursor.shape() == Qt::ArrowCursor;
    const QString name = kind == 1 ? QStringLiteral("theme:move_tool_cursor.png")
                                   : QStringLiteral("theme:rotate_cursor.png");
    return cursor.shape() == Qt::BitmapCursor && cursor.hotSpot() == QPoint(0, 0) &&
           cursor.pixmap().toImage() == QPixmap(name).toImage();
}
} // namespace

class tst_TransformationMouse : public QObject
{
    Q_OBJECT

private slots:
    void cursorTellsTheZone_data()
    {
        // entry: the index of the mode entry of the main menu, -1 for Free
        // Transform; centre: where the centre handle is put first (null:
        // where it is).
        QTest::addColumn<int>("entry");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("kind");
        QTest::newRow("free transform inside the frame") << -1 << QPointF() << QPointF(30, 20) << 1;
        QTest::newRow("free transform outside the frame") << -1 << QPointF() << QPointF(150, 25) << 2;
        QTest::newRow("free transform over a corner handle outside the frame")
            << -1 << QPointF() << QPointF(-3, -3) << 0;
        QTest::newRow("rotate over the centre handle inside the frame") << 1 << QPointF() << QPointF(50, 25) << 1;
        QTest::newRow("rotate over the centre handle outside the frame")
            << 1 << QPointF(-30, 25) << QPointF(-30, 25) << 0;
        QTest::newRow("scale inside the frame") << 0 << QPointF() << QPointF(30, 20) << 1;
        QTest::newRow("scale outside the frame") << 0 << QPointF() << QPointF(150, 25) << 0;
    }

    void cursorTellsTheZone()
    {
        QFETCH(int, entry);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, point);
        QFETCH(int, kind);
        TransformationTest::ToolBench bench;
        if (entry < 0)
            bench.d->GetFreeTransformAction()->trigger();
        else
            bench.d->GetModeActions().at(entry)->trigger();
        QVERIFY(bench.tool->IsActivated());
        if (!centre.isNull())
        {
            bench.d->ChangeTransformationCenter(centre);
            QCOMPARE(bench.d->GetCenterItem()->scenePos(), centre);
        }
        bench.shown->Move(point);
        QCOMPARE(bench.d->GetCursorKind(), kind);
        QVERIFY(MouseIsZoneCursor(bench.handle.GetCursor(), kind));

        // Within the zone the cursor is not set again.
        bench.handle.SetCursor(QCursor(Qt::CrossCursor));
        bench.shown->Move(point + QPointF(1, 0));
        QCOMPARE(bench.d->GetCursorKind(), kind);
        QCOMPARE(bench.handle.GetCursor().shape(), Qt::CrossCursor);
    }

    void rightPressOpensTheMenuUnlessDragging_data()
    {
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<QPolygonF>("corners");
        QTest::newRow("no drag") << false << QPolygonF(QVector<QPointF>{{0, 0}, {100, 0}, {100, 50}, {0, 50}});
        QTest::newRow("during a left drag")
            << true << QPolygonF(QVector<QPointF>{{20, 10}, {120, 10}, {120, 60}, {20, 60}});
    }

    void rightPressOpensTheMenuUnlessDragging()
    {
        QFETCH(bool, dragging);
        QFETCH(QPolygonF, corners);
        TransformationTest::ToolBench bench;
        bench.d->GetFreeTransformAction()->trigger();
        QVERIFY(bench.tool->IsActivated());
        QMenu* menu = bench.d->GetContextMenu();
        if (dragging)
        {
            bench.shown->Press(QPointF(30, 20));
            bench.shown->Move(QPointF(40, 25));
        }
        const int dragKind = bench.d->GetDragKind();
        bench.shown->Press(QPointF(40, 25), Qt::NoModifier, Qt::RightButton);
        QCOMPARE(menu->isVisible(), !dragging);
        QCOMPARE(bench.ViewLocked(), dragging);
        QCOMPARE(bench.d->GetDragKind(), dragKind);
        menu->close();
        if (dragging)
        {
            // The drag goes on with both buttons held, and the right
            // release ends nothing.
            bench.shown->Move(QPointF(50, 30));
            bench.shown->Release(QPointF(50, 30), Qt::NoModifier, Qt::RightButton);
            QVERIFY(bench.ViewLocked());
            bench.shown->Release(QPointF(50, 30));
        }
        else
        {
            bench.shown->Release(QPointF(40, 25), Qt::NoModifier, Qt::RightButton);
        }
        QVERIFY(!bench.ViewLocked());
        QCOMPARE(bench.Corners(), corners);
        QVERIFY(bench.tool->IsActivated());
    }
};

VARNEX_TEST_MAIN(tst_TransformationMouse)
#include "tst_transformationmouse.moc"
