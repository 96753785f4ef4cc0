// The path and subpath commands on a real undo stack: inserting, removing,
// duplicating and transforming paths (a subpath index out of range, valid,
// and a path without subpaths), inserting, changing and removing subpaths,
// the removal of a path's only subpath as one macro, and refused data.

#include "HistoryFixture.h"
#include "KLPathsListModel.h"
#include "KeloUndoStack.h"
#include "PathCommand.h"
#include "PathCommandData.h"
#include "StreamCases.h"
#include "SubpathCommand.h"
#include "SubpathCommandData.h"

#include <QtCore/QTemporaryDir>

#include <functional>

namespace
{
using PathDataMaker = std::function<KeloCommandData*()>;

// Builds an open run of points. The kind of each node is decided before it is appended, so only
// the first one sees an empty list and becomes the start point. {10, 20}, {30, 40} gives a start
// at (10, 20) and a line to (30, 40), and an empty list gives no nodes.
KLPathNodes PathNodes(std::initializer_list<QPointF> points)
{
    KLPathNodes nodes;
    for (const QPointF& point : points)
        nodes << KLPathElement(point, nodes.isEmpty() ? KLPathElement::StartPoint : KLPathElement::LinePoint);
    return nodes;
}

// "x,y x,y" per subpath with its operation, subpaths split by "|".
QString PathText(const KLPath& path)
{
    // A path without subpaths yields an empty string, so its row reads "New: " with nothing behind
    // the colon. Only centre points and operations go into the text, so a difference in node type
    // does not show up in a comparison.
    QStringList subpaths;
    for (const auto& subpath : path)
    {
        QStringList points;
        for (const KLPathElement& node : subpath.first)
            points << QStringLiteral("%1,%2").arg(node.GetCenterPoint().x()).arg(node.GetCenterPoint().y());
        subpaths << points.join(QLatin1Char(' ')) + QStringLiteral(" @%1").arg(subpath.second);
    }
    return subpaths.join(QLatin1Char('|'));
}

// Every row as "name: path".
QStringList PathRows(KLPathsListModel& model)
{
    // Rows are listed in model order, so comparing two lists also checks where a path was inserted
    // and not just that it exists.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString() + QStringLiteral(": ") + PathText(model.GetPath(row));
    return rows;
}

// Row 0 "First" of two subpaths, row 1 "Second" of one.
KLPath PathFirst()
{
    // The expected transform results depend on these points. The subpaths span (10, 20) to (30,
    // 40) and (50, 10) to (60, 30), so the corner of both together is (10, 10), while that of the
    // second alone is (50, 10).
    return KLPath{qMakePair(PathNodes({{10, 20}, {30, 40}}), 0), qMakePair(PathNodes({{50, 10}, {60, 30}}), 1)};
}

// Expects an empty list, since the rows are inserted at 0 and then 1.
void PathFill(KLPathsListModel& model)
{
    model.InsertPath(0, PathFirst(), QStringLiteral("First"));
    model.InsertPath(1, KLPath{qMakePair(PathNodes({{1, 1}, {2, 2}}), 0)}, QStringLiteral("Second"));
}

// Data for doubling path 0. The path handed over is the one before the transform, and the tests
// expect points measured from the corner of the transformed part: with subpath 1 alone, (60, 30)
// lies (10, 20) from the corner (50, 10) and ends at (20, 40).
KeloCommandData* PathTransformData(int subpath, const KLPath& path)
{
    auto* data = new TransformPathCommandData;
    data->SetPathIndex(0);
    data->SetSubpathIndex(subpath);
    data->SetPath(path);
    data->SetTransform(QTransform::fromScale(2, 2));
    return data;
}

// The makers of filled records take a document only to fit the signature of the stream case table.
// They build their data from constants and leave the parameter unnamed.
KeloCommandData* PathStreamInsert(KLDocumentInterface*)
{
    auto* data = new InsertPathCommandData;
    data->SetPathIndex(1);
    data->SetPath(PathFirst());
    data->SetPathName(QStringLiteral("Path"));
    return data;
}

KeloCommandData* PathStreamRemove(KLDocumentInterface*)
{
    auto* data = new RemovePathCommandData;
    data->SetPathIndex(0);
    data->SetPath(PathFirst());
    data->SetPathName(QStringLiteral("Gone"));
    return data;
}

KeloCommandData* PathStreamTransform(KLDocumentInterface*)
{
    return PathTransformData(1, PathFirst());
}

KeloCommandData* PathStreamDuplicate(KLDocumentInterface*)
{
    auto* data = new DuplicatePathCommandData;
    data->SetPathIndex(3);
    data->SetPathName(QStringLiteral("Copy"));
    return data;
}

KeloCommandData* PathStreamSubInsert(KLDocumentInterface*)
{
    auto* data = new InsertSubpathCommandData;
    data->SetPathIndex(0);
    data->SetSubpathIndex(1);
    data->SetLogicalOp(2);
    data->SetData(PathNodes({{1, 2}, {3, 4}}));
    return data;
}

KeloCommandData* PathStreamSubChange(KLDocumentInterface*)
{
    auto* data = new ChangeSubpathCommandData;
    data->SetPathIndex(0);
    data->SetSubpathIndex(1);
    data->SetUndoData(PathNodes({{1, 2}}));
    data->SetRedoData(PathNodes({{3, 4}, {5, 6}}));
    return data;
}

KeloCommandData* PathStreamSubRemove(KLDocumentInterface*)
{
    auto* data = new RemoveSubpathCommandData;
    data->SetPathIndex(2);
    data->SetSubpathIndex(0);
    data->SetLogicalOp(4);
    data->SetUndoData(PathNodes({{7, 8}}));
    return data;
}

// Gives the table a plain factory for an unfilled record of each type, next to the maker of the
// filled one.
template <class Data>
KeloCommandData* PathStreamBlank()
{
    return new Data;
}
} // namespace

