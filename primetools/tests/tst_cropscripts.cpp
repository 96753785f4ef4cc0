// Scripts of mouse and bar input on the crop tool, each with what it must
// leave: the fixed-size rubber band, Shift keeping the document's ratio, the
// handle, move and rotation drags, the centre item and another tool's view
// lock, typed angles, centre snapping, the grid, the shield, the start bar's
// buttons and a cancelled colour dialog.
#include "CropToolTestSupport.h"

#include "KLColorDlg.h"
#include "RectangleItem.h"
#include "centertransform/VNCenterTransformItem.h"

#include <QtCore/QLineF>
#include <QtGui/QVector2D>

#include <cmath>

namespace CropScriptTest
{
using namespace CropToolTest;

using Script = std::function<QString(Bench&)>;

// The scripts report by text: empty means passed, anything else is the failure shown by script().
// The QtTest check macros would not do here, as they return without a value, and these lambdas
// return a QString. The message is an ordinary argument, so the caller builds it even when the
// check holds.
QString Expect(bool ok, const QString& what)
{
    return ok ? QString() : what;
}

// Compares only the listed nodes, so a script names just the ones that matter to it. The indexes
// run clockwise from the top left of an unturned frame: 0, 2, 4 and 6 are the corners and the odd
// ones lie midway on the sides, so 3 is the middle of the right side.
QString NodesAre(const Bench& b, const QList<QPair<int, QPointF>>& expected, double tolerance = 1e-6)
{
    const CropFrameMath::Nodes nodes = b.Nodes();
    // Has to come before the indexing below, which is unchecked: a script that ended without a
    // frame then fails with the node count instead of reading past the end. The indexes in the
    // expected list must themselves be 0 to 7.
    if (nodes.size() != 8)
        return QStringLiteral("%1 nodes").arg(nodes.size());
    for (const auto& pair : expected)
    {
        if (!Near(nodes[size_t(pair.first)], pair.second, tolerance))
            return QStringLiteral("node %1 at %2, not %3")
                .arg(pair.first)
                .arg(Show(nodes[size_t(pair.first)]), Show(pair.second));
    }
    return QString();
}

// The point at the angle (degrees, counter-clockwise on the screen) and the
// distance from the centre.
QPointF Around(const QPointF& centre, double degrees, double distance)
{
    QLineF line(centre, centre + QPointF(distance, 0));
    // setAngle() keeps the start point and the length and moves only the end point. Around((200,
    // 150), 180, 150) therefore gives (50, 150), and 190 degrees gives a point slightly below that
    // one, since y grows downwards.
    line.setAngle(degrees);
    return line.p2();
}

// Width over height taken along the frame's own sides, so it also holds for a turned frame. The
// height must not be zero. QVector2D stores floats, which is why the caller compares with 1e-5 and
// not with a finer tolerance.
double Ratio(const CropFrameMath::Nodes& nodes)
{
    return double(QVector2D(nodes[2] - nodes[0]).length()) / double(QVector2D(nodes[6] - nodes[0]).length());
}

// The frame (100, 100) - (300, 200) on a 400 x 300 document.
void StandardFrame(Bench& b)
{
    // The expected values in the scripts are worked out from this frame: its size is 200 x 100,
    // its centre is (200, 150), and node 0 is (100, 100). Changing the numbers here means
    // recalculating those scripts.
    b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
}

// With a width and height set, a press alone places a frame of that size around the mouse. A
// script that wants to draw freely must leave these two boxes alone.
void SetFixed(Bench& b, int w, int h)
{
    b.Start<QSpinBox>("m_pWidthSpn")->setValue(w);
    b.Start<QSpinBox>("m_pHeightSpn")->setValue(h);
}

// Drags the centre item from the middle of the standard frame to the drop point, then moves the
// frame to see whether the item is attached to it. The corner (100, 100) is the snapping target,
// so the drop has to be chosen by its distance from there.
QString CentreDrop(Bench& b, const QPointF& drop, bool snaps)
{
    StandardFrame(b);
    b.shown->Press(QPointF(200, 150));
    b.shown->Move(QPointF(150, 130));
    b.shown->Move(drop);
    b.shown->Release(drop);
    VNCenterTransformItem* centre = b.d->GetCenterItem();
    if (!centre)
        return QStringLiteral("no centre item");
    // Kept as a copy, because the frame is moved afterwards and the item's position is then read
    // again for comparison.
    const QPointF dropped = centre->pos();
    if (snaps && !Near(dropped, QPointF(100, 100)))
        return QStringLiteral("not snapped: %1").arg(Show(dropped));
    if (!snaps && Near(dropped, QPointF(100, 100)))
        return QStringLiteral("snapped");
    // The frame moved away from the handle: the centre follows only when snapped.
    b.Drag(QPointF(250, 120), QPointF(270, 130));
    // The drag shifts the frame by (20, 10). A centre snapped to (100, 100) must go along to (120,
    // 110), while one dropped freely has to keep the place read before.
    const QPointF expected = snaps ? QPointF(120, 110) : dropped;
    return Expect(Near(centre->pos(), expected, 1e-3),
                  QStringLiteral("centre at %1 after the move, not %2").arg(Show(centre->pos()), Show(expected)));
}

// Takes the y of every path element, so a horizontal line counts twice, once for each end. Sorting
// makes the result independent of the order in which the lines were added to the path.
QList<double> GridYs(const QPainterPath& path)
{
    QList<double> ys;
    for (int i = 0; i < path.elementCount(); ++i)
        ys << path.elementAt(i).y;
    std::sort(ys.begin(), ys.end());
    return ys;
}
} // namespace CropScriptTest

