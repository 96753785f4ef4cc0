#pragma once

#include <QtCore/QMap>
#include <QtGui/QPainterPath>

#include <memory>

class ControlNode;
class CustomGeometryPaint;
class Node;
class QMenu;
class QTimer;

// The animation of an item: the painter (owned), the frame and the timer.
struct GeometryAnimation
{
    CustomGeometryPaint* painter = nullptr;
    unsigned frame = 0;
    unsigned frameCount = 1;
    QTimer* timer = nullptr;
};

// The four groups of node signals an item listens to.
enum class NodeSignal
{
    MouseMove,
    Released,
    PosChange,
    PosChanged,
    Count
};

class GeometryItemPrivate
{
public:
    QPainterPath path;
    QMap<ControlNode*, Node*> nodeMap;
    QMenu* menu = nullptr;
    std::unique_ptr<GeometryAnimation> animation;
    bool customPaint = false;
    // Each node is wired to the item once, when it is made; connecting a group
    // adds one delivery of that group's signals to every node, disconnecting
    // drops them all. Switching a group on or off thus costs the same however
    // many nodes the item has.
    int deliveries[int(NodeSignal::Count)] = {};
};
