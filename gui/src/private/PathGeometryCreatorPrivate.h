/*
 * Plain state shared by the creator's steps; the node pointers start null and are not deleted
 * here.
 */
#pragma once
// The points, the rebuilt subpath and the handle nodes of a PathGeometryCreator.

#include "KLPathElement.h"

#include <QtCore/QPointF>
#include <QtCore/QVector>

class ControlNode;

class PathGeometryCreatorPrivate
{
public:
    struct Point
    {
        QPointF center;
        QPointF in;
        QPointF out;
    };

    // The initial current of -1 fails this check; with 3 points, 0 to 2 pass and 3 fails.
    bool IsValid(int index) const { return index >= 0 && index < points.size(); }

    QVector<Point> points;
    QList<KLPathElement> path;
    int current = -1;
    ControlNode* centerNode = nullptr;
    ControlNode* inNode = nullptr;
    ControlNode* outNode = nullptr;
    ControlNode* previousCenterNode = nullptr;
    ControlNode* previousOutNode = nullptr;
};
