/*
 * Implements a draggable handle that keeps its screen size under zoom, drawn as a small shaded
 * disc or, once one is set, as a caller's path. Mouse events update a button mask and leave as
 * signals, and itemChange turns Qt's position and selection notices into signals as well. The
 * scene position signal is what bound nodes listen to, so moving one node carries its followers
 * along. Painting, hit testing and bounds all read the same shape from the private object, so a
 * new shape affects all three.
 */
#include "ControlNode.h"

#include "ControlNodePrivate.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionGraphicsItem>

namespace
{
// Bits of the mask behind mouseButtonState(); GeometryGroupItem tests it with a plain 2 for the
// right button, so the values must stay.
enum ButtonBits
{
    LeftBit = 1,
    RightBit = 2
};

QPen nodeHairline(const QColor& color)
{
    // Width 0 makes the pen cosmetic: one pixel wide whatever the painter's scale.
    return QPen(QBrush(color, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}
} // namespace

// The flags and the z value are set before the node joins its parent's scene:
// changing them there costs a search through the scene's index every time.
ControlNode::ControlNode(QGraphicsItem* parent) : QObject(nullptr), QGraphicsItem(nullptr), d(new ControlNodePrivate)
{
    // Without ItemSendsGeometryChanges Qt would not report position changes to itemChange, and the
    // position signals would stay silent.
    setFlags(ItemIsMovable | ItemSendsGeometryChanges | ItemIgnoresTransformations
             | ItemNegativeZStacksBehindParent);
    setZValue(1);
    setParentItem(parent);
}

// A node deleted while a button is held would leave the scene grabbing the mouse
// for an item that no longer exists; a release first lets the scene drop it.
ControlNode::~ControlNode()
{
    if (d->buttonState != 0 && scene())
    {
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(Qt::LeftButton);
        // With no button left down the scene ends its implicit mouse grab.
        release.setButtons(Qt::NoButton);
        release.setScenePos(scenePos());
        QApplication::sendEvent(scene(), &release);
    }
}

QRectF ControlNode::boundingRect() const
{
    if (d->shape.isEmpty())
        return d->nodeRect;
    QRectF bounds = d->shape.boundingRect();
    if (!d->label.isEmpty())
        bounds |= d->label.boundingRect();
    return bounds;
}

QPainterPath ControlNode::shape() const
{
    // The label takes no part in hit testing; the bounding rectangle option makes a thin or hollow
    // shape easier to grab.
    QPainterPath hit;
    if (d->shape.isEmpty())
        hit.addEllipse(d->nodeRect);
    else if (d->shapeAsBoundRect)
        hit.addRect(d->shape.boundingRect());
    else
        hit = d->shape;
    return hit;
}

void ControlNode::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    const QPainter::CompositionMode mode = painter->compositionMode();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing, true);

    // Qt sets State_Sunken while the item grabs the mouse; setSunken() gives the same look without
    // a press.
    const bool pressed = (option && (option->state & QStyle::State_Sunken)) || d->sunken;

    if (d->shape.isEmpty())
    {
        QRadialGradient gradient(QPointF(-5, -5), 10);
        if (pressed)
        {
            gradient.setCenter(0, 0);
            gradient.setFocalPoint(3, 3);
            gradient.setColorAt(1, QColor(Qt::red).lighter(120));
            gradient.setColorAt(0, QColor(Qt::lightGray).lighter(120));
        }
        else
        {
            gradient.setColorAt(0, Qt::blue);
            gradient.setColorAt(1, Qt::lightGray);
        }
        painter->setBrush(gradient);
        painter->setPen(nodeHairline(Qt::black));
        painter->drawEllipse(d->nodeRect);
    }

    QColor color = pressed ? d->pressedColor : d->normalColor;
    // Difference with white inverts what lies beneath, so a channel of 200 becomes 55; with the
    // pressed grey of 128 it becomes 72, which keeps the two states apart.
    if (d->inverseColor)
        color = pressed ? QColor(128, 128, 128, 255) : QColor(Qt::white);

    if (!d->shape.isEmpty())
    {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(nodeHairline(color));
        if (d->inverseColor)
            painter->setCompositionMode(QPainter::CompositionMode_Difference);
        painter->drawPath(d->shape);
    }
    if (!d->label.isEmpty())
    {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(color, Qt::SolidPattern));
        if (d->inverseColor)
            painter->setCompositionMode(QPainter::CompositionMode_Difference);
        painter->drawPath(d->label);
    }

    painter->setCompositionMode(mode);
    painter->setRenderHints(hints);
    painter->restore();
}

int ControlNode::type() const
{
    return Type;
}

void ControlNode::setShape(const QPainterPath& shape)
{
    // Has to come before the shape changes, or the scene's index would keep the old bounds.
    prepareGeometryChange();
    d->shape = shape;
    update();
}

void ControlNode::setColor(const QColor& normal, const QColor& pressed)
{
    d->normalColor = normal;
    d->pressedColor = pressed;
    update();
}

void ControlNode::getColor(QColor& normal, QColor& pressed) const
{
    normal = d->normalColor;
    pressed = d->pressedColor;
}

