// Drawing a subpath point by point: element types, closing, guides removed
// and restored, bad indexes, the eight-direction snap and guide drags with
// and without Alt and Shift.

#include "ControlNode.h"
#include "PathGeometryCreator.h"
#include "PathSceneFixture.h"

#include <QtTest/QtTest>

namespace
{
// Runs one line of a point script on the creator: "add x y", "moveLast x y",
// "move i x y", "remove i", "removeLast", "removeIn i", "removeOut i",
// "restoreIn i", "restoreOut i", "restoreIn i x y", "restoreOut i x y",
// "invalidate".
void CreatorRun(PathGeometryCreator& creator, const QString& line)
{
    // Words are split at single spaces, so a doubled space would yield an empty word and shift the
    // operands after it.
    const QStringList w = line.split(QLatin1Char(' '));
    // Operand i is word i, as word 0 is the operation. A word that is not a number reads as 0, and
    // indexes pass through double and back to int, which is exact for values this small.
    auto n = [&w](int i) { return w.at(i).toDouble(); };
    const QString op = w.first();
    // The four-word forms of restoreIn and restoreOut have to be matched before the two-word ones,
    // because the name alone fits both: "restoreIn 1 5 5" sets the guide to (5, 5), while
    // "restoreIn 1" lets the creator work it out. In the other order the coordinates would be
    // dropped silently.
    if (op == QLatin1String("add"))
        creator.AddPoint(QPointF(n(1), n(2)));
    else if (op == QLatin1String("moveLast"))
        creator.MoveLastPoint(QPointF(n(1), n(2)));
    else if (op == QLatin1String("move"))
        creator.MovePoint(int(n(1)), QPointF(n(2), n(3)));
    else if (op == QLatin1String("remove"))
        creator.RemovePoint(int(n(1)));
    else if (op == QLatin1String("removeLast"))
        creator.RemoveLastPoint();
    else if (op == QLatin1String("removeIn"))
        creator.RemoveInGuide(int(n(1)));
    else if (op == QLatin1String("removeOut"))
        creator.RemoveOutGuide(int(n(1)));
    else if (op == QLatin1String("restoreIn") && w.size() == 4)
        creator.RestoreInGuide(int(n(1)), QPointF(n(2), n(3)));
    else if (op == QLatin1String("restoreOut") && w.size() == 4)
        creator.RestoreOutGuide(int(n(1)), QPointF(n(2), n(3)));
    else if (op == QLatin1String("restoreIn"))
        creator.RestoreInGuide(int(n(1)));
    else if (op == QLatin1String("restoreOut"))
        creator.RestoreOutGuide(int(n(1)));
    else if (op == QLatin1String("invalidate"))
        creator.InvalidatePath();
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + line));
}

// Reads the path as it was last built and asks for no rebuild, so pending guide changes stay
// invisible here. In the rows below 0 is a start without guides, 2 a start with them, 1 a later
// point without guides and 3 one with them.
QVector<int> CreatorTypes(const PathGeometryCreator& creator)
{
    QVector<int> types;
    for (const KLPathElement& element : creator.GetPath())
        types << element.GetType();
    return types;
}

// The direction of a line leaving the origin at the angle (degrees, counter-
// clockwise as drawn).
QPointF CreatorPolar(double degrees)
{
    // QLineF counts angles counter-clockwise while y grows downwards, so 90 degrees gives about
    // (0, -100). As the line starts at the origin, its end point can serve as an offset.
    return QLineF::fromPolar(100.0, degrees).p2();
}

// Counts visible direct children only, so the result is the same whether the creator hides the
// nodes it does not need or removes them.
int CreatorNodeCount(const PathGeometryCreator& creator)
{
    int count = 0;
    for (QGraphicsItem* child : creator.childItems())
    {
        if (child->type() == ControlNode::Type && child->isVisible())
            ++count;
    }
    return count;
}
} // namespace

// Each test builds its own creator, so the slots share no state and may run in any order. Qt Test
// finds them as private slots and calls a slot once for each row of the function with the same
// name plus "_data".
class tst_PathGeometryCreator : public QObject
{
    Q_OBJECT

private slots:
    void pointOperations_data();
    void pointOperations();
    void removedGuidesAreReturnedAndRestored();
    void badIndexesChangeNothing();
    void snapDirections_data();
    void snapDirections();
    void projection();
    void handleNodesFollowTheCurrentPoint();
    void guideDrags();
    void makeFromPathContinuesASubpath();
};

