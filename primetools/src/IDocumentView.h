#pragma once
// The handle through which the tools reach the active document view. The tool
// container owns one handle and re-targets it to whichever document widget
// becomes active; every tool gets the same handle, so it is also where the
// tools coordinate: bit 0 of its state word is the view lock, held by at most
// one tool. Without a document widget (none set, destroyed, or a widget of
// another kind) the view operations answer null, false or empty values.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

class KLDocumentInterface;
class KeloUndoStack;
class QGraphicsItem;
class QGraphicsScene;
class QWidget;
class VNDocumentView;

class IDocumentView
{
public:
    IDocumentView();

    // Clears the state word (a view lock held by any tool is dropped) and the
    // saved cursor.
    void SetWidget(QWidget* widget);

    VNDocumentView* GetView() const;
    KLDocumentInterface* GetDocument() const;
    KeloUndoStack* GetHistory() const;
    QGraphicsScene* GetScene() const;
    double GetScale() const;
    // Clamps the scale to 0.05 .. 40 and zooms about the anchor (view
    // coordinates, rounded to whole pixels); returns the clamped scale. A NaN
    // scale changes nothing and answers the current scale.
    double SetScale(double scale, const QPointF& anchor, bool);
    void FitToScreen(bool);
    void CenterOn(const QPointF& scenePoint);
    QRect GetRect() const;
    QCursor GetCursor() const;
    // Remembers the view's cursor, then sets the given one.
    bool SetCursor(const QCursor& cursor);
    // The cursor that the last SetCursor replaced.
    QCursor GetSavedCursor() const;
    QPoint MapFromGlobal(const QPoint& point) const;
    QPoint MapToGlobal(const QPoint& point) const;
    QPointF MapToScene(const QPoint& point) const;
    QRectF MapToScene(const QRect& rect) const;
    QPoint MapFromScene(const QPointF& point) const;
    QPainterPath MapFromScene(const QPainterPath& path) const;
    QGraphicsItem* ItemAt(const QPoint& point) const;
    QList<QGraphicsItem*> ItemsAt(const QPoint& point) const;
    // The items whose shape meets the ellipse inscribed in the rectangle
    // (x - rx, y - ry, 2 rx, 2 ry) around the centre in view coordinates.
    QList<QGraphicsItem*> ItemsInEllipse(const QPointF& centre, double rx, double ry) const;
    // Moves the contents by dx, dy pixels.
    bool Scroll(int dx, int dy);
    QImage ConvertImage(const QImage& image) const;

    quint64 GetState() const;
    // The view lock: Lock fails while bit 0 is set; Unlock always succeeds.
    // Neither records or compares the owner. A change of bit 0 is reported by
    // the view's Locked or Unlocked signal.
    bool Lock(QObject* owner);
    bool Unlock(QObject* owner);

private:
    QPointer<QWidget> m_widget;
    quint64 m_state = 0;
    QCursor m_savedCursor;
};
