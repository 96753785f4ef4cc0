/*
 * State of a geometry group: its nodes and edges, its members with an operation stored by member,
 * and the editing state.
 */
#pragma once

#include "GeometryGroupItem.h"

#include <QtCore/QMap>
#include <QtCore/QRectF>
#include <QtCore/QVector>

class Edge;
class Node;

class GeometryGroupItemPrivate
{
public:
    enum EditState
    {
        Normal = 0,
        EditingMembers = 1,
        EditingGroup = 2
    };

    QVector<Node*> nodes;
    QVector<Edge*> edges;
    QList<GeometryItem*> members;
    QMap<GeometryItem*, GeometryGroupItem::Operation> operations;
    /* Takes the EditState values, stored as a plain int. */
    int editState = Normal;
    int selectedMembers = 0;
    QRectF groupRect;
};