void tst_PathGeometryCreator::pointOperations_data()
{
    // The column names and types must match the QFETCH lines in pointOperations(), since they are
    // looked up by name at run time.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QVector<int>>("types");
    // A point without an in-guide reports its own centre here, so the list has one entry for each
    // element of the path.
    QTest::addColumn<QList<QPointF>>("inGuides");

    QTest::newRow("straight points") << QStringList{"add 0 0", "add 10 0", "add 20 10"} << QVector<int>{0, 1, 1}
                                     << QList<QPointF>{{0, 0}, {10, 0}, {20, 10}};
    // Guides (-5, 5) and (5, -5) around the first centre. The trailing "invalidate" rebuilds the
    // path, because restoring a guide does not do so. Rows append to a copy of this list.
    const QStringList curvedStart{"add 0 0", "restoreIn 0 -5 5", "restoreOut 0 5 -5", "invalidate"};
    QTest::newRow("third point on the first centre closes")
        << (curvedStart + QStringList{"add 10 0", "add 0 0"}) << QVector<int>{2, 1, 3}
        << QList<QPointF>{{-5, 5}, {10, 0}, {-5, 5}};
    // Same position as above, but as the second point: it stays a straight point with its in-guide
    // on its own centre, (0, 0), instead of taking over (-5, 5).
    QTest::newRow("second point on the first centre does not")
        << (curvedStart + QStringList{"add 0 0"}) << QVector<int>{2, 1} << QList<QPointF>{{-5, 5}, {0, 0}};
    // Moving needs no third point, unlike adding: with two points the last one already takes the
    // first one's guides and turns from type 1 into 3.
    QTest::newRow("moving the last point onto the first copies it at any count")
        << (curvedStart + QStringList{"add 10 0", "moveLast 0 0"}) << QVector<int>{2, 3}
        << QList<QPointF>{{-5, 5}, {-5, 5}};
    // The copied guides are dropped, not carried along: carried along, the in-guide would be at
    // (15, 5), but the point is straight again and reports (20, 0).
    QTest::newRow("moving the last point elsewhere drops its guides")
        << (curvedStart + QStringList{"add 10 0", "moveLast 0 0", "moveLast 20 0"}) << QVector<int>{2, 1}
        << QList<QPointF>{{-5, 5}, {20, 0}};
    QTest::newRow("removed guides make a start without handles")
        << (curvedStart + QStringList{"removeIn 0", "removeOut 0", "invalidate"}) << QVector<int>{0}
        << QList<QPointF>{{0, 0}};
    // The in-guide falls back to the centre (0, 0), while the out-guide at (5, -5) is enough to
    // keep type 2.
    QTest::newRow("one guide left keeps the handles")
        << (curvedStart + QStringList{"removeIn 0", "invalidate"}) << QVector<int>{2} << QList<QPointF>{{0, 0}};
    // Without coordinates the guide is mirrored through the centre: centre (10, 0) and out-guide
    // (15, 5) give 2 * 10 - 15 = 5 and 0 - 5 = -5.
    QTest::newRow("restoring a guide from the other")
        << QStringList{"add 0 0", "add 10 0", "restoreOut 1 15 5", "restoreIn 1", "invalidate"} << QVector<int>{0, 3}
        << QList<QPointF>{{0, 0}, {5, -5}};
    QTest::newRow("guide changes wait for the next rebuild")
        << QStringList{"add 0 0", "add 10 0", "restoreOut 1 15 5", "restoreIn 1"} << QVector<int>{0, 1}
        << QList<QPointF>{{0, 0}, {10, 0}};
    // The point goes from (10, 0) to (20, 20), a shift of (10, 20), which takes the in-guide from
    // (5, 5) to (15, 25). No "invalidate" is needed: the move rebuilds the path and so brings in
    // the restored guide as well.
    QTest::newRow("moving a point moves its guides")
        << QStringList{"add 0 0", "add 10 0", "restoreIn 1 5 5", "move 1 20 20"} << QVector<int>{0, 3}
        << QList<QPointF>{{0, 0}, {15, 25}};
    // Removing index 0 moves the others down, so (10, 0) becomes the first point and has to turn
    // from type 1 into a start, type 0.
    QTest::newRow("removing points") << QStringList{"add 0 0", "add 10 0", "add 20 0", "remove 0", "removeLast"}
                                     << QVector<int>{0} << QList<QPointF>{{10, 0}};
    QTest::newRow("removing from nothing") << QStringList{"removeLast", "moveLast 5 5", "remove 0"} << QVector<int>{}
                                           << QList<QPointF>{};
}

