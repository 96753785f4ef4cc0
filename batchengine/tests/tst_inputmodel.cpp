/*
 * Exercises a tree model of batch input that sorts folders ahead of files, orders each kind by
 * name and keeps a running file count for each folder and for the whole tree. Apart from
 * nodeOrdering, which compares bare NodeData values, the tests start from a fresh TestedModel,
 * pass nodes to InsertBranch or call the row functions, then read the outcome back through
 * indexes, roles and signals. Expected rows depend on the order of the earlier calls within a
 * test, so inserting one more node shifts the numbers after it.
 */
#include "KLBatchInputModel.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace
{
using Model = KLBatchInputModel;

// Type 1 is a file and counts as one; type 0 is a folder and gets no count here, so that role
// stays unset unless InputFolder fills it. The node is a bare allocation that no test deletes
// after handing it on.
Model::Node* InputNode(const QString& name, int type, const QString& info = QString())
{
    Model::Node* node = new Model::Node;
    node->data.roles.insert(Qt::DisplayRole, name);
    node->data.roles.insert(Model::TypeRole, type);
    node->data.roles.insert(Model::PathRole, QStringLiteral("/in/") + name);
    node->data.roles.insert(Model::InfoRole, info);
    if (type == 1)
        node->data.roles.insert(Model::FileCountRole, 1);
    return node;
}

// A folder branch whose file count is kept as the reader keeps it.
Model::Node* InputFolder(const QString& name, const QList<Model::Node*>& children)
{
    Model::Node* folder = InputNode(name, 0);
    folder->data.roles.insert(Model::FileCountRole, 0);
    for (Model::Node* child : children)
    {
        // Adds the child's own total rather than 1, so a nested folder must be complete before it
        // is passed in: three files plus a folder of two give 5.
        Model::AddFileCount(folder, child->data.roles.value(Model::FileCountRole).toInt());
        folder->InsertChild(child);
    }
    return folder;
}

// Lists the direct children of the parent in row order, without descending; the default invalid
// index means the top level.
QStringList TopNames(const Model& model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

struct TestedModel
{
    TestedModel()
        : model(nullptr)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }
    // Must stay declared before the tester: members are built in this order and destroyed in
    // reverse, so the tester gets a finished model and goes away before it. In QtTest mode a
    // broken model rule fails the running test.
    Model model;
    QAbstractItemModelTester tester;
};
} // namespace

class tst_inputmodel : public QObject
{
    Q_OBJECT

private slots:
    void nodeOrdering_data();
    void nodeOrdering();
    void branchesLandSorted();
    void equalNameGoesAfter();
    void fileCountFollowsBranches();
    void removeRowsClips();
    void toolTipFallsBackToPath();
    void setDataOnlyOnChange();
    void indexesAndColumns();
    void insertRowsClampsPosition();
    void nullBranch();
};

void tst_inputmodel::nodeOrdering_data()
{
    QTest::addColumn<int>("typeA");
    QTest::addColumn<QString>("nameA");
    QTest::addColumn<int>("typeB");
    QTest::addColumn<QString>("nameB");
    // Expected results of <, <=, >, >=, ==, != as a string of 0 and 1.
    QTest::addColumn<QString>("results");
    // Type is compared before name, so folder "z" comes before file "a": < and <= and != hold,
    // which reads 110001.
    QTest::newRow("folder before file") << 0 << "z" << 1 << "a" << "110001";
    QTest::newRow("file after folder") << 1 << "a" << 0 << "z" << "001101";
    QTest::newRow("upper before lower") << 1 << "A.jpg" << 1 << "b.jpg" << "110001";
    QTest::newRow("equal") << 0 << "x" << 0 << "x" << "010110";
    // Names differing only in case are not equal, and the upper case one sorts first.
    QTest::newRow("case differs") << 1 << "a" << 1 << "A" << "001101";
}

void tst_inputmodel::nodeOrdering()
{
    QFETCH(int, typeA);
    QFETCH(QString, nameA);
    QFETCH(int, typeB);
    QFETCH(QString, nameB);
    QFETCH(QString, results);
    Model::NodeData a;
    a.roles.insert(Qt::DisplayRole, nameA);
    a.roles.insert(Model::TypeRole, typeA);
    Model::NodeData b;
    b.roles.insert(Qt::DisplayRole, nameB);
    b.roles.insert(Model::TypeRole, typeB);
    // Each arg() replaces the lowest marker left, so the digits follow the order of the calls; a
    // bool is written as 1 or 0.
    const QString actual = QStringLiteral("%1%2%3%4%5%6")
                               .arg(a < b)
                               .arg(a <= b)
                               .arg(a > b)
                               .arg(a >= b)
                               .arg(a == b)
                               .arg(a != b);
    QCOMPARE(actual, results);
}

