/*
 * Pairs the scaled corners of the frame's initial rectangle with its current corners and has Qt
 * solve the perspective mapping between them.
 */
#include "TransformFromCorners.h"

#include "KLLog.h"

#include <QtGui/QPolygonF>

QTransform TransformFromCorners(const QSizeF& initial, const QPointF& c0, const QPointF& c2, const QPointF& c4,
                                const QPointF& c6, double factor)
{
    // Corners pair up by index with those in to, so both lists must run in the same order around
    // the frame.
    const QPolygonF from({QPointF(0, 0) * factor, QPointF(initial.width(), 0) * factor,
                          QPointF(initial.width(), initial.height()) * factor, QPointF(0, initial.height()) * factor});
    const QPolygonF to({c0 * factor, c2 * factor, c4 * factor, c6 * factor});
    QTransform transform;
    // A solved mapping can still be singular, hence the second test.
    if (!QTransform::quadToQuad(from, to, transform) || !transform.isInvertible())
    {
        KL_LOG_ERROR("src/transformationtoolprivate/TransformationTool_p", QStringLiteral("Transformation error."));
        return QTransform();
    }
    return transform;
}