// Lets a std::function travel through a test data column. It has to stand outside the namespace
// and before the first addColumn or QFETCH of this type.
Q_DECLARE_METATYPE(PathDataMaker)

void AddPathStreamCases(StreamCaseTable& cases)
{
    // The type names are an ordered list for one record. Insert has the string first and the index
    // last, while remove starts with the index, so a list cannot be copied from one case to
    // another.
    cases.insert(QStringLiteral("path insert"),
                 {PathStreamInsert, PathStreamBlank<InsertPathCommandData>, {"String", "Path", "Int"}, -1});
    cases.insert(QStringLiteral("path remove"),
                 {PathStreamRemove, PathStreamBlank<RemovePathCommandData>, {"Int", "String", "Path"}, -1});
    cases.insert(QStringLiteral("path transform"), {PathStreamTransform, PathStreamBlank<TransformPathCommandData>,
                                                    {"Transform", "Path", "Int", "Int"}, -1});
    cases.insert(QStringLiteral("path duplicate"),
                 {PathStreamDuplicate, PathStreamBlank<DuplicatePathCommandData>, {"String", "Int"}, -1});
    // The three integers match the three numbers the maker sets: path index, subpath index and
    // operation. Changing a subpath carries two node lists and no operation, hence its shorter run
    // of integers.
    cases.insert(QStringLiteral("subpath insert"), {PathStreamSubInsert, PathStreamBlank<InsertSubpathCommandData>,
                                                    {"Subpath", "Int", "Int", "Int"}, -1});
    cases.insert(QStringLiteral("subpath change"), {PathStreamSubChange, PathStreamBlank<ChangeSubpathCommandData>,
                                                    {"Subpath", "Subpath", "Int", "Int"}, -1});
    cases.insert(QStringLiteral("subpath remove"), {PathStreamSubRemove, PathStreamBlank<RemoveSubpathCommandData>,
                                                    {"Int", "Int", "Int", "Subpath"}, -1});
}

// The two table-driven tests feed Cycle with a factory and the expected rows. The macro and the
// refused data have tests of their own, because they need two commands at once or direct calls
// without a stack.
class TestPathCommands : public QObject
{
    Q_OBJECT

private:
    // Folder for the undo data of the stacks in these tests, removed together with the test
    // object.
    QTemporaryDir m_dir;

