// The paths list model: reading one path, inserting a path with its row,
// replacing a path with its signals in order, removing rows, the subpath
// changes with their signals, names, the refusals and their log lines, the
// combined shape, the thumbnail, and a reader on another thread. Every model
// runs under QAbstractItemModelTester.

#include "KLPathsListModel.h"

#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <atomic>
#include <thread>

namespace
{
// An axis-aligned square as one closed subpath.
KLPathNodes PathsSquare(double x, double y, double side)
{
    // The first corner is repeated as a LinePoint, because the figure is closed by a real node and
    // not by a flag. All handles lie on the corners, so the sides are straight.
    return {KLPathElement(QPointF(x, y), KLPathElement::StartPoint),
            KLPathElement(QPointF(x + side, y), KLPathElement::LinePoint),
            KLPathElement(QPointF(x + side, y + side), KLPathElement::LinePoint),
            KLPathElement(QPointF(x, y + side), KLPathElement::LinePoint),
            KLPathElement(QPointF(x, y), KLPathElement::LinePoint)};
}

KLPath PathsOne(double x, double y, double side)
{
    return KLPath{qMakePair(PathsSquare(x, y, side), int(KLPathsListModel::Replace))};
}

// Every path signal in the order it came, as "name(path,subpath)".
class PathsRecorder : public QObject
{
public:
    explicit PathsRecorder(KLPathsListModel* model)
    {
        // record returns one handler per signal with the signal's name bound in. The name is kept
        // as a pointer, which works for string literals because they live as long as the program.
        // The connections are direct within one thread, so events grows while the model emits, and
        // a recorder made after the setup calls does not list their signals.
        const auto record = [this](const char* name) {
            return [this, name](int path, int subpath) {
                events.append(QStringLiteral("%1(%2,%3)").arg(QLatin1String(name)).arg(path).arg(subpath));
            };
        };
        connect(model, &KLPathsListModel::SubpathInserted, this, record("inserted"));
        connect(model, &KLPathsListModel::SubpathChanged, this, record("changed"));
        connect(model, &KLPathsListModel::ChangesCommitted, this, record("committed"));
        connect(model, &KLPathsListModel::SubpathRemoved, this, record("removed"));
    }

    QStringList events;
};

// A path of count squares side by side, each with op after the first.
KLPath PathsRow(int count, int op)
{
    // Squares of side 5 start at x = 0, 10, 20 and so on, so neighbours do not touch. A count of 0
    // gives an empty path; the first square is Replace whatever op is.
    KLPath path;
    for (int i = 0; i < count; ++i)
        path.append(qMakePair(PathsSquare(10 * i, 0, 5), i == 0 ? int(KLPathsListModel::Replace) : op));
    return path;
}

QImage PathsThumbnail(const KLPathsListModel& model, int row)
{
    // The row must exist and hold an item; a row made by insertRow has none. A decoration without
    // an image gives a null QImage.
    return model.item(row)->data(Qt::DecorationRole).value<QImage>();
}

// A change of one path's subpaths, as the model tests drive it.
enum class PathsChange
{
    // The committed forms pass true for the commit argument of the same call. SetNodes and SetOp
    // use the SetSubPath overloads that replace one half of the pair and keep the other.
    Add,
    AddCommitted,
    Insert,
    Remove,
    SetBoth,
    SetBothCommitted,
    SetNodes,
    SetOp
};
} // namespace

// Declared at global scope, since the macro specialises a Qt template, so that the enum can be a
// column of test data.
Q_DECLARE_METATYPE(PathsChange)

