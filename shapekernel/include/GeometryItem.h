#pragma once
// The abstract base of the editable vector items: the outline path, the control
// nodes with the solver node behind each, the context menu, the animation through
// a custom painter, the stored form every item type fills, and the registries
// that make items by type id and copy them by class.

#include "KLCloneFactory.h"
#include "KLFactory.h"
#include "shapekernel_export.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtWidgets/QAbstractGraphicsShapeItem>

#include <memory>

class ControlNode;
class CustomGeometryPaint;
class GeometryItemPrivate;
class Node;
class QMenu;

class SHAPEKERNEL_EXPORT GeometryItem : public QObject, public QAbstractGraphicsShapeItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum
    {
        Type = QGraphicsItem::UserType + 2
    };

    using Factory = KLFactory<GeometryItem, int, GeometryItem* (*)()>;
    using CopyFactory = KLCloneFactory<GeometryItem, GeometryItem* (*)(const GeometryItem*)>;
    static Factory ItemFactory;
    static CopyFactory ItemCopyFactory;

    explicit GeometryItem(QGraphicsItem* parent);
    ~GeometryItem() override;

    virtual const QPainterPath& geometryPath() const;
    virtual unsigned serializedSize() const = 0;
    virtual bool serialize(char* buffer, unsigned size, unsigned offset) const = 0;
    virtual bool deserialize(const char* buffer, unsigned size, unsigned offset) = 0;

    int type() const override;

    QList<ControlNode*> controlNodes() const;
    int geometryType() const;

    void setAnimated(unsigned interval, unsigned frameCount, CustomGeometryPaint* painter);
    void startAnimate();
    void stopAnimate();
    CustomGeometryPaint* customPaint() const;

signals:
    void selectionChanged(bool selected);

protected:
    virtual void arrangeControlNodes();
    virtual void clearMap();
    virtual bool removeFromMap(Node* node);
    virtual void showControlNodes(bool show);
    virtual void disableNodeMouseMove(bool disable);
    virtual void disableNodePosChangeSignals(bool disable);
    virtual void disableNodePosChangedSignals(bool disable);
    virtual void disableNodeReleased(bool disable);

    unsigned frameNumber() const;
    bool isCustomPaint() const;
    QMenu* menu();
    const QMenu* menu() const;
    QMap<ControlNode*, Node*>& nodeMap();
    const QMap<ControlNode*, Node*>& nodeMap() const;
    QPainterPath& path();
    const QPainterPath& path() const;

    // A new control node (child item of this item) standing for the solver node.
    ControlNode* addControlNode(Node* node);
    // With custom paint on, hands the painting to the painter and returns true.
    bool paintCustom(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget);
    // The translucent navy over the bounding rectangle of a selected item.
    void paintSelection(QPainter* painter);
    // A copy of source leaves any group: it takes source's place on the scene as
    // a top-level item.
    void takeScenePlacement(const QGraphicsItem& source);

    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private slots:
    void nodeMouseMove(ControlNode* node, QPointF scenePos);
    void nodePosChange(ControlNode* node, QPointF newPos);
    void nodePosChanged(ControlNode* node, QPointF newPos);
    void nodeRelease();
    void onAnimateTimer();

private:
    virtual void connectNodeMouseMove();
    virtual void connectNodeReleased();
    virtual void connectNodePosChange();
    virtual void connectNodePosChanged();
    virtual void disconnectNodeMouseMove();
    virtual void disconnectNodeReleased();
    virtual void disconnectNodePosChange();
    virtual void disconnectNodePosChanged();
    virtual void mouseMove(ControlNode* node, const QPointF& scenePos);
    virtual void nodeIsReleased();
    virtual void posChange(ControlNode* node, const QPointF& newPos);
    virtual void posChanged(ControlNode* node, const QPointF& newPos);
    virtual int geometryItemType() const = 0;

    std::unique_ptr<GeometryItemPrivate> d;
};