void tst_PathGeometryCreator::pointOperations()
{
    QFETCH(QStringList, script);
    QFETCH(QVector<int>, types);
    QFETCH(QList<QPointF>, inGuides);

    PathGeometryCreator creator;
    // Connected before the script runs, so that an emission by whichever operation would be
    // counted.
    QSignalSpy changed(&creator, &PathGeometryCreator::PathChanged);
    // QFAIL inside CreatorRun returns from that helper only. The failure is recorded, but the
    // remaining lines of the script still run.
    for (const QString& line : script)
        CreatorRun(creator, line);
    QCOMPARE(CreatorTypes(creator), types);
    QList<QPointF> in;
    for (const KLPathElement& element : creator.GetPath())
        in << element.GetInPoint();
    QCOMPARE(in, inGuides);
    // Point operations of the pen tool never announce a change.
    QCOMPARE(changed.count(), 0);
}

void tst_PathGeometryCreator::removedGuidesAreReturnedAndRestored()
{
    PathGeometryCreator creator;
    creator.AddPoint(QPointF(10, 10));
    creator.RestoreInGuide(0, QPointF(4, 6));
    creator.RestoreOutGuide(0, QPointF(16, 14));
    // Removing hands back the old guide position, which a caller needs to undo the step, and puts
    // the guide on the centre.
    QCOMPARE(creator.RemoveInGuide(0), QPointF(4, 6));
    QCOMPARE(creator.GetInGuidPoint(0), QPointF(10, 10));
    QCOMPARE(creator.RemoveOutGuide(0), QPointF(16, 14));
    QCOMPARE(creator.GetOutGuidPoint(0), QPointF(10, 10));
    creator.RestoreOutGuide(0, QPointF(16, 14));
    // The mirror of (16, 14) through (10, 10) is (4, 6), the place the in-guide had before. The
    // order matters: the out-guide must be back first to have something to mirror.
    creator.RestoreInGuide(0);
    QCOMPARE(creator.GetInGuidPoint(0), QPointF(4, 6));
    QCOMPARE(creator.GetPointAt(0), QPointF(10, 10));
}

void tst_PathGeometryCreator::badIndexesChangeNothing()
{
    PathGeometryCreator creator;
    creator.AddPoint(QPointF(1, 2));
    // One expected message for each of the nine calls that log: three getters, two removals, one
    // move and three restores. An expected message that does not arrive fails the test, so the
    // loop bound has to follow the number of calls.
    const QRegularExpression line(QStringLiteral("PathGeometryCreator.*Index out of range\\.$"));
    for (int i = 0; i < 9; ++i)
        QTest::ignoreMessage(QtDebugMsg, line);
    // With one point only index 0 is valid. The getters and removals answer a bad index with a
    // null point, which differs from the stored (1, 2).
    QCOMPARE(creator.GetPointAt(1), QPointF());
    QCOMPARE(creator.GetInGuidPoint(-1), QPointF());
    QCOMPARE(creator.GetOutGuidPoint(5), QPointF());
    QCOMPARE(creator.RemoveInGuide(1), QPointF());
    QCOMPARE(creator.RemoveOutGuide(-1), QPointF());
    creator.MovePoint(1, QPointF(50, 50));
    creator.RestoreInGuide(2);
    creator.RestoreOutGuide(2, QPointF(3, 3));
    creator.RestoreInGuide(-3, QPointF(3, 3));
    // Silent ones.
    creator.RemovePoint(4);
    creator.SetCurrentEditNodeIndex(7);
    QCOMPARE(creator.GetPointCount(), 1);
    QCOMPARE(creator.GetPointAt(0), QPointF(1, 2));
    QCOMPARE(CreatorNodeCount(creator), 0);
    QVERIFY(creator.boundingRect().isEmpty());
}

