#pragma once
// The scene item a pen tool draws a new subpath with. It keeps the points
// placed so far with their two guides (the Bezier handles), rebuilds the
// subpath as a list of path elements after every change and shows the
// handles of the current point, whose guides the user drags. The tool adds,
// moves and removes points; the creator only reacts to drags of its guides.

#include "gui_export.h"

#include "KLPathElement.h"

#include <QtWidgets/QGraphicsObject>

#include <memory>

class ControlNode;
class PathGeometryCreatorPrivate;

// The unit step of the one of eight directions (every 45 degrees) nearest to
// the line from `from` to `to`; diagonals are not normalised. The sectors
// next to the horizontal on the left start at 147.5 degrees.
GUI_EXPORT QPointF SnapToDirection(const QPointF& from, const QPointF& to);

class GUI_EXPORT PathGeometryCreator : public QGraphicsObject
{
    Q_OBJECT

public:
    PathGeometryCreator();
    ~PathGeometryCreator() override;

    void AddPoint(const QPointF& scenePos);
    // The point that follows the pointer before the next click.
    void MoveLastPoint(const QPointF& scenePos);
    void MovePoint(int index, const QPointF& scenePos);
    void RemoveLastPoint();
    void RemovePoint(int index);

    // Return the guide as stored and put it on the centre; the path is
    // rebuilt by the next InvalidatePath.
    QPointF RemoveInGuide(int index);
    QPointF RemoveOutGuide(int index);
    // Mirror the other guide through the centre.
    void RestoreInGuide(int index);
    void RestoreOutGuide(int index);
    // Store a guide earlier returned by RemoveInGuide or RemoveOutGuide.
    void RestoreInGuide(int index, const QPointF& guide);
    void RestoreOutGuide(int index, const QPointF& guide);

    void InvalidatePath();

    int GetPointCount() const;
    QPointF GetPointAt(int index) const;
    QPointF GetInGuidPoint(int index) const;
    QPointF GetOutGuidPoint(int index) const;
    const QList<KLPathElement>& GetPath() const;

    // Continues drawing an existing subpath: one point per element, the last
    // one current.
    void MakeFromPath(const QList<KLPathElement>& path);

    void SetCurrentEditNodeIndex(int index);
    int GetCurrentEditNodeIndex() const;

    static QPointF ProjectOnLine(const QPointF& point, const QPointF& direction, const QPointF& linePoint);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void PathChanged();

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;

private slots:
    bool NodeChangePosition(ControlNode* node, QPointF position);

private:
    QPointF GetLineDirectionForShiftModifier(const QPointF& from, const QPointF& to) const;
    void UpdatePath();
    void MakeMap();
    void ReleaseMap();

    std::unique_ptr<PathGeometryCreatorPrivate> d;
};
