// The layers panel's selection kept around a layer command: each execution
// captures, reselects and swaps, over a real selection model; rows beyond
// the model, several selected columns, an empty selection and a missing
// selection model.

#include "SelectionData.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QStandardItemModel>

namespace
{
// The snapshot with its lists in sight and no payload of its own.
class SnapshotProbe : public SelectionData
{
public:
    using SelectionData::SelectionData;

    bool Serialize(IWriter*) override { return true; }
    bool Deserialize(IReader*) override { return true; }
    void ReleaseSerializeData() override {}
    unsigned int GetDataType() const override { return 1001; }

    QVector<int>& Old() { return oldSelection; }
    QVector<int>& New() { return newSelection; }
    int Value() const { return value; }

    // What every command's redo and undo do around their document change.
    void Execute()
    {
        copyCurrentSelection();
        selectNew();
        swapSelection();
    }
};

// Marks that a step leaves the panel's selection as the last step left it.
const QList<int> kSnapshotKeep{-1};

// The selected rows, one per selected index, ascending.
QList<int> SnapshotSelectedRows(const QItemSelectionModel& selection)
{
    QList<int> rows;
    for (const QModelIndex& index : selection.selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SnapshotSelect(QItemSelectionModel& selection, const QList<int>& rows, int columns)
{
    selection.clear();
    QAbstractItemModel* model = selection.model();
    for (int row : rows)
        selection.select(QItemSelection(model->index(row, 0), model->index(row, columns - 1)),
                         QItemSelectionModel::Select);
}
} // namespace

class TestSelectionData : public QObject
{
    Q_OBJECT

private slots:
    void executions_data()
    {
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QVector<int>>("preset");
        // Per execution: the rows selected just before it (kSnapshotKeep:
        // as the previous one left them) and the rows selected after it.
        QTest::addColumn<QList<QList<int>>>("before");
        QTest::addColumn<QList<QList<int>>>("after");
        QTest::addColumn<int>("current");
        QTest::addColumn<QVector<int>>("finalOld");
        QTest::addColumn<QVector<int>>("finalNew");

        using Rows = QList<QList<int>>;
        // Pushed over rows 2 and 3; the caller then selects row 0.
        QTest::newRow("push, undo, redo") << true << 1 << QVector<int>() << Rows{{2, 3}, {0}, kSnapshotKeep}
                                          << Rows{{}, {2, 3}, {0}} << 0 << QVector<int>{0}
                                          << QVector<int>{2, 3};
        // An undo over an empty selection keeps the rows the redo before it
        // selected, so the next redo selects them again.
        QTest::newRow("undo over nothing")
            << true << 1 << QVector<int>() << Rows{{2, 3}, {0}, kSnapshotKeep, {}, kSnapshotKeep}
            << Rows{{}, {2, 3}, {0}, {2, 3}, {0}} << 0 << QVector<int>{0} << QVector<int>{2, 3};
        QTest::newRow("row beyond the model") << true << 1 << QVector<int>{1, 9, 3} << Rows{{4}} << Rows{{1, 3}}
                                              << 3 << QVector<int>{1, 9, 3} << QVector<int>{4};
        QTest::newRow("only rows beyond") << true << 1 << QVector<int>{9} << Rows{{2}} << Rows{{}} << -1
                                          << QVector<int>{9} << QVector<int>{2};
        QTest::newRow("negative row") << true << 1 << QVector<int>{-1, 2} << Rows{{0}} << Rows{{2}} << 2
                                      << QVector<int>{-1, 2} << QVector<int>{0};
        // Each selected column counts: the row appears once per column.
        QTest::newRow("three columns") << true << 3 << QVector<int>() << Rows{{1}, kSnapshotKeep}
                                       << Rows{{}, {1}} << 1 << QVector<int>{1, 1, 1} << QVector<int>{};
        QTest::newRow("no selection model") << false << 1 << QVector<int>{4} << Rows{{2, 3}, {0}}
                                            << Rows{{2, 3}, {0}} << -1 << QVector<int>{1} << QVector<int>{4};
    }

    void executions()
    {
        QFETCH(bool, withModel);
        QFETCH(int, columns);
        QFETCH(QVector<int>, preset);
        QFETCH(QList<QList<int>>, before);
        QFETCH(QList<QList<int>>, after);
        QFETCH(int, current);
        QFETCH(QVector<int>, finalOld);
        QFETCH(QVector<int>, finalNew);

        QStandardItemModel model(5, columns);
        QItemSelectionModel panel(&model);
        SnapshotProbe data(withModel ? &panel : nullptr, -1);
        data.New() = preset;
        if (!withModel)
            data.Old() = {1};
        for (int step = 0; step < before.size(); ++step)
        {
            if (before[step] != kSnapshotKeep)
                SnapshotSelect(panel, before[step], columns);
            data.Execute();
            QCOMPARE(SnapshotSelectedRows(panel), after[step]);
        }
        if (withModel)
            QCOMPARE(panel.currentIndex().row(), current);
        QCOMPARE(data.Old(), finalOld);
        QCOMPARE(data.New(), finalNew);
        QCOMPARE(data.Value(), -1);
    }

    void severalColumnsCaptured()
    {
        QStandardItemModel model(5, 2);
        QItemSelectionModel panel(&model);
        SnapshotProbe data(&panel, 7);
        SnapshotSelect(panel, {3}, 2);
        data.copyCurrentSelection();
        QCOMPARE(data.Old(), (QVector<int>{3, 3}));
        QCOMPARE(data.Value(), 7);
    }

    void copiesShareTheLists()
    {
        QStandardItemModel model(5, 1);
        QItemSelectionModel panel(&model);
        SnapshotProbe data(&panel, 3);
        data.Old() = {1, 2};
        data.New() = {4};
        SnapshotProbe copy(data);
        QCOMPARE(copy.Old(), (QVector<int>{1, 2}));
        QCOMPARE(copy.New(), QVector<int>{4});
        QCOMPARE(copy.Value(), 3);
        SnapshotProbe assigned(nullptr, 0);
        assigned = data;
        assigned.swapSelection();
        QCOMPARE(assigned.Old(), QVector<int>{4});
        QCOMPARE(data.Old(), (QVector<int>{1, 2}));
    }
};

VARNEX_TEST_MAIN(TestSelectionData)
#include "tst_selectiondata.moc"
