// The path selection: the current subpath of the current path.
#include "KLPathSelectionModel.h"
#include "KLPathsListModel.h"

#include <QtTest/QSignalSpy>

namespace PathSelectionTest
{
// A path of the given number of two-point subpaths.
KLPath PathOfSubpaths(int count)
{
    // Subpath i runs from (i, 0) to (i, 9), with the three points of a node equal, so the subpaths
    // differ by their x.
    KLPath path;
    for (int i = 0; i < count; ++i)
    {
        KLPathNodes nodes;
        nodes.append(KLPathElement(QPointF(i, 0), QPointF(i, 0), QPointF(i, 0), KLPathElement::ElementType(0), false));
        nodes.append(KLPathElement(QPointF(i, 9), QPointF(i, 9), QPointF(i, 9), KLPathElement::ElementType(1), false));
        path.append(qMakePair(nodes, int(KLPathsListModel::Add)));
    }
    return path;
}
} // namespace PathSelectionTest

class tst_KLPathSelectionModel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so no selection test sees a
    // model changed by another. Row 0 has subpaths 0 to 2, row 1 has subpath 0 alone.
    void init()
    {
        m_paths = std::make_unique<KLPathsListModel>();
        m_paths->PushBackPath(PathSelectionTest::PathOfSubpaths(3), QStringLiteral("Three"));
        m_paths->PushBackPath(PathSelectionTest::PathOfSubpaths(1), QStringLiteral("One"));
    }
    // The selection models are locals of the test functions, so they are gone before the paths
    // they point to.
    void cleanup() { m_paths.reset(); }

    void startsWithoutSubpath()
    {
        KLPathSelectionModel selection(m_paths.get());
        QCOMPARE(selection.CurrentSubpath(), -1);
        QCOMPARE(selection.model(), m_paths.get());
        // Without a model there is no current path, so even subpath 0 is refused.
        KLPathSelectionModel empty;
        QCOMPARE(empty.CurrentSubpath(), -1);
        QVERIFY(!empty.SelectSubpath(0));
    }

    void selectSubpath_data()
    {
        // Requests and answers pair up by position; signals_ holds the values expected from the
        // signal, in order.
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<QList<int>>("requests");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QList<int>>("signals_");
        QTest::addColumn<int>("finalSubpath");

        QTest::newRow("no current index") << -1 << QList<int>{0} << QList<bool>{false} << QList<int>{} << -1;
        // Three subpaths make 2 the last valid index. The refused 3 sends no signal and leaves 2
        // in place.
        QTest::newRow("last subpath, then one past it")
            << 0 << QList<int>{2, 3} << QList<bool>{true, false} << QList<int>{2} << 2;
        // A false answer also means "no change", not just "out of range".
        QTest::newRow("the same value twice") << 0 << QList<int>{1, 1} << QList<bool>{true, false} << QList<int>{1}
                                              << 1;
        // Negative values pass the range check as they are: -2 is stored and signalled separately
        // from -1.
        QTest::newRow("back to none and other negatives")
            << 0 << QList<int>{0, -1, -2} << QList<bool>{true, true, true} << QList<int>{0, -1, -2} << -2;
        QTest::newRow("a one-subpath path") << 1 << QList<int>{1, 0} << QList<bool>{false, true} << QList<int>{0}
                                            << 0;
    }

    void selectSubpath()
    {
        QFETCH(int, currentRow);
        QFETCH(QList<int>, requests);
        QFETCH(QList<bool>, answers);
        QFETCH(QList<int>, signals_);
        QFETCH(int, finalSubpath);

        KLPathSelectionModel selection(m_paths.get());
        if (currentRow >= 0)
            selection.setCurrentIndex(m_paths->index(currentRow, 0), QItemSelectionModel::SelectCurrent);
        // The spy is attached after the current index is set, so it records the signals of the
        // requests alone.
        QSignalSpy spy(&selection, &KLPathSelectionModel::SubpathSelectionChange);
        for (int i = 0; i < requests.size(); ++i)
            QCOMPARE(selection.SelectSubpath(requests.at(i)), answers.at(i));
        QList<int> seen;
        for (const QList<QVariant>& call : spy)
            seen.append(call.at(0).toInt());
        QCOMPARE(seen, signals_);
        QCOMPARE(selection.CurrentSubpath(), finalSubpath);
    }

    void movingTheCurrentPathClearsTheSubpath()
    {
        KLPathSelectionModel selection(m_paths.get());
        selection.setCurrentIndex(m_paths->index(0, 0), QItemSelectionModel::SelectCurrent);
        QVERIFY(selection.SelectSubpath(1));
        QSignalSpy spy(&selection, &KLPathSelectionModel::SubpathSelectionChange);
        // A selection change that keeps the current index keeps the subpath.
        selection.select(m_paths->index(1, 0), QItemSelectionModel::Select);
        QCOMPARE(spy.count(), 0);
        // NoUpdate moves the current index without touching the selection, so the reset to -1 must
        // follow the current index.
        selection.setCurrentIndex(m_paths->index(1, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), -1);
        QCOMPARE(selection.CurrentSubpath(), -1);
        // The subpath is already -1 here, so moving on to another path sends no second signal.
        selection.setCurrentIndex(m_paths->index(0, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(spy.count(), 1);
    }

private:
    std::unique_ptr<KLPathsListModel> m_paths;
};

VARNEX_TEST_MAIN(tst_KLPathSelectionModel)
#include "tst_pathselectionmodel.moc"
