#pragma once
// The editable open polyline: an ordered list of vertices, each with its own
// control node; a left drag moves a vertex, a right drag rotates the item about
// the centre of its vertex bounds. Stored in a form of 92 + 16·n bytes.

#include "GeometryItem.h"

class PolylineItemPrivate;

class SHAPEKERNEL_EXPORT PolylineItem : public GeometryItem
{
    Q_OBJECT

public:
    PolylineItem();
    explicit PolylineItem(QGraphicsItem* parent);
    PolylineItem(const PolylineItem& other);
    ~PolylineItem() override;

    // Points are in item coordinates; each new vertex's control node is returned.
    ControlNode* addPoint(const QPointF& p);
    QList<ControlNode*> addPoints(const QList<QPointF>& points);
    bool insertBefore(int index, const QPointF& p);
    bool insertBefore(int index, const QList<QPointF>& points);
    bool removePoint(int index);
    bool removePoint(ControlNode* node);
    void clear();
    int count() const;
    QList<QPointF> getPoints() const;

    unsigned serializedSize() const override;
    bool serialize(char* buffer, unsigned size, unsigned offset) const override;
    bool deserialize(const char* buffer, unsigned size, unsigned offset) override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void editActivate(bool);

protected:
    // Builds the outline through the vertices, closed back to the first one or not.
    void buildOutline(bool closed);

private slots:
    void slotSelectionChanged(bool selected);

private:
    void mouseMove(ControlNode* node, const QPointF& scenePos) override;
    void posChanged(ControlNode* node, const QPointF& newPosition) override;
    int geometryItemType() const override;
    virtual void makePath();

    void beginEdit();
    void endEdit();
    ControlNode* addNewPoint(const QPointF& p);
    ControlNode* insertNewPoint(int index, const QPointF& p);
    void calcBoundingRect();
    void makePathIfVisible();
    void makeMenu();
    static double angle(const QPointF& a, const QPointF& b);

    std::unique_ptr<PolylineItemPrivate> d;
};

SHAPEKERNEL_EXPORT GeometryItem* createPolylineItem();
SHAPEKERNEL_EXPORT GeometryItem* clonePolylineItem(const GeometryItem* item);
