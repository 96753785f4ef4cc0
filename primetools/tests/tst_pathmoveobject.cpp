// The move tool's path object on a real document behind a document view: the
// selected path or its current subpath follows the moves, Finish records one
// "Move path" step, Rollback restores the start path exactly.

#include "KLPathSelectionModel.h"
#include "KLPathsListModel.h"
#include "KeloUndoStack.h"
#include "ViewToolTestSupport.h"
#include "movetoolprivate/PathMoveObject.h"

namespace
{
// A subpath of four line nodes: a square of the side at the corner.
KLPathNodes PathMoveSquare(double x, double y, double side)
{
    // One start node and three line nodes; the first corner is not repeated at the end.
    return {KLPathElement(QPointF(x, y), KLPathElement::StartPoint),
            KLPathElement(QPointF(x + side, y), KLPathElement::LinePoint),
            KLPathElement(QPointF(x + side, y + side), KLPathElement::LinePoint),
            KLPathElement(QPointF(x, y + side), KLPathElement::LinePoint)};
}

// Takes the nodes by value, so the caller's path stays as it was and the result can serve as the
// expected value beside it.
KLPathNodes PathMoveTranslated(KLPathNodes nodes, const QPointF& delta)
{
    for (KLPathElement& element : nodes)
        element.Translate(delta);
    return nodes;
}

// A document with two paths of two subpaths each, shown by a document widget.
struct PathMoveDocument
{
    PathMoveDocument()
        : document(fixture.CreateWithLayers(QSize(64, 48), {0xFF406080u}))
    {
        widget.GetView()->SetDocument(document);
        // The corner at (4.5, 6.25) is fractional, so a move that rounded to whole pixels would
        // fail the comparisons. The second value of each pair also differs between subpaths, so
        // mixing them up shows.
        Paths()->PushBackPath(KLPath{{PathMoveSquare(4.5, 6.25, 10), 0}, {PathMoveSquare(30, 20, 5), 1}},
                              QStringLiteral("first"));
        Paths()->PushBackPath(KLPath{{PathMoveSquare(1, 1, 3), 0}, {PathMoveSquare(40, 2, 7), 2}},
                              QStringLiteral("second"));
    }
    // Takes the document off the view while both still exist; the members are destroyed after this
    // body, the widget first and the fixture last.
    ~PathMoveDocument() { widget.GetView()->SetDocument(nullptr); }
    PathMoveDocument(const PathMoveDocument&) = delete;
    PathMoveDocument& operator=(const PathMoveDocument&) = delete;

    KLPathsListModel* Paths() const { return document->GetPathListModel(); }
    KLPathSelectionModel* Selection() { return qobject_cast<KLPathSelectionModel*>(View()->GetPathSelection()); }
    VNDocumentView* View() { return widget.GetView(); }
    KeloUndoStack* Stack() { return widget.GetView()->GetHistory(); }
    // Selects the path's row, makes it current and picks the subpath.
    void Select(int row, int subpath)
    {
        const QModelIndex index = Paths()->index(row, 0);
        // The subpath is picked after the row is made current, since it belongs to the current
        // path. A subpath of -1 stands for the whole path.
        Selection()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Selection()->SelectSubpath(subpath);
    }

    // Has to stay above document, which the constructor initialises from it; members are
    // initialised in the order of declaration.
    DocumentFixture fixture;
    ViewToolTest::Managers managers;
    KLDocumentInterface* document;
    VNDocumentWidget widget;
};
}

class tst_PathMoveObject : public QObject
{
    Q_OBJECT
private slots:
    void movesFinishUndoRedo_data();
    void movesFinishUndoRedo();
    void rollbackRestoresStartPath_data();
    void rollbackRestoresStartPath();
    void noSinglePathHeld_data();
    void noSinglePathHeld();
    void nullViewAndSecondBegin();
};

void tst_PathMoveObject::movesFinishUndoRedo_data()
{
    QTest::addColumn<int>("subpath");
    // False passes a null stack to Finish, which must then keep the moved path and record nothing.
    QTest::addColumn<bool>("withStack");
    QTest::newRow("subpath, stack") << 1 << true;
    QTest::newRow("subpath, no stack") << 1 << false;
    QTest::newRow("whole path, stack") << -1 << true;
    QTest::newRow("whole path, no stack") << -1 << false;
}