void tst_PathGeometryCreator::snapDirections_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("direction");

    // Boundaries are tested on the side they belong to.
    const double e = 1e-9;
    QTest::newRow("0") << 0.0 << QPointF(1, 0);
    QTest::newRow("22.4") << 22.4 << QPointF(1, 0);
    // On the exact boundary, rounding on the way from angle to coordinates and back could land on
    // either side, so e pushes the angle just past it. The direction has a negative y because up
    // is negative.
    QTest::newRow("22.5") << 22.5 + e << QPointF(1, -1);
    QTest::newRow("90") << 90.0 << QPointF(0, -1);
    QTest::newRow("140") << 140.0 << QPointF(-1, -1);
    QTest::newRow("147.4") << 147.4 << QPointF(-1, -1);
    // Straight left begins at 147.5 degrees, so 150 already snaps to (-1, 0) while 147.4 still
    // belongs to the diagonal.
    QTest::newRow("147.5") << 147.5 + e << QPointF(-1, 0);
    QTest::newRow("150") << 150.0 << QPointF(-1, 0);
    QTest::newRow("180") << 180.0 << QPointF(-1, 0);
    QTest::newRow("-10") << -10.0 << QPointF(1, 0);
    // Below the horizontal the rows mirror the ones above it, with y positive for downwards.
    QTest::newRow("-22.5") << -22.5 - e << QPointF(1, 1);
    QTest::newRow("-90") << -90.0 << QPointF(0, 1);
    QTest::newRow("-140") << -140.0 << QPointF(-1, 1);
    QTest::newRow("-147.5") << -147.5 - e << QPointF(-1, 0);
    QTest::newRow("-150") << -150.0 << QPointF(-1, 0);
}

void tst_PathGeometryCreator::snapDirections()
{
    QFETCH(double, angle);
    QFETCH(QPointF, direction);
    // A start away from the origin shows that the direction is taken between the two points and
    // not from the target's coordinates alone.
    const QPointF from(30, 40);
    QCOMPARE(SnapToDirection(from, from + CreatorPolar(angle)), direction);
}

void tst_PathGeometryCreator::projection()
{
    QCOMPARE(PathGeometryCreator::ProjectOnLine(QPointF(3, 7), QPointF(1, 0), QPointF(0, 2)), QPointF(3, 2));
    // The arguments are the point, the line's direction and a point on the line. The direction
    // need not have length 1: the dot product 4 divided by the squared length 2 gives 2, hence 2 *
    // (1, -1).
    QCOMPARE(PathGeometryCreator::ProjectOnLine(QPointF(4, 0), QPointF(1, -1), QPointF(0, 0)), QPointF(2, -2));
    // A zero direction has squared length 0 and defines no line. The call logs this and returns
    // the given point of the line, (1, 1). The message must be announced before the call.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("PathGeometryCreator.*Arithmetic error\\.$")));
    QCOMPARE(PathGeometryCreator::ProjectOnLine(QPointF(4, 0), QPointF(0, 0), QPointF(1, 1)), QPointF(1, 1));
}

void tst_PathGeometryCreator::handleNodesFollowTheCurrentPoint()
{
    QGraphicsScene scene;
    auto* creator = new PathGeometryCreator;
    // The scene takes ownership and deletes the creator, which is why it is created with new and
    // not on the stack.
    scene.addItem(creator);
    creator->AddPoint(QPointF(0, 0));
    QCOMPARE(creator->GetCurrentEditNodeIndex(), -1);
    QCOMPARE(CreatorNodeCount(*creator), 0);
    creator->SetCurrentEditNodeIndex(0);
    // The first point has no predecessor, so only its centre and its two guides are shown.
    QCOMPARE(CreatorNodeCount(*creator), 3);
    creator->AddPoint(QPointF(20, 10));
    creator->SetCurrentEditNodeIndex(1);
    // Centre and both guides, and the previous centre with its out-guide.
    QCOMPARE(CreatorNodeCount(*creator), 5);
    QCOMPARE(creator->boundingRect(), QRectF(0, 0, 20, 10));
    creator->RemoveLastPoint();
    QCOMPARE(CreatorNodeCount(*creator), 0);
    // Removing the last point hides the nodes but leaves the index at 1, now past the single point
    // left. RemovePoint() on the current point, further down, resets it to -1.
    QCOMPARE(creator->GetCurrentEditNodeIndex(), 1);
    QVERIFY(creator->boundingRect().isEmpty());
    creator->AddPoint(QPointF(30, 30));
    creator->SetCurrentEditNodeIndex(0);
    QCOMPARE(CreatorNodeCount(*creator), 3);
    creator->RemovePoint(0);
    QCOMPARE(creator->GetCurrentEditNodeIndex(), -1);
    QCOMPARE(CreatorNodeCount(*creator), 0);
}

