/*
 * Edits a caller's QPainterPath in place through a stored pointer, so the path must outlive its
 * use here; until setPath is called the edits do nothing. setPos counts in path elements, while
 * removePoint counts in nodes, where a curve with its data elements is a single node. To remove a
 * node, the path is replayed element by element into NodeRemoval, and the result replaces the old
 * contents.
 */
#include "GeometryEditor.h"

#include <QtCore/QVector>
#include <QtGui/QPainterPath>

namespace
{
// Rebuilds a path without one node. A removed first node of a subpath makes the
// next node begin it; any other removed node drops the segment ending in it.
class NodeRemoval
{
public:
    explicit NodeRemoval(int removed) : m_removed(removed) {}

    void moveTo(const QPointF& p)
    {
        // A curve is complete only when the next element or finish() arrives, so the pending one
        // is written and counted before m_counter is compared.
        finishCurve();
        if (m_counter == m_removed)
        {
            m_restart = true;
        }
        else
        {
            m_result.moveTo(p);
            m_restart = false;
        }
        ++m_counter;
    }

    void lineTo(const QPointF& p)
    {
        finishCurve();
        if (m_counter != m_removed)
            drawTo(p, [&] { m_result.lineTo(p); });
        ++m_counter;
    }

    void startCurve(const QPointF& p)
    {
        finishCurve();
        m_curve = {p};
        m_inCurve = true;
    }

    void curveData(const QPointF& p) { m_curve.append(p); }

    QPainterPath finish()
    {
        finishCurve();
        return m_result;
    }

private:
    template <class Draw>
    void drawTo(const QPointF& end, Draw draw)
    {
        if (m_restart)
        {
            m_restart = false;
            // The start of the subpath is gone, so there is nothing to draw from: the segment
            // shrinks to its end point and its control points are dropped.
            m_result.moveTo(end);
        }
        else
        {
            draw();
        }
    }

    void finishCurve()
    {
        if (!m_inCurve)
            return;
        if (m_counter != m_removed)
        {
            drawTo(m_curve.last(), [&] {
                // The end point is stored last, after one or two control points.
                if (m_curve.size() == 2)
                    m_result.quadTo(m_curve[0], m_curve[1]);
                else if (m_curve.size() == 3)
                    m_result.cubicTo(m_curve[0], m_curve[1], m_curve[2]);
            });
        }
        // A removed curve is counted too. With a move to A and cubics to B and C, removing node 1
        // skips the cubic to B and draws the one to C from A, with its own control points.
        ++m_counter;
        m_inCurve = false;
    }

    const int m_removed;
    QPainterPath m_result;
    QVector<QPointF> m_curve;
    int m_counter = 0;
    bool m_inCurve = false;
    bool m_restart = false;
};
} // namespace

GeometryEditor::GeometryEditor() = default;

GeometryEditor::~GeometryEditor() = default;

void GeometryEditor::setPath(QPainterPath& path)
{
    m_path = &path;
}

void GeometryEditor::setPos(const std::map<int, QPointF>& positions)
{
    if (!m_path || positions.empty())
        return;
    for (const auto& entry : positions)
    {
        // An index outside the path is skipped; the remaining entries still apply.
        if (entry.first >= 0 && entry.first < m_path->elementCount())
            m_path->setElementPositionAt(entry.first, entry.second.x(), entry.second.y());
    }
}

void GeometryEditor::setPos(int index, const QPointF& p)
{
    if (m_path && index < m_path->elementCount())
        setPos(std::map<int, QPointF>{{index, p}});
}

void GeometryEditor::removePoint(int n)
{
    if (!m_path || n > m_path->elementCount())
        return;
    NodeRemoval removal(n);
    for (int i = 0; i < m_path->elementCount(); ++i)
    {
        const QPainterPath::Element element = m_path->elementAt(i);
        switch (element.type)
        {
        case QPainterPath::MoveToElement:
            removal.moveTo(element);
            break;
        case QPainterPath::LineToElement:
            removal.lineTo(element);
            break;
        case QPainterPath::CurveToElement:
            removal.startCurve(element);
            break;
        case QPainterPath::CurveToDataElement:
            removal.curveData(element);
            break;
        }
    }
    *m_path = removal.finish();
}
