// The text outline and its densified copy.
#include "KLTextHelper.h"

#include "KLParallelFor.h"
#include "KLTextOutline.h"

#include <QtGui/QPolygonF>
#include <QtGui/QVector2D>

void KLTextHelper::CreateTextPath()
{
    QPainterPath path = KLTextOutline(m_font, m_text);
    path.translate(-path.boundingRect().topLeft());
    m_textPath = path;
    m_textRect = path.boundingRect();
    m_textPathStale = false;
}

// Straight segments longer than the maximum length are cut into segments of
// that length, the last one taking the remainder (at least one and less than two
// maximum lengths), so that the wave and the distortions bend long glyph edges
// instead of moving only their ends. The contours of a long text are cut on
// the pool and joined in their order.
QPainterPath KLTextHelper::PreparePath(const QPainterPath& path) const
{
    const float step = m_maxSegmentLength;
    const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform());
    QVector<QPolygonF> denseContours(polygons.size());
    QPolygonF* const out = denseContours.data();
    KLParallelFor(polygons.size(), [&](int index) {
        const QPolygonF& polygon = polygons.at(index);
        QPolygonF& dense = out[index];
        dense.reserve(polygon.size());
        for (int i = 0; i < polygon.size(); ++i) {
            const QPointF& point = polygon.at(i);
            if (i > 0) {
                const QPointF& previous = polygon.at(i - 1);
                QVector2D delta(point - previous);
                const float length = delta.length();
                if (length > step) {
                    const int segments = int(length / step);
                    delta = delta.normalized() * step;
                    for (int k = 1; k < segments; ++k)
                        dense.append(previous + (delta * float(k)).toPointF());
                }
            }
            dense.append(point);
        }
    });
    QPainterPath result;
    for (const QPolygonF& dense : denseContours)
        result.addPolygon(dense);
    return result;
}

void KLTextHelper::PreparePath()
{
    m_textPath = PreparePath(m_textPath);
}

void KLTextHelper::CreateHeavyTextPath()
{
    if (m_textPathStale)
        CreateTextPath();
    m_densePath = PreparePath(m_textPath);
    m_denseRect = m_densePath.boundingRect();
    m_densePathStale = false;
}
