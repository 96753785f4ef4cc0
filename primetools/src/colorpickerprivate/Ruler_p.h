#pragma once
// The ruler: measures the distance and angle of a line between two end points
// on the document, or the angle between two arms that meet at a vertex (an
// end point pressed with Alt). Every document keeps its own measurement while
// the user switches between documents; a record goes with its document when
// the document closes or is destroyed, so that a new document never inherits
// one. "Straighten" turns the document so that the measured line lies on the
// nearest axis and crops it to its own aspect ratio.

#include "KLViewToolBase.h"

#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QTransform>

#include <memory>

namespace Ui
{
class RulerToolBar;
}

class ControlNode;
class PathStrokeItem;
class QGraphicsScene;

// The measurement of one document, in document pixels.
struct RulerPoints
{
    QPoint point1;
    QPoint point2;
    QPoint vertex;
    bool hasVertex = false;
};

// The crop of a document of w x h turned by r degrees (clockwise on screen)
// about its centre: the largest centred rectangle of the document's aspect
// ratio inside the turned picture, its width rounded to an even number, at
// (0, 0); transform takes document points onto the new canvas. Angles outside
// 0 .. 360 or not finite, sides below 1 and results beyond int give an empty
// rectangle and the identity; 360 turns by exactly the identity.
QRect ComputeStraightenCrop(double r, int w, int h, QTransform& transform);

// The rotation that brings a line at angle a (degrees, 0 .. 360, counter-
// clockwise on screen) onto the nearest axis: 0 .. 45 or 315 .. 360.
double StraightenRotation(double a);

class RulerPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit RulerPrivate(QObject* parent);
    ~RulerPrivate() override;

    void SaveSettings() override;
    void LoadSettings() override;

protected:
    void MouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void MousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void MouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

public:
    QWidget* GetToolWidget() override;
    QWidget* GetToolBar() override;
    OToolBoxButton* GetToolButton() override;
    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private slots:
    void ActivateSlot(bool on);
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void Node1Moved(ControlNode* node, QPointF position);
    void Node2Moved(ControlNode* node, QPointF position);
    void Node1Released(ControlNode* node);
    void Node2Released(ControlNode* node);
    void ClearBtnPressed();
    void StraightenBtnPressed();
    void DropRecord(KLDocumentInterface* document);
    void DropDestroyedRecord(QObject* document);
    // The scene deleted its items with it.
    void SceneGone();

private:
    Q_DISABLE_COPY(RulerPrivate)
    // The record of the current document, made (and followed to the
    // document's end) when missing; null without a document.
    RulerPoints* Record();
    // The record of the current document, or null when it has none.
    RulerPoints* ExistingRecord();
    ControlNode* MakeEndNode(int k, const QPoint& pixel, const char* movedSlot, const char* releasedSlot);
    void MakeVertexMarker(const QPointF& scenePosition);
    void RemoveGraphics();
    void BuildGraphics();
    void RebuildLine();
    void ShowMeasurement();
    void ClearLabels();
    // Both end nodes: the moving one is 1 or 2.
    void NodeMoved(int k, const QPointF& position);
    void NodeReleased(int k);
    void Straighten();
    // Gives back the lock and the shortcuts a drag took.
    void EndDrag();

    QPointer<OToolBoxButton> m_toolButton;
    QPointer<QWidget> m_toolBar;
    std::unique_ptr<Ui::RulerToolBar> m_bar;
    QMap<KLDocumentInterface*, RulerPoints> m_records;
    QPointer<QGraphicsScene> m_graphicsScene;
    QPointer<ControlNode> m_node1;
    QPointer<ControlNode> m_node2;
    PathStrokeItem* m_vertexMarker = nullptr;
    PathStrokeItem* m_line = nullptr;
    bool m_dragging = false;
    QPointF m_dragPress;
    QPointF m_dragNode1;
    QPointF m_dragNode2;
    QPointF m_dragVertex;
};
