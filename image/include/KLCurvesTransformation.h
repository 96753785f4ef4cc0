#pragma once
// The curves transformation: four curves (master, red, green, blue), each
// given by control points, become lookup tables through a natural cubic
// spline. The spline functions are public so that the curves settings widget
// draws the same curve that the adjustment applies.

#include "KLToneTable.h"
#include "image_export.h"

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QVector>

class IMAGE_EXPORT KLCurvesTransformation
{
public:
    // curves[0] master, 1 red, 2 green, 3 blue; points in strictly increasing
    // x, meant for 0..255. A curve of two points gets their midpoint inserted
    // before the spline is built; a curve of fewer than two points is the
    // identity.
    explicit KLCurvesTransformation(const QVector<QPoint> curves[4]);

    // R becomes master[red[R]], and so on for green and blue.
    void operator()(KLRGBA32i& pixel) const { m_tables.Map(pixel); }

    // Natural cubic spline through the points: cubic, quadratic and linear
    // coefficients of segment i (point i to point i + 1); each vector gets one
    // entry per point, the last one 0. With fewer than two points, or x not
    // strictly increasing, all coefficients stay 0.
    static void BuildSplineParts(const QVector<QPoint>& points, QVector<double>& cubic, QVector<double>& quadratic,
                                 QVector<double>& linear);
    // The curve at x, from coefficients that BuildSplineParts made for the same
    // points; beyond the first and last point the end segments continue.
    static int SplineValue(int x, const QVector<QPoint>& points, const QVector<double>& cubic,
                           const QVector<double>& quadratic, const QVector<double>& linear);

private:
    static int Lookup(int x, const QVector<QPoint>& points);
    static QVector<QPointF> ToFloatPoints(const QVector<QPoint>& points);
    static KLToneTable BuildTable(const QVector<QPoint>& curve);

    KLChannelTables m_tables;
};