void ControlNode::useInverseColor(bool on)
{
    if (d->inverseColor == on)
        return;
    d->inverseColor = on;
    update();
}

void ControlNode::setSunken(bool on)
{
    if (d->sunken == on)
        return;
    d->sunken = on;
    update();
}

void ControlNode::setLabel(const QString& text, const QPointF& position, const QFont& font)
{
    d->label = QPainterPath();
    d->label.addText(position, font, text);
    update();
}

void ControlNode::useShapeAsBoundRect(bool on)
{
    d->shapeAsBoundRect = on;
}

void ControlNode::setHoverCursor(const QCursor& cursor)
{
    d->hoverCursor = cursor;
    setCursor(cursor);
}

void ControlNode::setLBPressCursor(const QCursor& cursor)
{
    d->leftPressCursor = cursor;
}

void ControlNode::setRBPressCursor(const QCursor& cursor)
{
    d->rightPressCursor = cursor;
}

void ControlNode::setDefualtMoveEventProcess(bool on)
{
    d->defaultMoveProcessing = on;
}

bool ControlNode::defualtMoveEventProcess() const
{
    return d->defaultMoveProcessing;
}

void ControlNode::makeHidden(bool on)
{
    // Records the flag for hidden() to return; the visibility of the item is not touched here.
    d->hidden = on;
}

bool ControlNode::hidden() const
{
    return d->hidden;
}

int ControlNode::mouseButtonState()
{
    return d->buttonState;
}

void ControlNode::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The button pressed first wins: while it is held, the other one adds no bit, so the mask is
    // 0, 1 or 2 but not 3. It is updated before the signals, so listeners read the new state.
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton && !(d->buttonState & RightBit))
        d->buttonState |= LeftBit;
    else if (button == Qt::RightButton && !(d->buttonState & LeftBit))
        d->buttonState |= RightBit;
    update();
    QGraphicsItem::mousePressEvent(event);
    emit mousePressed(this);
    emit mousePressed(this, button);
}

void ControlNode::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The signal goes out before Qt's own drag step. With default processing off the node stays
    // where it is, and the listener decides what the drag means, as the group does for its corner
    // nodes.
    emit nodeMouseMove(this, event->scenePos());
    if (d->defaultMoveProcessing)
        QGraphicsItem::mouseMoveEvent(event);
}

void ControlNode::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton)
        d->buttonState &= ~LeftBit;
    else if (button == Qt::RightButton)
        d->buttonState &= ~RightBit;
    update();
    QGraphicsItem::mouseReleaseEvent(event);
    // Left down, then right pressed and released, leaves the mask at 1, so releaseNode waits for
    // the left button, while the mouseReleased signals go out for every release.
    if (d->buttonState == 0)
        emit releaseNode();
    emit mouseReleased(this);
    emit mouseReleased(this, button);
}

QVariant ControlNode::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // ItemPositionChange arrives before the move and ItemPositionHasChanged after it. The value is
    // passed on unaltered, so a listener cannot correct the move through this path.
    switch (change)
    {
    case ItemPositionChange:
        emit positionChange(this, value.toPointF());
        break;
    case ItemSelectedChange:
        emit itemSelectionChange(this, value.toBool());
        break;
    case ItemPositionHasChanged:
        emit positionChanged(this, value.toPointF());
        break;
    case ItemScenePositionHasChanged:
        emit scenePositionChanged(this, value.toPointF());
        break;
    default:
        break;
    }
    return QGraphicsItem::itemChange(change, value);
}

void ControlNode::bindNode(ControlNode* node)
{
    if (!node)
        return;
    d->boundNodes.insert(node);
    // The follower jumps to this node at once; the connection below handles later moves.
    node->nodePositionChanged(this, scenePos());
    connect(this, &ControlNode::scenePositionChanged, node, &ControlNode::nodePositionChanged);
    // Qt reports scene position changes just for items with this flag, and the following of bound
    // nodes depends on that report.
    setFlag(ItemSendsScenePositionChanges, true);
}

void ControlNode::unbindNode(ControlNode* node)
{
    d->boundNodes.remove(node);
    disconnect(this, &ControlNode::scenePositionChanged, node, &ControlNode::nodePositionChanged);
    // The flag stays on as long as another node still follows this one.
    if (d->boundNodes.isEmpty())
        setFlag(ItemSendsScenePositionChanges, false);
}

// Two nodes bound both ways would move each other endlessly: while this node
// follows, its own connection back to the leader is cut.
void ControlNode::nodePositionChanged(ControlNode* node, QPointF newPosition)
{
    const bool mutual = d->boundNodes.contains(node);
    if (mutual)
        disconnect(this, &ControlNode::scenePositionChanged, node, &ControlNode::nodePositionChanged);
    // The position travels in scene coordinates, so nodes with different parents can be bound;
    // setPos needs it in the parent's.
    setPos(mapToParent(mapFromScene(newPosition)));
    if (mutual)
        connect(this, &ControlNode::scenePositionChanged, node, &ControlNode::nodePositionChanged);
}