void tst_PathGeometryCreator::guideDrags()
{
    PathSceneFixture fixture;
    QVERIFY(fixture.Exposed());
    auto* creator = new PathGeometryCreator;
    // Raises the creator above items at the default z value of 0, so that its nodes get the mouse
    // press.
    creator->setZValue(1);
    fixture.scene->addItem(creator);
    creator->AddPoint(QPointF(50, 50));
    creator->AddPoint(QPointF(100, 100));
    creator->SetCurrentEditNodeIndex(1);
    QSignalSpy changed(creator, &PathGeometryCreator::PathChanged);

    // The three nodes of a fresh point coincide; the out-guide is on top.
    fixture.Drag(QPointF(100, 100), QPointF(130, 100));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(creator->GetOutGuidPoint(1), QPointF(130, 100));
    // Without Alt the other guide is mirrored in place and length: 2 * 100 - 130 = 70.
    QCOMPARE(creator->GetInGuidPoint(1), QPointF(70, 100));
    QCOMPARE(creator->GetPath().at(1).GetType(), KLPathElement::CurvePoint);

    // Alt moves the dragged guide alone.
    fixture.Drag(QPointF(70, 100), QPointF(70, 60), Qt::AltModifier);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(creator->GetInGuidPoint(1), QPointF(70, 60));
    QCOMPARE(creator->GetOutGuidPoint(1), QPointF(130, 100));

    // Shift snaps along the direction from where the guide was before.
    fixture.Drag(QPointF(130, 100), QPointF(140, 60), Qt::ShiftModifier);
    QCOMPARE(changed.count(), 3);
    // From (130, 100) to (140, 60) the direction is about 76 degrees, which snaps to straight up.
    // Projecting the target on the vertical line through (130, 100) gives (130, 60), and mirroring
    // that through (100, 100) puts the in-guide at (70, 140).
    QCOMPARE(creator->GetOutGuidPoint(1), QPointF(130, 60));
    QCOMPARE(creator->GetInGuidPoint(1), QPointF(70, 140));
    QCOMPARE(creator->GetPath().at(1).GetOutPoint(), QPointF(130, 60));

    // The centre node moves no point, yet the drag still reports.
    fixture.Drag(QPointF(100, 100), QPointF(110, 110));
    QCOMPARE(creator->GetPointAt(1), QPointF(100, 100));

    // The previous point's nodes react to nothing.
    const int before = changed.count();
    // Compared with the count taken just before, since the number of reports from the centre drag
    // is not fixed by this test.
    fixture.Drag(QPointF(50, 50), QPointF(20, 20));
    QCOMPARE(creator->GetPointAt(0), QPointF(50, 50));
    QCOMPARE(creator->GetOutGuidPoint(0), QPointF(50, 50));
    QCOMPARE(changed.count(), before);
}

void tst_PathGeometryCreator::makeFromPathContinuesASubpath()
{
    QGraphicsScene scene;
    auto* creator = new PathGeometryCreator;
    scene.addItem(creator);
    const QList<KLPathElement> path{
        KLPathElement(QPointF(0, 0), QPointF(0, 0), QPointF(5, 0), KLPathElement::CurveStartPoint, true),
        KLPathElement(QPointF(20, 0), QPointF(15, 5), QPointF(25, -5), KLPathElement::CurvePoint, false)};
    // Makes the last element current, so five nodes appear: its centre and guides, and the first
    // point's centre with its out-guide.
    creator->MakeFromPath(path);
    QCOMPARE(creator->GetPointCount(), 2);
    QCOMPARE(creator->GetCurrentEditNodeIndex(), 1);
    QCOMPARE(CreatorNodeCount(*creator), 5);
    // The path waits for the next rebuild.
    QVERIFY(creator->GetPath().isEmpty());
    creator->InvalidatePath();
    QCOMPARE(creator->GetPath().size(), 2);
    QCOMPARE(creator->GetPath().at(1).GetInPoint(), QPointF(15, 5));
    // The first element went in with the broken flag set and comes out without it: the creator
    // does not carry the flag.
    QVERIFY(!creator->GetPath().at(0).GetBrokenFlag());

    creator->MakeFromPath({});
    QCOMPARE(creator->GetPointCount(), 0);
    QCOMPARE(creator->GetCurrentEditNodeIndex(), -1);
    QCOMPARE(CreatorNodeCount(*creator), 0);
}

// The .moc file has to be included after the class, because Q_OBJECT stands in a .cpp file and the
// meta-object code needs the full class definition.
VARNEX_TEST_MAIN(tst_PathGeometryCreator)
#include "tst_pathgeometrycreator.moc"