// The macro specialises a Qt template and so must stand at global scope, which is why the
// namespace is closed and opened again around it. It also has to precede addColumn<Script>(),
// which needs the type to be known to the meta-type system.
Q_DECLARE_METATYPE(CropScriptTest::Script)

namespace CropScriptTest
{
// One test function runs all the scripts: a row carries a document size and a function, and
// script() builds a new bench for it. A new case needs only a new row, and no state passes from
// one row to the next through the bench.
class tst_CropScripts : public QObject
{
    Q_OBJECT
private slots:
    void script_data()
    {
        // The column names and types must match the QFETCH lines in script(), as QtTest looks them
        // up by name while running.
        QTest::addColumn<QSize>("document");
        QTest::addColumn<Script>("script");

        QTest::newRow("fixed 300 x 200 pressed at (990, 790)") << QSize(1000, 800) << Script([](Bench& b) {
            SetFixed(b, 300, 200);
            b.Press(QPointF(990, 790));
            b.Release(QPointF(990, 790));
            // Centred on the press the frame would start at (840, 690) and reach past the
            // document. It is pushed back until its far corner is at (999, 799), one less than the
            // document's 1000 x 800, which puts the near corner at (699, 599).
            return NodesAre(b, {{0, QPointF(699, 599)}, {4, QPointF(999, 799)}});
        });
        QTest::newRow("fixed size follows the mouse") << QSize(400, 300) << Script([](Bench& b) {
            SetFixed(b, 100, 50);
            b.Press(QPointF(200, 150));
            b.Move(QPointF(20, 10));
            // Read before the release, which ends the drawing. Centred on (20, 10) the band would
            // begin at (-30, -15), so it must have been held at (0, 0) without losing its 100 x 50
            // size.
            const QRectF band = b.d->GetRubberBand()->mapRectToScene(b.d->GetRubberBand()->rect());
            b.Release(QPointF(20, 10));
            return Expect(band == QRectF(0, 0, 100, 50), QStringLiteral("band %1, %2").arg(band.x()).arg(band.y()));
        });
        QTest::newRow("Shift keeps 4:3") << QSize(1600, 1200) << Script([](Bench& b) {
            b.Press(QPointF(100, 100));
            b.Move(QPointF(500, 250), Qt::ShiftModifier);
            b.Release(QPointF(500, 250), Qt::ShiftModifier);
            // The mouse covers 400 x 150. The document is 4:3, and the smaller extent decides: a
            // height of 150 allows a width of 150 * 4 / 3 = 200.
            return Expect(b.ShownSize() == QSize(200, 150),
                          QStringLiteral("%1 x %2").arg(b.ShownSize().width()).arg(b.ShownSize().height()));
        });
        QTest::newRow("corner handle") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            b.Drag(QPointF(300, 200), QPointF(350, 250));
            // Node 0, opposite the dragged corner, stays at (100, 100). Nodes 2 and 6 each take
            // over one coordinate of the new corner, and node 3 is halfway between 100 and 250, at
            // 175.
            const QString nodes = NodesAre(b, {{4, QPointF(350, 250)}, {2, QPointF(350, 100)},
                                                {6, QPointF(100, 250)}, {3, QPointF(350, 175)}});
            return nodes.isEmpty() ? Expect(b.ShownSize() == QSize(250, 150), QStringLiteral("size")) : nodes;
        });
        QTest::newRow("side handle") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            b.Drag(QPointF(200, 100), QPointF(230, 60));
            // Only the vertical part of the drag counts for the top side: it goes from 100 to 60,
            // while the 30 pixels to the right change nothing and the bottom side stays.
            return NodesAre(b, {{0, QPointF(100, 60)}, {2, QPointF(300, 60)}, {4, QPointF(300, 200)}});
        });
        QTest::newRow("Shift corner keeps the document's ratio") << QSize(400, 300) << Script([](Bench& b) {
            // A frame drawn at the document's ratio keeps it.
            b.Press(QPointF(100, 100));
            b.Move(QPointF(260, 220), Qt::ShiftModifier);
            b.Release(QPointF(260, 220), Qt::ShiftModifier);
            b.Press(QPointF(260, 220));
            // The first drag left a 160 x 120 frame. This one asks for 280 x 130, which is far
            // from 4:3, so the ratio can survive only if Shift corrects the corner. The corrected
            // size itself is not checked, only the ratio and the fixed opposite corner.
            b.Move(QPointF(380, 230), Qt::ShiftModifier);
            b.Release(QPointF(380, 230), Qt::ShiftModifier);
            const double ratio = Ratio(b.Nodes());
            const QString fixed = NodesAre(b, {{0, QPointF(100, 100)}});
            return fixed.isEmpty() ? Expect(std::abs(ratio - 4.0 / 3.0) < 1e-5, QString::number(ratio)) : fixed;
        });
        QTest::newRow("move inside") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            // The press is inside the frame but clear of the handles and of the centre item at
            // (200, 150), so it moves the whole frame. The shift of (20, 30) must carry the centre
            // to (220, 180) as well.
            b.Drag(QPointF(150, 120), QPointF(170, 150));
            const QString nodes = NodesAre(b, {{0, QPointF(120, 130)}, {4, QPointF(320, 230)}});
            return nodes.isEmpty() ? Expect(Near(b.d->GetCenterItem()->pos(), QPointF(220, 180)),
                                            QStringLiteral("centre stayed"))
                                   : nodes;
        });
        QTest::newRow("rotate outside") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            // From straight left of the centre to straight above it is a clockwise quarter turn,
            // shown as +90. The two distances, 150 and 130, differ on purpose: only the direction
            // counts. Corner (100, 100) lies (-100, -50) from the centre and turns to (50, -100),
            // which is (250, 50).
            b.Drag(QPointF(50, 150), QPointF(200, 20));
            const QString nodes = NodesAre(b, {{0, QPointF(250, 50)}}, 1e-6);
            return nodes.isEmpty() ? Expect(std::abs(b.ShownAngle() - 90) < 1e-9, QString::number(b.ShownAngle()))
                                   : nodes;
        });
        QTest::newRow("Shift rotation in steps of 15") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            const QPointF c(200, 150);
            b.Press(Around(c, 180, 150));
            // Ten degrees from the press must leave the frame untouched. The angle is cut down to
            // a full step, since rounding to the nearest multiple of 15 would already turn it
            // here.
            b.Move(Around(c, 190, 150), Qt::ShiftModifier);
            const QString still = NodesAre(b, {{0, QPointF(100, 100)}});
            if (!still.isEmpty())
                return QStringLiteral("below 15: ") + still;
            // Now 20 degrees from the press, which gives one step of 15. Counter-clockwise is
            // negative in the shown angle and in RotationAbout(), hence -15.
            b.Move(Around(c, 200, 150), Qt::ShiftModifier);
            b.Release(Around(c, 200, 150), Qt::ShiftModifier);
            const QPointF expected = CropFrameMath::RotationAbout(c, -15).map(QPointF(100, 100));
            const QString turned = NodesAre(b, {{0, expected}});
            return turned.isEmpty() ? Expect(std::abs(b.ShownAngle() + 15) < 1e-9, QString::number(b.ShownAngle()))
                                    : turned;
        });
        QTest::newRow("centre item pressed") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            // On the viewport: the item drags itself in the view's coordinates.
            b.shown->Press(QPointF(200, 150));
            // Read between the press and the release, while a drag would be in progress. The item
            // handles this press itself, so the tool must report no drag of its own and the frame
            // must not follow.
            const int mode = b.d->GetDragMode();
            b.shown->Move(QPointF(220, 170));
            b.shown->Release(QPointF(220, 170));
            const QString nodes = NodesAre(b, {{0, QPointF(100, 100)}, {4, QPointF(300, 200)}});
            return nodes.isEmpty() ? Expect(mode == CropToolPrivate::DragNone, QString::number(mode)) : nodes;
        });
        QTest::newRow("another tool holds the view") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            QObject other;
            b.handle.Lock(&other);
            b.Press(QPointF(150, 120));
            const int mode = b.d->GetDragMode();
            b.Move(QPointF(170, 150));
            b.Release(QPointF(170, 150));
            // Bit 0 of the state tells whether the view is locked. It must still be set after the
            // release: the tool may end its own drag, but not give up a lock that belongs to
            // another holder.
            const bool stillHeld = b.handle.GetState() & 1u;
            // Unlocked before the first return, because `other` is local to this script and
            // script() fails if the bit is still set at the end.
            b.handle.Unlock(&other);
            const QString nodes = NodesAre(b, {{0, QPointF(100, 100)}});
            if (!nodes.isEmpty())
                return nodes;
            return Expect(mode == CropToolPrivate::DragBusy && stillHeld, QStringLiteral("mode %1").arg(mode));
        });
        QTest::newRow("typed 30 then 45") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            b.Bar<QDoubleSpinBox>("m_pAngle")->setValue(30);
            b.Bar<QDoubleSpinBox>("m_pAngle")->setValue(45);
            // A typed angle is absolute: 45 after 30 means 45 in total, not 75. The expected
            // corner is the original one turned once, about (164.64, 43.93), and the tight
            // tolerance leaves no room for errors adding up over the two entries.
            const QPointF expected = CropFrameMath::RotationAbout(QPointF(200, 150), 45).map(QPointF(100, 100));
            // Measured from the nodes against the reference quad. The spin box would merely repeat
            // the number typed into it.
            const double angle = CropFrameMath::FrameAngle(b.d->GetReferenceQuad(), CropFrameMath::Corners(b.Nodes()));
            const QString nodes = NodesAre(b, {{0, expected}}, 1e-9);
            return nodes.isEmpty() ? Expect(std::abs(angle - 45) < 1e-9, QString::number(angle)) : nodes;
        });
        QTest::newRow("centre dropped 5 pixels from a corner snaps") << QSize(400, 300) << Script([](Bench& b) {
            // (3, 4) away from the corner makes a distance of exactly 5. Together with the next
            // row, at 7, this puts the snapping limit somewhere between the two.
            return CentreDrop(b, QPointF(103, 104), true);
        });
        QTest::newRow("centre dropped 7 pixels away stays") << QSize(400, 300) << Script([](Bench& b) {
            return CentreDrop(b, QPointF(107, 100), false);
        });
        QTest::newRow("grid on 199 x 450") << QSize(400, 500) << Script([](Bench& b) {
            b.Bar<QComboBox>("m_pGuideOverlay")->setCurrentIndex(2);
            b.DrawFrame(QPointF(10, 10), QPointF(209, 460));
            QGraphicsPathItem* overlay = b.d->GetOverlayItem();
            if (!overlay)
                return QStringLiteral("no overlay");
            const QList<double> ys = GridYs(overlay->path());
            // The height of 450 holds four gaps of 100 and leaves 50, split evenly: the first line
            // is at 10 + 25 = 35 and the last at 435. Since the list has nothing but these five
            // pairs, the width of 199 must give no vertical line, which would add two more points.
            const QList<double> expected{35, 35, 135, 135, 235, 235, 335, 335, 435, 435};
            if (ys.size() != expected.size())
                return QStringLiteral("%1 points").arg(ys.size());
            for (int i = 0; i < ys.size(); ++i)
                if (std::abs(ys.at(i) - expected.at(i)) > 1e-3)
                    return QStringLiteral("line at %1").arg(ys.at(i));
            return Expect(overlay->opacity() == 0.5, QStringLiteral("opacity"));
        });
        QTest::newRow("rule of thirds follows the frame") << QSize(400, 300) << Script([](Bench& b) {
            b.Bar<QComboBox>("m_pGuideOverlay")->setCurrentIndex(1);
            StandardFrame(b);
            b.Drag(QPointF(150, 120), QPointF(170, 150));
            QGraphicsPathItem* overlay = b.d->GetOverlayItem();
            if (!overlay)
                return QStringLiteral("no overlay");
            const QPointF first = overlay->mapToScene(overlay->path().elementAt(0));
            // The first line starts on the top edge a third of the way along, at 100 + 200 / 3,
            // and the drag adds (20, 30). Mapping to the scene makes the check hold whether the
            // item or its path was moved.
            return Expect(Near(first, QPointF(100 + 200.0 / 3 + 20, 130), 1e-6), Show(first));
        });
        QTest::newRow("shield") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            QGraphicsPathItem* shield = b.d->GetShieldItem();
            if (!shield || shield->brush().color() != QColor(128, 128, 128) || shield->opacity() != 0.5 ||
                shield->zValue() != -2)
                return QStringLiteral("shield as built");
            // The shield covers what is outside the frame, so the frame has to be a hole in its
            // path.
            if (!shield->path().contains(QPointF(50, 50)) || shield->path().contains(QPointF(200, 150)))
                return QStringLiteral("shield path");
            b.Drag(QPointF(150, 120), QPointF(250, 120));
            // The frame now starts at x = 200, so (150, 150), covered by the old frame, belongs to
            // the shield. The item is asked for again rather than taken from `shield`, as the tool
            // may have replaced it.
            if (!b.d->GetShieldItem()->path().contains(QPointF(150, 150)))
                return QStringLiteral("shield not refreshed at the release");
            b.Bar<QSpinBox>("m_pOpacitySpin")->setValue(30);
            if (std::abs(b.d->GetShieldItem()->opacity() - 0.3) > 1e-9)
                return QStringLiteral("opacity");
            b.Bar<QCheckBox>("m_pShieldChb")->setChecked(false);
            // Switching the shield off removes the item altogether instead of hiding it, and the
            // colour button goes with it. Code that uses GetShieldItem() therefore has to expect
            // null.
            if (b.d->GetShieldItem() || b.Bar<QToolButton>("m_pShieldColor")->isEnabled())
                return QStringLiteral("shield left");
            b.Bar<QCheckBox>("m_pShieldChb")->setChecked(true);
            return Expect(b.d->GetShieldItem() && b.Bar<QSpinBox>("m_pOpacitySpin")->isEnabled(),
                          QStringLiteral("shield not back"));
        });
        QTest::newRow("swap, clear and From Image") << QSize(400, 300) << Script([](Bench& b) {
            SetFixed(b, 300, 200);
            b.Start<QToolButton>("m_pSwapBtn")->click();
            if (b.Start<QSpinBox>("m_pWidthSpn")->value() != 200 || b.Start<QSpinBox>("m_pHeightSpn")->value() != 300)
                return QStringLiteral("swap");
            b.Start<QToolButton>("m_pClearBtn")->click();
            if (b.Start<QSpinBox>("m_pWidthSpn")->value() != 0 || b.Start<QSpinBox>("m_pHeightSpn")->value() != 0)
                return QStringLiteral("clear");
            b.Start<QToolButton>("m_pFromImgBtn")->click();
            if (b.Start<QSpinBox>("m_pWidthSpn")->value() != 400 || b.Start<QSpinBox>("m_pHeightSpn")->value() != 300)
                return QStringLiteral("from image");
            // As large as the document: clamped at the left and top only.
            b.Press(QPointF(250, 100));
            b.Release(QPointF(250, 100));
            // The corner would be (250 - 200, 100 - 150) = (50, -50). The top is raised to 0,
            // while the left stays at 50 although the right side then reaches 450 on a document
            // 400 wide.
            return NodesAre(b, {{0, QPointF(50, 0)}, {4, QPointF(450, 300)}});
        });
        QTest::newRow("colour dialog cancelled") << QSize(400, 300) << Script([](Bench& b) {
            StandardFrame(b);
            QColor previewed;
            // Must be queued before the click below, which does not return while the modal dialog
            // is open: the timer fires inside the dialog's own event loop. The captured locals
            // stay alive for the same reason.
            QTimer::singleShot(0, [&b, &previewed] {
                auto* dialog = dynamic_cast<KLColorDlg*>(QApplication::activeModalWidget());
                // `previewed` then stays an invalid colour, and the script fails with "no preview"
                // after the click.
                if (!dialog)
                    return;
                dialog->GetColorDlg()->setCurrentColor(QColor(200, 0, 0));
                // Two colours in a row, so that the preview has to follow the latest choice and
                // not just the first.
                dialog->GetColorDlg()->setCurrentColor(QColor(0, 200, 0));
                previewed = b.d->GetShieldItem()->brush().color();
                dialog->Done(0);
            });
            b.Bar<QToolButton>("m_pShieldColor")->click();
            if (previewed != QColor(0, 200, 0))
                return QStringLiteral("no preview: %1").arg(previewed.name());
            // The colour kept by the tool and the brush of the visible item are separate, and
            // cancelling must restore both.
            return Expect(b.d->GetShieldColor() == QColor(128, 128, 128) &&
                              b.d->GetShieldItem()->brush().color() == QColor(128, 128, 128),
                          QStringLiteral("colour kept: %1").arg(b.d->GetShieldColor().name()));
        });
    }
    void script()
    {
        QFETCH(QSize, document);
        QFETCH(Script, script);
        Bench b(document, true, false);
        const QString failure = script(b);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Every script ends with no view lock held.
        QVERIFY(!(b.handle.GetState() & 1u));
        // Comes after the lock check, since ending the frame could release a lock and hide that
        // the script had left it. Escape then drops whatever frame is there, and nothing may
        // remain held.
        QTest::keyClick(b.Viewport(), Qt::Key_Escape);
        QVERIFY(b.NothingHeld());
    }
};
} // namespace CropScriptTest

using CropScriptTest::tst_CropScripts;

// The macro takes the class by its plain name, hence the using line above. The .moc include must
// stay below, because a Q_OBJECT class defined in a .cpp gets its meta-object code from there.
VARNEX_TEST_MAIN(tst_CropScripts)
#include "tst_cropscripts.moc"
