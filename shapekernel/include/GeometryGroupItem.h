#pragma once
// A compound outline made of member items, each joined with a path operation.
// The group draws the combined path while its members stay hidden; it can be
// entered to edit the members ("Edit objects") or rotated as a whole ("Edit
// group"). Its stored form holds the members' forms, so it reads and writes
// nested geometry.

#include "GeometryItem.h"

class GeometryGroupItemPrivate;

class SHAPEKERNEL_EXPORT GeometryGroupItem : public GeometryItem
{
    Q_OBJECT

public:
    enum Operation : int
    {
        Add = 0,
        Unite = 1,
        Intersect = 2,
        Subtract = 3
    };

    struct ItemDesc
    {
        GeometryItem* item;
        Operation operation;
    };

    GeometryGroupItem();
    explicit GeometryGroupItem(QGraphicsItem* parent);
    GeometryGroupItem(const GeometryGroupItem& source);
    ~GeometryGroupItem() override;

    // The group takes the item over; an item that already is a member, the group
    // itself or a group that holds this one is ignored.
    void addItem(GeometryItem* item, GeometryGroupItem::Operation operation);
    void addItems(const QList<GeometryGroupItem::ItemDesc>& items);
    // Gives the member back to the caller, in its place on the scene.
    void removeItem(GeometryItem* item);
    QList<GeometryGroupItem::ItemDesc> replace(GeometryItem* item);
    QList<GeometryGroupItem::ItemDesc> itemsDesc();
    void clear();
    int selectedChilds();

    unsigned serializedSize() const override;
    bool serialize(char* buffer, unsigned size, unsigned offset) const override;
    bool deserialize(const char* buffer, unsigned size, unsigned offset) override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void editObjectsActivate(bool);
    void editGroupActivate(bool);

private slots:
    void slotSelectionChildChanged(bool selected);
    void slotSelectionChanged(bool selected);

private:
    void mouseMove(ControlNode* node, const QPointF& scenePos) override;
    void nodeIsReleased() override;
    int geometryItemType() const override;

    void build();
    bool addMember(GeometryItem* item, Operation operation);
    void takeOut(GeometryItem* item);
    void mergePath(GeometryItem* member);
    void makePath();
    void recalcRect();
    void placeNodes();
    void refresh(GeometryItem* merged);
    bool readMembers(const char* buffer, quint64 size, quint64 at, qint32 count);

    std::unique_ptr<GeometryGroupItemPrivate> d;
};

Q_DECLARE_TYPEINFO(GeometryGroupItem::ItemDesc, Q_PRIMITIVE_TYPE);

SHAPEKERNEL_EXPORT GeometryItem* createGroupItem();
SHAPEKERNEL_EXPORT GeometryItem* cloneGroupItem(const GeometryItem* item);