void tst_inputmodel::branchesLandSorted()
{
    TestedModel t;
    for (Model::Node* node : {InputNode("b.jpg", 1), InputNode("z", 0), InputNode("A.jpg", 1), InputNode("a", 0)})
        t.model.InsertBranch(node, QModelIndex());
    QCOMPARE(TopNames(t.model), QStringList({"a", "z", "A.jpg", "b.jpg"}));
    // Into a folder as well, under its index.
    const QModelIndex folder = t.model.index(1, 0);
    QSignalSpy inserted(&t.model, &QAbstractItemModel::rowsInserted);
    const QModelIndex child = t.model.InsertBranch(InputNode("m.png", 1), folder);
    QCOMPARE(child.parent(), folder);
    QCOMPARE(child.data().toString(), QStringLiteral("m.png"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), folder);
    QCOMPARE(t.model.GetFileNodesCount(), 3);
    QCOMPARE(folder.data(Model::FileCountRole).toInt(), 1);
}

void tst_inputmodel::equalNameGoesAfter()
{
    TestedModel t;
    for (const char* name : {"a", "c", "x", "x", "m"})
        t.model.InsertBranch(InputNode(name, 1, QStringLiteral("first")), QModelIndex());
    // Five rows exist and the two "x" are last, so a third lands at row 5. The info text tells
    // equal names apart: after the second "c" goes to row 2, row 1 must still read "first".
    const QModelIndex second = t.model.InsertBranch(InputNode("x", 1, QStringLiteral("second")), QModelIndex());
    QCOMPARE(second.row(), 5);
    QCOMPARE(TopNames(t.model), QStringList({"a", "c", "m", "x", "x", "x"}));
    const QModelIndex third = t.model.InsertBranch(InputNode("c", 1, QStringLiteral("second")), QModelIndex());
    QCOMPARE(third.row(), 2);
    QCOMPARE(t.model.index(1, 0).data(Model::InfoRole).toString(), QStringLiteral("first"));
}

void tst_inputmodel::fileCountFollowsBranches()
{
    TestedModel t;
    t.model.InsertBranch(InputNode("single.jpg", 1), QModelIndex());
    QCOMPARE(t.model.GetFileNodesCount(), 1);
    Model::Node* sub = InputFolder("sub", {InputNode("s1", 1), InputNode("s2", 1)});
    Model::Node* folder = InputFolder("folder", {InputNode("f1", 1), InputNode("f2", 1), InputNode("f3", 1), sub});
    QCOMPARE(folder->data.roles.value(Model::FileCountRole).toInt(), 5);
    const QModelIndex index = t.model.InsertBranch(folder, QModelIndex());
    QCOMPARE(t.model.GetFileNodesCount(), 6);
    // "sub" was passed last but comes first, being a folder. Removing row 0 therefore takes two
    // files away: the folder drops from 5 to 3 and the total from 6 to 4. Removing the folder
    // itself then takes off the remaining 3.
    QCOMPARE(TopNames(t.model, index), QStringList({"sub", "f1", "f2", "f3"}));
    // Removing a row inside the branch lowers every ancestor.
    t.model.removeRows(0, 1, index);
    QCOMPARE(index.data(Model::FileCountRole).toInt(), 3);
    QCOMPARE(t.model.GetFileNodesCount(), 4);
    t.model.removeRows(index.row(), 1, QModelIndex());
    QCOMPARE(t.model.GetFileNodesCount(), 1);
}

void tst_inputmodel::removeRowsClips()
{
    TestedModel t;
    for (const char* name : {"a", "b", "c"})
        t.model.InsertBranch(InputNode(name, 1), QModelIndex());
    QSignalSpy removed(&t.model, &QAbstractItemModel::rowsRemoved);
    // A range wholly outside the rows succeeds without a signal: 3 is one past the end, and -3
    // with 3 rows covers only -3 to -1.
    QVERIFY(t.model.removeRows(3, 1, QModelIndex()));
    QVERIFY(t.model.removeRows(-3, 3, QModelIndex()));
    QCOMPARE(removed.count(), 0);
    // Covers -2 to 0, so only row 0, "a", is removed.
    QVERIFY(t.model.removeRows(-2, 3, QModelIndex()));
    QCOMPARE(TopNames(t.model), QStringList({"b", "c"}));
    QVERIFY(t.model.removeRows(1, 100, QModelIndex()));
    QCOMPARE(TopNames(t.model), QStringList({"b"}));
    QCOMPARE(removed.count(), 2);
    // The third signal argument is the last removed row, so it must show the clipped range and not
    // the 100 rows asked for.
    QCOMPARE(removed.at(1).at(2).toInt(), 1);
    QCOMPARE(t.model.GetFileNodesCount(), 1);
}

