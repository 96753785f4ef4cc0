#pragma once
// Edits a path owned by someone else: moves elements and removes whole nodes (an
// on-curve point with the segment that ends in it).

#include "shapekernel_export.h"

#include <QtCore/QPointF>

#include <map>

class QPainterPath;

class SHAPEKERNEL_EXPORT GeometryEditor
{
public:
    GeometryEditor();
    ~GeometryEditor();

    void setPath(QPainterPath& path);
    void setPos(const std::map<int, QPointF>& positions);
    void setPos(int index, const QPointF& p);
    // Nodes count moves, lines and whole curves in element order, from 0.
    void removePoint(int n);

private:
    QPainterPath* m_path = nullptr;
};