void tst_PathMoveObject::movesFinishUndoRedo()
{
    QFETCH(int, subpath);
    QFETCH(bool, withStack);
    PathMoveDocument fixture;
    fixture.Select(0, subpath);
    // Copies, taken before the first move, so they do not follow the model.
    const KLPath start = fixture.Paths()->GetPath(0);
    const KLPath other = fixture.Paths()->GetPath(1);
    KLPath moved = start;
    // Builds the expected path without the move object. With subpath 1 the corner (30, 20) goes to
    // (37, 17) and subpath 0 stays put; with -1 both shift.
    for (int i = 0; i < moved.size(); ++i)
        if (subpath == -1 || subpath == i)
            moved[i].first = PathMoveTranslated(moved[i].first, QPointF(7, -3));

    // Declared after the fixture and therefore destroyed before the document and view it was bound
    // to.
    CopyPasteThread thread(new PathMoveObject, nullptr);
    QVERIFY(thread.Begin(fixture.View(), 5));
    // Posted moves coalesce; each starts again from the start path.
    thread.PostMove(QPoint(2, 2));
    thread.PostMove(QPoint(20, 20));
    // Offsets count from the start and do not add up: the three posts would sum to (29, 19), but
    // the path has to end at (7, -3).
    thread.PostMove(QPoint(7, -3));
    // The posted moves are applied later, so this keeps the event loop running until the path
    // matches or the time is up.
    QTRY_COMPARE(fixture.Paths()->GetPath(0), moved);
    thread.Flush();
    // Repeating the same offset has to change nothing. If it were added to the current position,
    // the corner that began at (30, 20) would be at (44, 14).
    QVERIFY(thread.MoveNow(QPoint(7, -3)));
    QCOMPARE(fixture.Paths()->GetPath(0), moved);
    QCOMPARE(fixture.Paths()->GetPath(1), other);

    // Read after the moves, so the difference checked below is what Finish alone adds.
    const int count = fixture.Stack()->count();
    QVERIFY(thread.Finish(withStack ? fixture.Stack() : nullptr));
    QCOMPARE(fixture.Paths()->GetPath(0), moved);
    if (!withStack)
    {
        QCOMPARE(fixture.Stack()->count(), count);
        return;
    }
    QCOMPARE(fixture.Stack()->count(), count + 1);
    QCOMPARE(fixture.Stack()->undoText(), QStringLiteral("Move path"));
    fixture.Stack()->undo();
    QCOMPARE(fixture.Paths()->GetPath(0), start);
    fixture.Stack()->redo();
    QCOMPARE(fixture.Paths()->GetPath(0), moved);
    QCOMPARE(fixture.Paths()->GetPath(1), other);
}

void tst_PathMoveObject::rollbackRestoresStartPath_data()
{
    QTest::addColumn<int>("subpath");
    QTest::newRow("subpath") << 0;
    QTest::newRow("whole path") << -1;
}

void tst_PathMoveObject::rollbackRestoresStartPath()
{
    QFETCH(int, subpath);
    PathMoveDocument fixture;
    fixture.Select(1, subpath);
    const KLPath start = fixture.Paths()->GetPath(1);
    CopyPasteThread thread(new PathMoveObject, nullptr);
    QVERIFY(thread.Begin(fixture.View(), -1));
    for (const QPoint& point : {QPoint(1, 1), QPoint(-5, 3), QPoint(11, 9)})
        QVERIFY(thread.MoveNow(point));
    // Without this check the comparison after Rollback would also pass if the moves had done
    // nothing.
    QVERIFY(fixture.Paths()->GetPath(1) != start);
    const int count = fixture.Stack()->count();
    QVERIFY(thread.Rollback());
    QCOMPARE(fixture.Paths()->GetPath(1), start);
    // Rollback puts the path back directly and leaves no trace in the history.
    QCOMPARE(fixture.Stack()->count(), count);
}

void tst_PathMoveObject::noSinglePathHeld_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("none selected") << QList<int>{};
    QTest::newRow("two selected") << QList<int>{0, 1};
}

// With no path or two paths selected the object holds nothing. Begin, the moves and Rollback still
// report success, and Finish alone returns false, so a caller learns there that no step was made.
void tst_PathMoveObject::noSinglePathHeld()
{
    QFETCH(QList<int>, rows);
    PathMoveDocument fixture;
    // Adds to the selection without clearing it, so rows 0 and 1 end up selected together.
    for (int row : rows)
        fixture.Selection()->select(fixture.Paths()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QList<KLPath> before = fixture.Paths()->GetPaths();
    const int count = fixture.Stack()->count();
    CopyPasteThread thread(new PathMoveObject, nullptr);
    QVERIFY(thread.Begin(fixture.View(), 0));
    QVERIFY(thread.MoveNow(QPoint(4, 4)));
    thread.PostMove(QPoint(6, 6));
    thread.Flush();
    QVERIFY(!thread.Finish(fixture.Stack()));
    QVERIFY(thread.Rollback());
    QCOMPARE(fixture.Paths()->GetPaths(), before);
    QCOMPARE(fixture.Stack()->count(), count);
}

void tst_PathMoveObject::nullViewAndSecondBegin()
{
    PathMoveDocument fixture;
    fixture.Select(0, -1);
    CopyPasteThread thread(new PathMoveObject, nullptr);
    // A null view binds nothing, so a later Begin still binds.
    QVERIFY(thread.Begin(nullptr, -1));
    // A move with nothing bound succeeds and has no effect, while the Finish that follows reports
    // false.
    QVERIFY(thread.MoveNow(QPoint(3, 3)));
    QVERIFY(!thread.Finish(fixture.Stack()));
    // Binding works this time, and the next call is refused because a path is already held.
    QVERIFY(thread.Begin(fixture.View(), -1));
    QVERIFY(!thread.Begin(fixture.View(), -1));
    // The object stays bound after Finish and still refuses a second Begin.
    QVERIFY(thread.MoveNow(QPoint(1, 2)));
    QVERIFY(thread.Finish(fixture.Stack()));
    QVERIFY(!thread.Begin(fixture.View(), -1));
}

VARNEX_TEST_MAIN(tst_PathMoveObject)
#include "tst_pathmoveobject.moc"
