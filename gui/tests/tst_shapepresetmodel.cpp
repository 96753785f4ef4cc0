// The custom shape presets: rows and paths kept in step through pushes,
// inserts and removals, a path ready when its row is announced, refused
// positions, and the logged lookups of missing rows.
#include "KeloCustomShapePresetModel.h"

#include <QtGui/QPixmap>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace ShapePresetTest
{
// The edge length doubles as the path's mark: a square of size 9 has a bounding rect 9 wide, which
// Rows() prints after the name, as in "n:9".
QPainterPath Square(int size)
{
    QPainterPath path;
    path.addRect(0, 0, size, size);
    return path;
}

QIcon Swatch(Qt::GlobalColor color)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Every row's name and path size, in row order.
QStringList Rows(const KeloCustomShapePresetModel& model)
{
    // Name and path are fetched separately for the same index, so lists that slipped against each
    // other show up as a wrong pair, such as "b:3".
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i)
        rows << QStringLiteral("%1:%2").arg(model.GetName(i)).arg(model.GetPath(i).boundingRect().width());
    return rows;
}
} // namespace ShapePresetTest

class tst_ShapePresetModel : public QObject
{
    Q_OBJECT
private slots:
    void changes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        // Start: a:1, b:2, c:3.
        QTest::newRow("push") << "push" << -1 << QStringList({"a:1", "b:2", "c:3", "n:9"});
        QTest::newRow("insert front") << "insert" << 0 << QStringList({"n:9", "a:1", "b:2", "c:3"});
        QTest::newRow("insert middle") << "insert" << 2 << QStringList({"a:1", "b:2", "n:9", "c:3"});
        // With three rows, 3 is the last position an insert accepts, and it gives the same result
        // as a push; 4 and -1 are refused and leave the rows as they were.
        QTest::newRow("insert at end") << "insert" << 3 << QStringList({"a:1", "b:2", "c:3", "n:9"});
        QTest::newRow("insert past end") << "insert" << 4 << QStringList({"a:1", "b:2", "c:3"});
        QTest::newRow("insert negative") << "insert" << -1 << QStringList({"a:1", "b:2", "c:3"});
        QTest::newRow("remove middle") << "remove" << 1 << QStringList({"a:1", "c:3"});
        QTest::newRow("remove missing") << "remove" << 7 << QStringList({"a:1", "b:2", "c:3"});
    }

    void changes()
    {
        QFETCH(QString, operation);
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        KeloCustomShapePresetModel model(nullptr);
        // The tester is attached before the first push, so the row signals of the starting pushes
        // are checked along with those of the operation.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.PushBackPath(ShapePresetTest::Square(1), ShapePresetTest::Swatch(Qt::red), QStringLiteral("a"));
        model.PushBackPath(ShapePresetTest::Square(2), ShapePresetTest::Swatch(Qt::green), QStringLiteral("b"));
        model.PushBackPath(ShapePresetTest::Square(3), ShapePresetTest::Swatch(Qt::blue), QStringLiteral("c"));

        // An observer of new rows reads their paths.
        QStringList announced;
        // Connected after the starting pushes, so only the operation under test is collected. The
        // path is read while the signal is being sent, so the model must have stored it before it
        // announces the row; otherwise the width would not be 9.
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int last) {
            for (int i = first; i <= last; ++i)
                announced << QStringLiteral("%1").arg(model.GetPath(i).boundingRect().width());
        });
        const QPainterPath path = ShapePresetTest::Square(9);
        if (operation == QLatin1String("push"))
            model.PushBackPath(path, ShapePresetTest::Swatch(Qt::black), QStringLiteral("n"));
        else if (operation == QLatin1String("insert"))
            model.InsertPath(row, path, ShapePresetTest::Swatch(Qt::black), QStringLiteral("n"));
        else
            model.RemovePath(row);
        QCOMPARE(ShapePresetTest::Rows(model), expected);
        QCOMPARE(model.GetPathCount(), model.rowCount());
        // The start has three rows, so four expected rows mean an accepted push or insert. Refused
        // inserts and removals must announce no new row.
        const bool added = expected.size() == 4;
        QCOMPARE(announced, added ? QStringList({"9"}) : QStringList());
        if (added) {
            const int at = expected.indexOf(QStringLiteral("n:9"));
            // Black is none of the three starting colours, so an icon taken from a neighbouring
            // row is noticed.
            QCOMPARE(model.GetIcon(at).pixmap(8, 8).toImage().pixel(4, 4), qRgb(0, 0, 0));
        }
    }

    void missingRowsLogged_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("negative") << -1;
        // The model holds one row, so 1 is the first index past the end.
        QTest::newRow("row count") << 1;
        QTest::newRow("far") << 100;
    }

    void missingRowsLogged()
    {
        QFETCH(int, row);
        KeloCustomShapePresetModel model(nullptr);
        model.PushBackPath(ShapePresetTest::Square(4), ShapePresetTest::Swatch(Qt::red), QStringLiteral("a"));
        const QRegularExpression line(QStringLiteral("KeloCustomShapePresetModel.*Wrong path index\\.$"));
        // One ignoreMessage() covers one message and fails the test if that message does not come,
        // so it is repeated before each of the three lookups.
        QTest::ignoreMessage(QtDebugMsg, line);
        QVERIFY(model.GetPath(row).isEmpty());
        QTest::ignoreMessage(QtDebugMsg, line);
        QVERIFY(model.GetIcon(row).isNull());
        QTest::ignoreMessage(QtDebugMsg, line);
        QCOMPARE(model.GetName(row), QString());
        QCOMPARE(model.GetName(0), QStringLiteral("a"));
    }

    void removingSeveralRows()
    {
        KeloCustomShapePresetModel model(nullptr);
        for (int i = 1; i <= 4; ++i)
            model.PushBackPath(ShapePresetTest::Square(i), QIcon(), QString::number(i));
        // Takes the rows at index 1 and 2, named "2" and "3", together with their paths.
        model.removeRows(1, 2);
        QCOMPARE(ShapePresetTest::Rows(model), QStringList({"1:1", "4:4"}));
        // Removing row 0 moves the remaining row up to 0, so the same call a second time empties
        // the model.
        model.RemovePath(0);
        model.RemovePath(0);
        QCOMPARE(model.GetPathCount(), 0);
        QCOMPARE(model.rowCount(), 0);
    }
};

VARNEX_TEST_MAIN(tst_ShapePresetModel)
#include "tst_shapepresetmodel.moc"