    // Pushes a Command with make's data on a document holding PathFill's paths;
    // push and every redo give pushed, every undo the paths before.
    template <class Command>
    void Cycle(const PathDataMaker& make, const QStringList& pushed, bool emptyFirst = false)
    {
        // Declared before the stack, so that the stack and its command are destroyed while the
        // document still exists.
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        auto* command = new Command(document);
        KLPathsListModel& model = *document->GetPathListModel();
        PathFill(model);
        // Has to happen before the rows are recorded, because the emptied path is the state that
        // undo must return to.
        if (emptyFirst)
            model.SetPath(0, KLPath());
        const QStringList before = PathRows(model);
        // Taken after the setup, so that the push alone accounts for the step from state to state
        // + 1.
        const int state = document->GetDocumentState();
        command->SetCommandData(make());
        command->setText(QStringLiteral("Path"));
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // Pushing runs the command's first redo, so there is no explicit redo before the first
        // comparison.
        stack.push(command);
        // Round 0 compares the result of the push, round 1 the result of the redo that ended round
        // 0. This shows that the data still works after having been undone once.
        for (int round = 0; round < 2; ++round)
        {
            QCOMPARE(PathRows(model), pushed);
            QCOMPARE(document->GetDocumentState(), state + 1);
            // Background work started by the last step is allowed to end before the next step
            // touches the same command.
            HistoryFixture::WaitForJobs();
            stack.undo();
            QCOMPARE(PathRows(model), before);
            QCOMPARE(document->GetDocumentState(), state);
            HistoryFixture::WaitForJobs();
            stack.redo();
        }
    }

private slots:
    void paths_data()
    {
        // The column names must match the variable names in QFETCH, and each row has to stream its
        // values in this order.
        QTest::addColumn<PathDataMaker>("make");
        QTest::addColumn<QStringList>("pushed");
        QTest::addColumn<bool>("emptyFirst");
        const QString first = QStringLiteral("First: 10,20 30,40 @0|50,10 60,30 @1");
        const QString second = QStringLiteral("Second: 1,1 2,2 @0");

        // Without SetPath the new path has no subpaths. Index 1 places it between the two existing
        // rows and moves "Second" to row 2.
        QTest::newRow("new path with only index and name") << PathDataMaker([] {
            auto* data = new InsertPathCommandData;
            data->SetPathIndex(1);
            data->SetPathName(QStringLiteral("New"));
            return data;
        }) << QStringList{first, QStringLiteral("New: "), second} << false;
        // The path and name are carried for the undo, which has to restore row 0 exactly as
        // PathFill made it.
        QTest::newRow("remove") << PathDataMaker([] {
            auto* data = new RemovePathCommandData;
            data->SetPathIndex(0);
            data->SetPath(PathFirst());
            data->SetPathName(QStringLiteral("First"));
            return data;
        }) << QStringList{second} << false;
        // The copy goes to the end of the list, behind "Second", and not next to its source.
        QTest::newRow("duplicate of the first") << PathDataMaker([] {
            auto* data = new DuplicatePathCommandData;
            data->SetPathIndex(0);
            data->SetPathName(QStringLiteral("Copy"));
            return data;
        }) << QStringList{first, second, QStringLiteral("Copy: 10,20 30,40 @0|50,10 60,30 @1")} << false;
        // Relative to the corner (10, 10) of both subpaths' bounds.
        const QString everySubpath = QStringLiteral("First: 0,20 40,60 @0|80,0 100,40 @1");
        // The corner moves to the origin and distances from it double: (30, 40) lies (20, 30) from
        // (10, 10) and becomes (40, 60), and (50, 10) becomes (80, 0).
        QTest::newRow("transform, subpath -1")
            << PathDataMaker([] { return PathTransformData(-1, PathFirst()); }) << QStringList{everySubpath, second}
            << false;
        // The path has subpaths 0 and 1, so 2 is the first index past the end. It is treated like
        // -1 and the whole path is transformed.
        QTest::newRow("transform, subpath out of range")
            << PathDataMaker([] { return PathTransformData(2, PathFirst()); }) << QStringList{everySubpath, second}
            << false;
        // Relative to the corner (50, 10) of subpath 1's own bounds.
        QTest::newRow("transform, subpath 1")
            << PathDataMaker([] { return PathTransformData(1, PathFirst()); })
            << QStringList{QStringLiteral("First: 10,20 30,40 @0|0,0 20,40 @1"), second} << false;
        // The true at the end empties row 0 first, so that the document agrees with the empty path
        // in the data. The rows look the same before and after, yet the step still counts in the
        // document state.
        QTest::newRow("transform, no subpaths")
            << PathDataMaker([] { return PathTransformData(-1, KLPath()); })
            << QStringList{QStringLiteral("First: "), second} << true;
    }

    void paths()
    {
        QFETCH(PathDataMaker, make);
        QFETCH(QStringList, pushed);
        QFETCH(bool, emptyFirst);
        Cycle<PathCommand>(make, pushed, emptyFirst);
    }

