// The paths list model: reading one path, inserting a path with its row,
// replacing a path with its signals in order, the refusals and their log
// lines, the combined shape and the thumbnail.

#include "KLPathsListModel.h"

#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace
{
// An axis-aligned square as one closed subpath.
KLPathNodes PathsSquare(double x, double y, double side)
{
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
} // namespace

class tst_pathslistmodel : public QObject
{
    Q_OBJECT

private slots:
    void insertPath()
    {
        KLPathsListModel model;
        model.SetSpaceSize(QSize(1000, 500));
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
        QTest::newRow("past the rows") << 2;
        QTest::newRow("negative") << -1;
    }

    void insertPathRefused()
    {
        QFETCH(int, index);
        KLPathsListModel model;
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("only"));
        QSignalSpy rows(&model, &QAbstractItemModel::rowsInserted);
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
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("only"));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("Wrong input index = %1$").arg(index)));
        QVERIFY(model.GetPath(index).isEmpty());
    }

    void setPathSignalsInOrder()
    {
        KLPathsListModel model;
        model.SetSpaceSize(QSize(100, 100));
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("a"));
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("b"));
        const QImage before = model.item(1)->data(Qt::DecorationRole).value<QImage>();
        PathsRecorder recorder(&model);
        // A receiver connected directly may read the model from the signal.
        KLPath seen;
        connect(&model, &KLPathsListModel::SubpathChanged, this,
                [&](int path, int) { seen = model.GetPath(path); });
        KLPath path = PathsOne(10, 10, 80);
        path.append(qMakePair(PathsSquare(40, 40, 20), int(KLPathsListModel::Subtract)));
        QVERIFY(model.SetPath(1, path));
        QCOMPARE(recorder.events, QStringList({"changed(1,0)", "committed(1,0)", "changed(1,1)", "committed(1,1)"}));
        QCOMPARE(seen, path);
        QCOMPARE(model.GetPath(1), path);
        QCOMPARE(model.GetPath(0), PathsOne(0, 0, 10));
        const QImage after = model.item(1)->data(Qt::DecorationRole).value<QImage>();
        QVERIFY(after != before);
        // White inside the shape, grey in its hole and outside it.
        QCOMPARE(after.pixel(15, 15), qRgb(255, 255, 255));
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
        model.PushBackPath(PathsOne(0, 0, 10), QStringLiteral("a"));
        PathsRecorder recorder(&model);
        QVERIFY(!model.SetPath(index, PathsOne(1, 1, 1)));
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(model.GetPaths(), QList<KLPath>{PathsOne(0, 0, 10)});
    }

    void calcShape_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<bool>("inFirstOnly");
        QTest::addColumn<bool>("inBoth");
        QTest::addColumn<bool>("inSecondOnly");
        QTest::newRow("replace") << int(KLPathsListModel::Replace) << false << true << true;
        QTest::newRow("add") << int(KLPathsListModel::Add) << true << true << true;
        QTest::newRow("subtract") << int(KLPathsListModel::Subtract) << true << false << false;
        QTest::newRow("intersect") << int(KLPathsListModel::Intersect) << false << true << false;
        QTest::newRow("exclude") << int(KLPathsListModel::Exclude) << true << false << true;
        QTest::newRow("unknown keeps the shape") << 9 << true << true << false;
    }

    void calcShape()
    {
        QFETCH(int, op);
        QFETCH(bool, inFirstOnly);
        QFETCH(bool, inBoth);
        QFETCH(bool, inSecondOnly);
        KLPathsListModel model;
        KLPath path = PathsOne(0, 0, 20);
        path.append(qMakePair(PathsSquare(10, 10, 20), op));
        const QPainterPath shape = model.CalcShape(path);
        QCOMPARE(shape.contains(QPointF(5, 5)), inFirstOnly);
        QCOMPARE(shape.contains(QPointF(15, 15)), inBoth);
        QCOMPARE(shape.contains(QPointF(25, 25)), inSecondOnly);
        // The first subpath's operation is not looked at.
        KLPath single{qMakePair(PathsSquare(0, 0, 20), int(KLPathsListModel::Subtract))};
        QVERIFY(model.CalcShape(single).contains(QPointF(5, 5)));
        QVERIFY(model.CalcShape(KLPath()).isEmpty());
    }
};

VARNEX_TEST_MAIN(tst_pathslistmodel)
#include "tst_pathslistmodel.moc"
