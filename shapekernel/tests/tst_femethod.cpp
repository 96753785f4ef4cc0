/*
 * Checks how moving one solver node spreads over edges to its neighbours, and how edges register
 * with the nodes at their ends. Each row names a graph, which SolverGraph builds; the test moves
 * the first node by a delta and compares the result, all node positions and the logged messages. A
 * second test works on edges alone, without the solver.
 */
#include "Edge.h"
#include "FEMethod.h"
#include "LogCapture.h"
#include "Node.h"

#include <memory>
#include <vector>

namespace
{
enum Graph
{
    NoEdges,
    Rectangle,
    BadCoefficients,
    NullEnd,
    SameNodeBothEnds,
    NullNode
};

// A graph of solver nodes and edges; node 0 is the one that moves.
struct SolverGraph
{
    // Declared before the edges, so the edges are destroyed first, while the nodes they point to
    // still exist.
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Edge>> edges;

    Node* add(double x, double y)
    {
        nodes.emplace_back(new Node(x, y));
        // The pointer stays valid when the vector grows, since only the owning pointers move.
        return nodes.back().get();
    }

    void join(Node* a, Node* b, const QPointF& first, const QPointF& second)
    {
        edges.emplace_back(new Edge(a, b));
        edges.back()->setDependencies(first, second, QPointF());
    }

    explicit SolverGraph(Graph graph)
    {
        switch (graph)
        {
        case NoEdges:
            add(1, 1);
            break;
        case Rectangle: {
            Node* tl = add(-10, -5);
            Node* tr = add(10, -5);
            Node* br = add(10, 5);
            Node* bl = add(-10, 5);
            // Horizontal sides tie the y of their two corners and vertical sides the x. Moving the
            // first corner by (3, -2) thus gives the second its y, -7, and the fourth its x, -7,
            // while the opposite corner stays at (10, 5).
            join(tl, tr, QPointF(0, 1), QPointF(0, -1));
            join(tr, br, QPointF(1, 0), QPointF(-1, 0));
            join(br, bl, QPointF(0, 1), QPointF(0, -1));
            join(bl, tl, QPointF(1, 0), QPointF(-1, 0));
            break;
        }
        case BadCoefficients: {
            Node* first = add(0, 0);
            join(first, add(5, 5), QPointF(1, 0), QPointF(0, 0));
            break;
        }
        case NullEnd:
            // The edge has no second node, so there is nothing to pass the movement on to; the
            // first node still moves by the full delta.
            join(add(0, 0), nullptr, QPointF(1, 1), QPointF(1, 1));
            break;
        case SameNodeBothEnds: {
            Node* node = add(0, 0);
            join(node, node, QPointF(1, 1), QPointF(-1, -1));
            break;
        }
        case NullNode:
            add(2, 2);
            break;
        }
    }

    QList<QPointF> positions() const
    {
        QList<QPointF> list;
        for (const auto& node : nodes)
            list.append(node->position());
        return list;
    }
};
} // namespace

class TestFEMethod : public QObject
{
    Q_OBJECT

private slots:
    void process_data()
    {
        QTest::addColumn<int>("graph");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("no edges") << int(NoEdges) << QPointF(2, 3) << true << QList<QPointF>{{3, 4}} << QStringList();
        QTest::newRow("rectangle by (3, -2)")
            << int(Rectangle) << QPointF(3, -2) << true
            << QList<QPointF>{{-7, -7}, {10, -7}, {10, 5}, {-7, 5}} << QStringList();
        // An edge that cannot be solved is reported in the log only: the moved node keeps its new
        // position, its neighbour stays, and the result is still true.
        QTest::newRow("coefficients (1, 0) and (0, 0)")
            << int(BadCoefficients) << QPointF(4, 6) << true << QList<QPointF>{{4, 6}, {5, 5}}
            << QStringList{QStringLiteral("Error solve: first point can't move by x.")};
        QTest::newRow("null end") << int(NullEnd) << QPointF(1, 2) << true << QList<QPointF>{{1, 2}} << QStringList();
        // The expected position (3, 6) is three times the delta (1, 2), because the node is
        // reached again through its own edge.
        QTest::newRow("same node at both ends")
            << int(SameNodeBothEnds) << QPointF(1, 2) << true << QList<QPointF>{{3, 6}} << QStringList();
        // The graph holds a node, but the solver is handed null; the result is false and the node
        // must stay.
        QTest::newRow("null node") << int(NullNode) << QPointF(1, 1) << false << QList<QPointF>{{2, 2}}
                                   << QStringList();
    }

    void process()
    {
        QFETCH(int, graph);
        QFETCH(QPointF, delta);
        QFETCH(bool, result);
        QFETCH(QList<QPointF>, positions);
        QFETCH(QStringList, messages);

        SolverGraph solver{Graph(graph)};
        // Starts after the graph is built and drops lines kept from earlier rows, so what it holds
        // comes from the solver call.
        FreshLogCapture log;
        Node* moving = graph == NullNode ? nullptr : solver.nodes.front().get();
        QCOMPARE(FEMethod::process(moving, delta), result);
        QCOMPARE(solver.positions(), positions);
        QCOMPARE(log.messages(), messages);
        // The message comparison ignores the line's prefix, so the source name in it is checked
        // here.
        if (!messages.isEmpty())
            QVERIFY(log.lines().first().contains(QStringLiteral("file=\"src\\femethod\"")));
    }

    void edgeEndsFollowTheirNodes()
    {
        Node a(0, 0), b(1, 1), c(2, 2);
        Edge edge(&a, &b);
        QVERIFY(a.edges().contains(&edge) && b.edges().contains(&edge));
        // Node a changes from first end to second in one call. It must stay registered, although
        // it gives up the place it had; b drops out and c comes in.
        edge.set(&c, &a);
        QVERIFY(!b.edges().contains(&edge));
        QVERIFY(a.edges().contains(&edge) && c.edges().contains(&edge));
        QCOMPARE(edge.first(), &c);
        QCOMPARE(edge.second(), &a);
        edge.setSecond(nullptr);
        QVERIFY(!a.edges().contains(&edge));
        // Clearing the end has already taken the edge out of a, so a second removal finds nothing
        // and says so.
        QVERIFY(a.removeEdge(&edge) == false);
    }
};

VARNEX_TEST_MAIN(TestFEMethod)
#include "tst_femethod.moc"