class tst_pathslistmodel : public QObject
{
    Q_OBJECT

private slots:
    void insertPath()
    {
        KLPathsListModel model;
        // The tester is attached before the first change, so it watches the inserts below and
        // reports a broken item model rule as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetSpaceSize(QSize(1000, 500));
        // The inserts do not run in row order: the second call at 0 pushes this path down, and the
        // third at 2 equals the row count and appends.
        model.InsertPath(0, PathsOne(0, 0, 10), QStringLiteral("second"));
        model.InsertPath(0, PathsOne(5, 5, 20), QStringLiteral("first"));
        model.InsertPath(2, PathsOne(1, 1, 1), QStringLiteral("third"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.GetPaths().size(), 3);
        QCOMPARE(model.GetPath(0), PathsOne(5, 5, 20));
        QCOMPARE(model.GetPath(1), PathsOne(0, 0, 10));
        QCOMPARE(model.GetPath(2), PathsOne(1, 1, 1));
        QCOMPARE(model.GetPathName(0), QStringLiteral("first"));
        QCOMPARE(model.item(1)->toolTip(), QStringLiteral("second"));
        const QImage thumbnail = model.item(0)->data(Qt::DecorationRole).value<QImage>();
        QCOMPARE(thumbnail.size(), QSize(48, 24));
    }

    void insertPathRefused_data()
    {
        QTest::addColumn<int>("index");
        // One path is present, so 1 would still append and 2 is the first index refused.
        QTest::newRow("past the rows") << 2;
        QTest::newRow("negative") << -1;
    }

    void insertPathRefused()
    {
        QFETCH(int, index);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("only"));
        QSignalSpy rows(&model, &QAbstractItemModel::rowsInserted);
        // The message has to be announced before the call, and the test also fails if it does not
        // come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Insert error\\.$"));
        model.InsertPath(index, PathsOne(1, 1, 1), QStringLiteral("refused"));
        QCOMPARE(rows.count(), 0);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.GetPaths(), QList<KLPath>{PathsOne(0, 0, 10)});
    }

    void getPathOutOfRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("count") << 1;
    }

    void getPathOutOfRange()
    {
        QFETCH(int, index);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("only"));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("Wrong input index = %1$").arg(index)));
        QVERIFY(model.GetPath(index).isEmpty());
    }

    void setPathSignalsInOrder()
    {
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetSpaceSize(QSize(100, 100));
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("a"));
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("b"));
        const QImage before = model.item(1)->data(Qt::DecorationRole).value<QImage>();
        PathsRecorder recorder(&model);
        // A receiver connected directly may read the model from the signal.
        KLPath seen;
        // The handler keeps the path from the last signal. It calls back into the model while
        // SetPath is still running, which would hang if the model emitted while holding a
        // non-recursive lock.
        connect(&model, &KLPathsListModel::SubpathChanged, this,
                [&](int path, int) { seen = model.GetPath(path); });
        KLPath path = PathsOne(10, 10, 80);
        path.append(qMakePair(PathsSquare(40, 40, 20), int(KLPathsListModel::Subtract)));
        QVERIFY(model.SetPath(1, path));
        // One changed and one committed signal come per subpath, in subpath order, and all carry
        // the path index 1.
        QCOMPARE(recorder.events, QStringList({"changed(1,0)", "committed(1,0)", "changed(1,1)", "committed(1,1)"}));
        QCOMPARE(seen, path);
        QCOMPARE(model.GetPath(1), path);
        QCOMPARE(model.GetPath(0), PathsOne(0, 0, 10));
        const QImage after = model.item(1)->data(Qt::DecorationRole).value<QImage>();
        QVERIFY(after != before);
        // White inside the shape, grey in its hole and outside it.
        QCOMPARE(after.pixel(15, 15), qRgb(255, 255, 255));
        // The scale is 48 / 100 = 0.48, so the square from 10 to 90 covers about 4.8 to 43.2 and
        // the subtracted one from 40 to 60 about 19.2 to 28.8. Pixel 24 is in the hole, pixel 15
        // in the ring around it, and column 46 lies between the shape and the frame at 47.
        QCOMPARE(after.pixel(24, 24), qRgb(128, 128, 128));
        QCOMPARE(after.pixel(46, 2), qRgb(128, 128, 128));
        QCOMPARE(after.pixel(47, 47), qRgb(0, 0, 0));
    }

    void setPathRefused_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("count") << 1;
    }

    void setPathRefused()
    {
        QFETCH(int, index);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("a"));
        PathsRecorder recorder(&model);
        QVERIFY(!model.SetPath(index, PathsOne(1, 1, 1)));
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(model.GetPaths(), QList<KLPath>{PathsOne(0, 0, 10)});
    }

    void calcShape_data()
    {
        QTest::addColumn<int>("op");
        // These three columns stand for the probe points (5, 5), (15, 15) and (25, 25) in
        // calcShape().
        QTest::addColumn<bool>("inFirstOnly");
        QTest::addColumn<bool>("inBoth");
        QTest::addColumn<bool>("inSecondOnly");
        // Replace throws away the shape built so far, so the part covered by the first square
        // alone is lost.
        QTest::newRow("replace") << int(KLPathsListModel::Replace) << false << true << true;
        QTest::newRow("add") << int(KLPathsListModel::Add) << true << true << true;
        QTest::newRow("subtract") << int(KLPathsListModel::Subtract) << true << false << false;
        QTest::newRow("intersect") << int(KLPathsListModel::Intersect) << false << true << false;
        QTest::newRow("exclude") << int(KLPathsListModel::Exclude) << true << false << true;
        // 9 is no operation: the subpath is passed over and the first square stays as it was.
        QTest::newRow("unknown keeps the shape") << 9 << true << true << false;
    }

    void calcShape()
    {
        QFETCH(int, op);
        QFETCH(bool, inFirstOnly);
        QFETCH(bool, inBoth);
        QFETCH(bool, inSecondOnly);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        KLPath path = PathsOne(0, 0, 20);
        // The squares cover 0 to 20 and 10 to 30 and overlap from 10 to 20. The model has no rows,
        // so the shape comes from the argument alone.
        path.append(qMakePair(PathsSquare(10, 10, 20), op));
        const QPainterPath shape = model.CalcShape(path);
        QCOMPARE(shape.contains(QPointF(5, 5)), inFirstOnly);
        QCOMPARE(shape.contains(QPointF(15, 15)), inBoth);
        QCOMPARE(shape.contains(QPointF(25, 25)), inSecondOnly);
        // The first subpath's operation is not looked at.
        KLPath single{qMakePair(PathsSquare(0, 0, 20), int(KLPathsListModel::Subtract))};
        // Subtracting from an empty shape would leave nothing, so the point is found because the
        // first subpath is taken as it is.
        QVERIFY(model.CalcShape(single).contains(QPointF(5, 5)));
        QVERIFY(model.CalcShape(KLPath()).isEmpty());
    }

    void subPathReads_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<int>("subpath");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("found");
        QTest::newRow("first of three") << 0 << 0 << 3 << true;
        QTest::newRow("last of three") << 0 << 2 << 3 << true;
        QTest::newRow("past the subpaths") << 0 << 3 << 3 << false;
        QTest::newRow("negative subpath") << 0 << -1 << 3 << false;
        // An existing path without subpaths counts 0, while an index without a path counts -1, so
        // the two cases can be told apart.
        QTest::newRow("empty path") << 1 << 0 << 0 << false;
        QTest::newRow("negative path") << -1 << 0 << -1 << false;
        QTest::newRow("past the paths") << 2 << 0 << -1 << false;
    }

    void subPathReads()
    {
        QFETCH(int, path);
        QFETCH(int, subpath);
        QFETCH(int, count);
        QFETCH(bool, found);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.PushBackPath(PathsRow(3, KLPathsListModel::Exclude), QStringLiteral("three"));
        model.PushBackPath(KLPath(), QStringLiteral("empty"));
        QCOMPARE(model.GetSubPathsCount(path), count);
        // The outputs start with values that the model does not hold. A failed read must leave
        // them alone, and the else branch can see it.
        KLPathNodes nodes = PathsSquare(1, 2, 3);
        KLPathsListModel::LogicalOp op = KLPathsListModel::Intersect;
        QCOMPARE(model.GetSubPath(path, subpath, nodes, op), found);
        if (found)
        {
            QCOMPARE(nodes, PathsSquare(10 * subpath, 0, 5));
            QCOMPARE(op, subpath == 0 ? KLPathsListModel::Replace : KLPathsListModel::Exclude);
        }
        else
        {
            QCOMPARE(nodes, PathsSquare(1, 2, 3));
            QCOMPARE(op, KLPathsListModel::Intersect);
        }
    }

    void names()
    {
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.GetPathsNames().isEmpty());
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("a"));
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("b"));
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("c"));
        const QImage thumbnail = PathsThumbnail(model, 1);
        // The spy is made after the rows, so it hears the rename alone. The check asks for at
        // least one signal, as both the name and the tool tip change.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.SetPathName(1, QStringLiteral("renamed")));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(model.GetPathsNames(), QStringList({"a", "renamed", "c"}));
        QCOMPARE(model.GetPathName(1), QStringLiteral("renamed"));
        QCOMPARE(model.item(1)->toolTip(), QStringLiteral("renamed"));
        QCOMPARE(PathsThumbnail(model, 1), thumbnail);
        QVERIFY(!model.SetPathName(-1, QStringLiteral("x")));
        QVERIFY(!model.SetPathName(3, QStringLiteral("x")));
        // A row without an item has no name to set and is left out of the names.
        model.insertRow(3);
        QVERIFY(!model.SetPathName(3, QStringLiteral("x")));
        // The list now has three names for four rows, so a position in it is not always a row
        // number.
        QCOMPARE(model.GetPathsNames(), QStringList({"a", "renamed", "c"}));
        // Row 3 exists without an item, so 4 is the first index that is out of range.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Wrong input index = 4$"));
        QCOMPARE(model.GetPathName(4), QString());
    }

    void removePaths_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("rows");
        // left holds the numbers of the paths that survive: removing 3 rows from row 1 drops 1, 2
        // and 3 and leaves 0 and 4.
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("first") << 0 << 1 << QList<int>{1, 2, 3, 4};
        QTest::newRow("middle") << 2 << 1 << QList<int>{0, 1, 3, 4};
        QTest::newRow("last") << 4 << 1 << QList<int>{0, 1, 2, 3};
        QTest::newRow("three at once") << 1 << 3 << QList<int>{0, 4};
        QTest::newRow("all at once") << 0 << 5 << QList<int>{};
    }

    void removePaths()
    {
        QFETCH(int, first);
        QFETCH(int, rows);
        QFETCH(QList<int>, left);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The number i is both the corner of the square and the name, so a path and a name that
        // fall out of step show up below.
        for (int i = 0; i < 5; ++i)
            model.PushBackPath(PathsOne(i, i, 10), QString::number(i));
        // Single rows go through RemovePath and the others through the general removeRows of the
        // item model, so both ways must drop the path data together with the rows.
        if (rows == 1)
            model.RemovePath(first);
        else
            QVERIFY(model.removeRows(first, rows));
        QList<KLPath> expected;
        QStringList names;
        for (int i : left)
        {
            expected.append(PathsOne(i, i, 10));
            names.append(QString::number(i));
        }
        QCOMPARE(model.GetPaths(), expected);
        QCOMPARE(model.GetPathsNames(), names);
        QCOMPARE(model.rowCount(), left.size());
    }

    void removePathRefused_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("count") << 2;
    }

    void removePathRefused()
    {
        QFETCH(int, index);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("a"));
        model.PushBackPath(PathsOne(1, 1, 10), QStringLiteral("b"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Remove error\\.$"));
        model.RemovePath(index);
        QCOMPARE(model.GetPaths(), QList<KLPath>({PathsOne(0, 0, 10), PathsOne(1, 1, 10)}));
        QCOMPARE(model.rowCount(), 2);
    }

    void subPathChanges_data()
    {
        // The path after the change, one entry per subpath: which square
        // (0..2 of the path before, -1 the new one) with which operation.
        QTest::addColumn<PathsChange>("change");
        QTest::addColumn<int>("subpath");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QList<int>>("squares");
        QTest::addColumn<QList<int>>("ops");
        // redrawn tells if the thumbnail differs right after the call, before the explicit commit
        // at the end of the test.
        QTest::addColumn<bool>("redrawn");
        const int r = KLPathsListModel::Replace;
        const int a = KLPathsListModel::Add;
        const int s = KLPathsListModel::Subtract;
        // Without the commit the path changes but the thumbnail keeps the old drawing. The event
        // carries 3, the place of the new subpath.
        QTest::newRow("add") << PathsChange::Add << -1 << QStringList{"inserted(0,3)"} << QList<int>{0, 1, 2, -1}
                             << QList<int>{r, a, a, s} << false;
        // The new square at 50 to 58 touches none of the others, so subtracting it leaves the
        // shape alone; the thumbnail still changes through the outline drawn for the new subpath.
        QTest::newRow("add committed") << PathsChange::AddCommitted << -1
                                       << QStringList{"inserted(0,3)", "committed(0,3)"}
                                       << QList<int>{0, 1, 2, -1} << QList<int>{r, a, a, s} << true;
        // Inserting redraws by itself and sends no committed signal.
        QTest::newRow("insert in the middle") << PathsChange::Insert << 1 << QStringList{"inserted(0,1)"}
                                              << QList<int>{0, -1, 1, 2} << QList<int>{r, s, a, a} << true;
        // An index outside the path is clamped for the insertion, here to the front, but the
        // signal carries the index as asked, -4, so a receiver cannot use it directly as a
        // position. The old first subpath keeps its Replace in second place and so discards the
        // new square from the shape.
        QTest::newRow("insert before the front") << PathsChange::Insert << -4 << QStringList{"inserted(0,-4)"}
                                                 << QList<int>{-1, 0, 1, 2} << QList<int>{s, r, a, a} << true;
        QTest::newRow("insert past the end") << PathsChange::Insert << 9 << QStringList{"inserted(0,9)"}
                                             << QList<int>{0, 1, 2, -1} << QList<int>{r, a, a, s} << true;
        QTest::newRow("remove") << PathsChange::Remove << 1 << QStringList{"removed(0,1)"} << QList<int>{0, 2}
                                << QList<int>{r, a} << true;
        QTest::newRow("set both") << PathsChange::SetBoth << 0 << QStringList{"changed(0,0)"}
                                  << QList<int>{-1, 1, 2} << QList<int>{s, a, a} << false;
        // The committed signal carries 2, the last subpath, in this row and the next two,
        // whichever subpath was set. The changed signal is the one that names it.
        QTest::newRow("set both committed")
            << PathsChange::SetBothCommitted << 0 << QStringList{"changed(0,0)", "committed(0,2)"}
            << QList<int>{-1, 1, 2} << QList<int>{s, a, a} << true;
        QTest::newRow("set nodes") << PathsChange::SetNodes << 1 << QStringList{"changed(0,1)", "committed(0,2)"}
                                   << QList<int>{0, -1, 2} << QList<int>{r, a, a} << true;
        QTest::newRow("set operation") << PathsChange::SetOp << 2 << QStringList{"changed(0,2)", "committed(0,2)"}
                                       << QList<int>{0, 1, 2} << QList<int>{r, a, s} << true;
    }

    void subPathChanges()
    {
        QFETCH(PathsChange, change);
        QFETCH(int, subpath);
        QFETCH(QStringList, events);
        QFETCH(QList<int>, squares);
        QFETCH(QList<int>, ops);
        QFETCH(bool, redrawn);
        KLPath result;
        // A negative entry stands for the new square at (50, 50), the others for the square at 10
        // times the number, as PathsRow made it.
        for (int i = 0; i < squares.size(); ++i)
            result.append(qMakePair(squares.at(i) < 0 ? PathsSquare(50, 50, 8) : PathsSquare(10 * squares.at(i), 0, 5),
                                    ops.at(i)));
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetSpaceSize(QSize(100, 100));
        model.PushBackPath(PathsRow(3, KLPathsListModel::Add), QStringLiteral("changed"));
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("other"));
        const QImage before = PathsThumbnail(model, 0);
        PathsRecorder recorder(&model);
        // A receiver connected directly reads the change while the signals come.
        QList<KLPath> seen;
        // These handlers read through GetPath during emission, so the first recorded path shows if
        // the change was already stored when the signal came.
        connect(&model, &KLPathsListModel::SubpathChanged, this, [&](int p, int) { seen.append(model.GetPath(p)); });
        connect(&model, &KLPathsListModel::SubpathInserted, this, [&](int p, int) { seen.append(model.GetPath(p)); });
        connect(&model, &KLPathsListModel::SubpathRemoved, this, [&](int p, int) { seen.append(model.GetPath(p)); });
        const KLPathNodes nodes = PathsSquare(50, 50, 8);
        const auto op = KLPathsListModel::Subtract;
        bool done = false;
        switch (change)
        {
        case PathsChange::Add:
        case PathsChange::AddCommitted:
            done = model.AddSubPath(0, nodes, op, change == PathsChange::AddCommitted);
            break;
        case PathsChange::Insert:
            done = model.InsertSubPath(0, subpath, nodes, op);
            break;
        case PathsChange::Remove:
            done = model.RemoveSubPath(0, subpath);
            break;
        case PathsChange::SetBoth:
        case PathsChange::SetBothCommitted:
            done = model.SetSubPath(0, subpath, nodes, op, change == PathsChange::SetBothCommitted);
            break;
        case PathsChange::SetNodes:
            done = model.SetSubPath(0, subpath, nodes, true);
            break;
        case PathsChange::SetOp:
            done = model.SetSubPath(0, subpath, op, true);
            break;
        }
        QVERIFY(done);
        QCOMPARE(recorder.events, events);
        QCOMPARE(model.GetPath(0), result);
        QCOMPARE(seen.value(0), result);
        QCOMPARE(model.GetPath(1), PathsOne(0, 0, 10));
        QCOMPARE(PathsThumbnail(model, 0) != before, redrawn);
        // Committing redraws the thumbnail from the model's path.
        model.CommitSubpathChanges(0, 0);
        QCOMPARE(recorder.events.last(), QStringLiteral("committed(0,0)"));
        // A second model that gets the finished path in one step draws the picture to expect. For
        // the uncommitted rows this shows that the commit catches up with the earlier change.
        KLPathsListModel reference;
        reference.SetSpaceSize(QSize(100, 100));
        reference.PushBackPath(result, QString());
        QCOMPARE(PathsThumbnail(model, 0), PathsThumbnail(reference, 0));
    }

    void subPathChangesRefused_data()
    {
        QTest::addColumn<PathsChange>("change");
        QTest::addColumn<int>("path");
        QTest::addColumn<int>("subpath");
        QTest::newRow("add, negative path") << PathsChange::AddCommitted << -1 << 0;
        QTest::newRow("add, past the paths") << PathsChange::AddCommitted << 1 << 0;
        // Insertion is refused here for the path alone, because an outlying subpath index is
        // clamped.
        QTest::newRow("insert, past the paths") << PathsChange::Insert << 1 << 0;
        QTest::newRow("remove, past the subpaths") << PathsChange::Remove << 0 << 2;
        QTest::newRow("remove, negative subpath") << PathsChange::Remove << 0 << -1;
        QTest::newRow("set both, past the subpaths") << PathsChange::SetBothCommitted << 0 << 2;
        QTest::newRow("set nodes, past the paths") << PathsChange::SetNodes << 1 << 0;
        QTest::newRow("set operation, negative subpath") << PathsChange::SetOp << 0 << -1;
    }

    void subPathChangesRefused()
    {
        QFETCH(PathsChange, change);
        QFETCH(int, path);
        QFETCH(int, subpath);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetSpaceSize(QSize(100, 100));
        model.PushBackPath(PathsRow(2, KLPathsListModel::Add), QStringLiteral("only"));
        PathsRecorder recorder(&model);
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        const KLPathNodes nodes = PathsSquare(50, 50, 8);
        const auto op = KLPathsListModel::Subtract;
        // Starts true, so a refusal has to be reported by the call itself.
        bool done = true;
        switch (change)
        {
        case PathsChange::Add:
        case PathsChange::AddCommitted:
            done = model.AddSubPath(path, nodes, op, true);
            break;
        case PathsChange::Insert:
            done = model.InsertSubPath(path, subpath, nodes, op);
            break;
        case PathsChange::Remove:
            done = model.RemoveSubPath(path, subpath);
            break;
        case PathsChange::SetBoth:
        case PathsChange::SetBothCommitted:
            done = model.SetSubPath(path, subpath, nodes, op, true);
            break;
        case PathsChange::SetNodes:
            done = model.SetSubPath(path, subpath, nodes, true);
            break;
        case PathsChange::SetOp:
            done = model.SetSubPath(path, subpath, op, true);
            break;
        }
        QVERIFY(!done);
        // Committing with the same bad indices, such as (0, 2) or (-1, 0), must do nothing either.
        // The checks below cover both calls at once.
        model.CommitSubpathChanges(path, subpath);
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(data.count(), 0);
        QCOMPARE(model.GetPaths(), QList<KLPath>{PathsRow(2, KLPathsListModel::Add)});
    }

    void spaceSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QSize>("thumbnail");
        QTest::newRow("zero width") << QSize(0, 10) << false << QSize(48, 48);
        QTest::newRow("zero height") << QSize(10, 0) << false << QSize(48, 48);
        QTest::newRow("negative") << QSize(-5, 10) << false << QSize(48, 48);
        QTest::newRow("wide") << QSize(1000, 500) << true << QSize(48, 24);
        QTest::newRow("tall") << QSize(500, 1000) << true << QSize(24, 48);
        // Small spaces are enlarged: 48 / 12 = 4, and 6 * 4 = 24.
        QTest::newRow("small") << QSize(12, 6) << true << QSize(48, 24);
    }

    void spaceSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, taken);
        QFETCH(QSize, thumbnail);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.GetSpaceSize() == QSize(-1, -1));
        // Before any size, the thumbnail is a null image.
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("a"));
        QVERIFY(PathsThumbnail(model, 0).isNull());
        // The row was added without a size, so this call also has to draw the thumbnails of rows
        // already there.
        model.SetSpaceSize(QSize(100, 100));
        const QImage before = PathsThumbnail(model, 0);
        if (!taken)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Incorrect input size\\.$"));
        model.SetSpaceSize(size);
        QCOMPARE(model.GetSpaceSize(), taken ? size : QSize(100, 100));
        const QImage after = PathsThumbnail(model, 0);
        QCOMPARE(after.size(), thumbnail);
        QCOMPARE(after.devicePixelRatio(), 1.0);
        if (!taken)
            QCOMPARE(after, before);
        // The path coordinates stay as they were.
        QCOMPARE(model.GetPath(0), PathsOne(0, 0, 10));
    }

    void thumbnailPixels()
    {
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // 1000 x 500 at the scale 0.048: a 48 x 24 thumbnail.
        model.SetSpaceSize(QSize(1000, 500));
        // At 0.048 the edge 125 falls on pixel 6, 375 on 18, 625 on 30 and 875 on 42, all whole
        // numbers, so single pixels can be compared without rounding.
        KLPath path{qMakePair(PathsSquare(125, 125, 250), int(KLPathsListModel::Replace)),
                    qMakePair(PathsSquare(625, 125, 250), int(KLPathsListModel::Add))};
        model.PushBackPath(path, QStringLiteral("two squares"));
        const QImage thumbnail = PathsThumbnail(model, 0);
        QCOMPARE(thumbnail.size(), QSize(48, 24));
        QCOMPARE(thumbnail.format(), QImage::Format_ARGB32_Premultiplied);
        const QRgb grey = qRgb(128, 128, 128);
        const QRgb white = qRgb(255, 255, 255);
        const QRgb black = qRgb(0, 0, 0);
        // The frame, one pixel wide, on every side.
        for (int x = 0; x < 48; ++x)
        {
            QCOMPARE(thumbnail.pixel(x, 0), black);
            QCOMPARE(thumbnail.pixel(x, 23), black);
        }
        for (int y = 0; y < 24; ++y)
        {
            QCOMPARE(thumbnail.pixel(0, y), black);
            QCOMPARE(thumbnail.pixel(47, y), black);
        }
        // Grey outside the shape, white inside both squares (6..18 and 30..42).
        QCOMPARE(thumbnail.pixel(2, 2), grey);
        QCOMPARE(thumbnail.pixel(24, 12), grey);
        QCOMPARE(thumbnail.pixel(12, 12), white);
        QCOMPARE(thumbnail.pixel(36, 12), white);
        // The outline of each subpath, one black pixel wide at any scale.
        for (int x : {6, 18, 30, 42})
            QCOMPARE(thumbnail.pixel(x, 12), black);
        // Black at row 6 with white at row 7 shows that the outline is one pixel thick even though
        // the drawing is scaled down.
        QCOMPARE(thumbnail.pixel(12, 6), black);
        QCOMPARE(thumbnail.pixel(12, 7), white);
    }

    void readerSeesWholePaths()
    {
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetSpaceSize(QSize(100, 100));
        // small equals the first subpath of large, since PathsRow starts both with the same square
        // and Replace. The prefix test in the reader depends on that.
        const KLPath small = PathsRow(1, KLPathsListModel::Add);
        const KLPath large = PathsRow(6, KLPathsListModel::Exclude);
        model.PushBackPath(small, QStringLiteral("a"));
        model.PushBackPath(large, QStringLiteral("b"));
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::atomic<int> broken{0};
        // The reader counts mismatches in an atomic instead of using the Qt Test macros, which
        // leave the function they are in. The test thread checks the count after the join. The
        // model is changed on the test thread alone.
        std::thread reader([&] {
            while (!stop.load())
            {
                for (const KLPath& path : model.GetPaths())
                {
                    // Every state a change leaves is a prefix of large
                    // (with small's single square) or one of the two paths.
                    if (path.size() > large.size() || path != large.mid(0, path.size()))
                        broken.fetch_add(1);
                }
                const KLPath one = model.GetPath(0);
                if (one != small && one != large && one != large.mid(0, one.size()))
                    broken.fetch_add(1);
                reads.fetch_add(1);
            }
        });
        // The loop runs for at least 200 rounds and goes on until 50 reads are done, so a reader
        // that starts late still overlaps with changes.
        for (int round = 0; round < 200 || reads.load() < 50; ++round)
        {
            // Even rounds turn row 0 from small to large and back, odd rounds turn row 1 from
            // large to small and back. After the pair both rows are as before, so index 5 below is
            // valid.
            QVERIFY(model.SetPath(round % 2, round % 2 ? small : large));
            QVERIFY(model.SetPath(round % 2, round % 2 ? large : small));
            // The last of the six subpaths is removed and put back with the same nodes and
            // operation. In between, the reader may see the first five. Every third round also
            // commits and so redraws the thumbnail.
            QVERIFY(model.RemoveSubPath(1, 5));
            QVERIFY(model.AddSubPath(1, large.at(5).first, KLPathsListModel::Exclude, round % 3 == 0));
            // A third row comes and goes within the round, so the list of paths changes length
            // under the reader and has two entries again at the end.
            model.PushBackPath(large, QStringLiteral("c"));
            model.RemovePath(2);
        }
        // The flag has to be set before the join, or the reader would not end. The join in turn
        // makes the final count complete.
        stop.store(true);
        reader.join();
        QCOMPARE(broken.load(), 0);
        QVERIFY(reads.load() >= 50);
    }
};

VARNEX_TEST_MAIN(tst_pathslistmodel)
#include "tst_pathslistmodel.moc"