    void subpaths_data()
    {
        QTest::addColumn<PathDataMaker>("make");
        QTest::addColumn<QStringList>("pushed");
        const QString second = QStringLiteral("Second: 1,1 2,2 @0");
        // The old subpath 1 moves to position 2 and keeps its own operation, @1, while the new one
        // brings @2.
        QTest::newRow("insert with its operation") << PathDataMaker([] {
            auto* data = new InsertSubpathCommandData;
            data->SetPathIndex(0);
            data->SetSubpathIndex(1);
            data->SetLogicalOp(2);
            data->SetData(PathNodes({{5, 5}, {6, 6}}));
            return data;
        }) << QStringList{QStringLiteral("First: 10,20 30,40 @0|5,5 6,6 @2|50,10 60,30 @1"), second};
        // The data holds no operation, so @1 must survive from the path itself. The node count
        // grows from two to three, which shows that the whole list is replaced.
        QTest::newRow("change keeps the operation") << PathDataMaker([] {
            auto* data = new ChangeSubpathCommandData;
            data->SetPathIndex(0);
            data->SetSubpathIndex(1);
            data->SetUndoData(PathNodes({{50, 10}, {60, 30}}));
            data->SetRedoData(PathNodes({{7, 7}, {8, 8}, {9, 9}}));
            return data;
        }) << QStringList{QStringLiteral("First: 10,20 30,40 @0|7,7 8,8 9,9 @1"), second};
        // Index 9 of two subpaths changes no row, but Cycle still expects the state to rise by one
        // on the push and fall back on undo.
        QTest::newRow("change out of range") << PathDataMaker([] {
            auto* data = new ChangeSubpathCommandData;
            data->SetPathIndex(0);
            data->SetSubpathIndex(9);
            data->SetUndoData(PathNodes({{1, 1}}));
            data->SetRedoData(PathNodes({{2, 2}}));
            return data;
        }) << QStringList{QStringLiteral("First: 10,20 30,40 @0|50,10 60,30 @1"), second};
        // Operation and nodes repeat what subpath 1 holds. Undo rebuilds the subpath from them,
        // and any difference would show in the rows.
        QTest::newRow("remove with its operation") << PathDataMaker([] {
            auto* data = new RemoveSubpathCommandData;
            data->SetPathIndex(0);
            data->SetSubpathIndex(1);
            data->SetLogicalOp(1);
            data->SetUndoData(PathNodes({{50, 10}, {60, 30}}));
            return data;
        }) << QStringList{QStringLiteral("First: 10,20 30,40 @0"), second};
    }

    void subpaths()
    {
        QFETCH(PathDataMaker, make);
        QFETCH(QStringList, pushed);
        Cycle<SubpathCommand>(make, pushed);
    }

    // The path editing tool removes a path's only subpath and the path,
    // emptied, as one macro; undo brings back the path and then its subpath.
    void onlySubpathRemoved()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        KLPathsListModel& model = *document->GetPathListModel();
        model.InsertPath(0, KLPath{qMakePair(PathNodes({{1, 1}, {4, 4}}), 3)}, QStringLiteral("Only"));
        const QStringList before = PathRows(model);
        auto* subpath = new RemoveSubpathCommandData;
        subpath->SetPathIndex(0);
        subpath->SetSubpathIndex(0);
        // Must equal the operation the path was inserted with, since the rows after undo are
        // compared including "@3".
        subpath->SetLogicalOp(3);
        subpath->SetUndoData(PathNodes({{1, 1}, {4, 4}}));
        auto* path = new RemovePathCommandData;
        path->SetPathIndex(0);
        // Empty because this command runs after the subpath is gone. Undo goes in reverse order:
        // the empty path returns first, and the subpath is then inserted into it.
        path->SetPath(KLPath());
        path->SetPathName(QStringLiteral("Only"));
        auto* removeSubpath = new SubpathCommand(document);
        removeSubpath->SetCommandData(subpath);
        auto* removePath = new PathCommand(document);
        removePath->SetCommandData(path);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // Both pushes up to endMacro form one step, so a single undo or redo covers the two
        // commands.
        stack.beginMacro(QStringLiteral("Remove subpath"));
        stack.push(removeSubpath);
        stack.push(removePath);
        stack.endMacro();
        QCOMPARE(model.rowCount(), 0);
        HistoryFixture::WaitForJobs();
        stack.undo();
        QCOMPARE(PathRows(model), before);
        HistoryFixture::WaitForJobs();
        stack.redo();
        QCOMPARE(model.rowCount(), 0);
    }

    void nullAndForeignData()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        KLPathsListModel& model = *document->GetPathListModel();
        PathFill(model);
        const QStringList before = PathRows(model);
        const int state = document->GetDocumentState();
        PathCommand paths(document);
        SubpathCommand subpaths(document);
        // Without data the commands return before counting a step, so the state does not move.
        paths.redoExec(nullptr);
        subpaths.undoExec(nullptr);
        QCOMPARE(document->GetDocumentState(), state);
        // Data of another type changes no path, but each of the three calls below still counts as
        // a step, hence state + 3. The rows are compared further down, after the last call.
        EmptyCommandData foreign;
        InsertSubpathCommandData subpathData;
        paths.redoExec(&foreign);
        paths.redoExec(&subpathData);
        subpaths.redoExec(&foreign);
        QCOMPARE(document->GetDocumentState(), state + 3);
        // A record never set or released reads nothing and changes nothing.
        RemovePathCommandData released;
        released.SetPathIndex(0);
        released.ReleaseSerializeData();
        paths.redoExec(&released);
        QCOMPARE(PathRows(model), before);
        QCOMPARE(document->GetDocumentState(), state + 4);
        // An arbitrary start value: when the getter reports that there is no index, it must leave
        // the caller's variable as it was.
        int index = 5;
        QVERIFY(!released.GetPathIndex(index));
        QCOMPARE(index, 5);
    }
};

VARNEX_TEST_MAIN(TestPathCommands)
#include "tst_pathcommands.moc"