void tst_inputmodel::toolTipFallsBackToPath()
{
    TestedModel t;
    const QModelIndex index = t.model.InsertBranch(InputNode("a.jpg", 1), QModelIndex());
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("/in/a.jpg"));
    QVERIFY(t.model.setData(index, QStringLiteral("tip"), Qt::ToolTipRole));
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("tip"));
    // The fallback belongs to the tool tip; another role without a value stays invalid.
    QVERIFY(!index.data(Model::ExistsRole).isValid());
    QCOMPARE(t.model.itemData(index).value(Qt::ToolTipRole).toString(), QStringLiteral("tip"));
    QVERIFY(t.model.itemData(QModelIndex()).isEmpty());
    QVERIFY(!t.model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

void tst_inputmodel::setDataOnlyOnChange()
{
    TestedModel t;
    const QModelIndex index = t.model.InsertBranch(InputNode("a.jpg", 1), QModelIndex());
    QSignalSpy changed(&t.model, &QAbstractItemModel::dataChanged);
    // Writing the value already held returns true but emits nothing, and so does writing an
    // invalid QVariant to a role that was never set.
    QVERIFY(t.model.setData(index, QStringLiteral("a.jpg"), Qt::DisplayRole));
    QVERIFY(t.model.setData(index, QVariant(), Model::ExistsRole));
    QCOMPARE(changed.count(), 0);
    QVERIFY(t.model.setData(index, true, Model::ExistsRole));
    QVERIFY(t.model.setData(index, QStringLiteral("z.jpg"), Qt::DisplayRole));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), index);
    // An empty role list in dataChanged tells views that any role may have changed.
    QVERIFY(changed.at(0).at(2).value<QVector<int>>().isEmpty());
    QVERIFY(!t.model.setData(QModelIndex(), 1, Qt::DisplayRole));
}

void tst_inputmodel::indexesAndColumns()
{
    TestedModel t;
    const QModelIndex folder = t.model.InsertBranch(InputFolder("f", {InputNode("x", 1)}), QModelIndex());
    QVERIFY(!t.model.index(0, 1, QModelIndex()).isValid());
    QVERIFY(!t.model.index(0, 1, folder).isValid());
    QVERIFY(!t.model.index(1, 0, folder).isValid());
    QVERIFY(!t.model.index(-1, 0, folder).isValid());
    QCOMPARE(t.model.columnCount(QModelIndex()), 1);
    QCOMPARE(t.model.columnCount(folder), 1);
    // A top-level item has the invalid index as its parent, while a child must lead back to
    // exactly the folder index it was reached from.
    QVERIFY(!t.model.parent(folder).isValid());
    QCOMPARE(t.model.parent(t.model.index(0, 0, folder)), folder);
    QVERIFY(!t.model.insertColumns(0, 1, QModelIndex()));
    QVERIFY(!t.model.removeColumns(0, 1, QModelIndex()));
}

void tst_inputmodel::insertRowsClampsPosition()
{
    TestedModel t;
    t.model.InsertBranch(InputNode("a", 1), QModelIndex());
    // -5 is clamped to 0, which pushes "a" to row 1; 99 is clamped to the end, so two more rows
    // become 2 and 3. These rows carry no roles and do not raise the file count.
    QVERIFY(t.model.insertRows(-5, 1, QModelIndex()));
    QVERIFY(t.model.insertRows(99, 2, QModelIndex()));
    QCOMPARE(t.model.rowCount(), 4);
    QCOMPARE(t.model.index(1, 0).data().toString(), QStringLiteral("a"));
    QVERIFY(t.model.itemData(t.model.index(0, 0)).isEmpty());
    QVERIFY(t.model.itemData(t.model.index(3, 0)).isEmpty());
    QCOMPARE(t.model.GetFileNodesCount(), 1);
}

void tst_inputmodel::nullBranch()
{
    TestedModel t;
    QSignalSpy inserted(&t.model, &QAbstractItemModel::rowsInserted);
    // A null branch must give an invalid index and no rowsInserted, since a view would otherwise
    // look for a row that does not exist.
    QVERIFY(!t.model.InsertBranch(nullptr, QModelIndex()).isValid());
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(t.model.GetFileNodesCount(), 0);
}

VARNEX_TEST_MAIN(tst_inputmodel)
#include "tst_inputmodel.moc"
