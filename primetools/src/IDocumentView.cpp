/*
 * Forwards the tools' requests to the view inside the widget last given to SetWidget. GetView
 * finds that view afresh on each call from a guarded pointer, so a destroyed widget shows up as
 * null and no view pointer is kept between calls. The state word and the saved cursor live in the
 * handle itself and are reset when the widget changes. Lock and Unlock therefore work without a
 * view too; only their signals need one.
 */
#include "IDocumentView.h"

#include "KLDocumentModel.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace
{
const double kHandleMinScale = 0.05;
const double kHandleMaxScale = 40.0;
const quint64 kHandleViewLockBit = 1;
} // namespace

IDocumentView::IDocumentView() = default;

void IDocumentView::SetWidget(QWidget* widget)
{
    m_widget = widget;
    // The word is cleared directly, so the view that is being left gets no Unlocked signal for a
    // lock dropped here.
    m_state = 0;
    m_savedCursor = QCursor();
}

VNDocumentView* IDocumentView::GetView() const
{
    // qobject_cast answers null both for a null pointer and for a widget of another class, so one
    // test covers both cases.
    auto* widget = qobject_cast<VNDocumentWidget*>(m_widget.data());
    return widget ? widget->GetView() : nullptr;
}

KLDocumentInterface* IDocumentView::GetDocument() const
{
    VNDocumentView* view = GetView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

KeloUndoStack* IDocumentView::GetHistory() const
{
    VNDocumentView* view = GetView();
    return view ? view->GetHistory() : nullptr;
}

QGraphicsScene* IDocumentView::GetScene() const
{
    VNDocumentView* view = GetView();
    return view ? view->scene() : nullptr;
}

double IDocumentView::GetScale() const
{
    VNDocumentView* view = GetView();
    // A caller that divides by the scale must first rule out 0.0, the answer without a view.
    return view ? view->GetScale() : 0.0;
}

double IDocumentView::SetScale(double scale, const QPointF& anchor, bool)
{
    VNDocumentView* view = GetView();
    if (!view)
        return 0.0;
    // Comparisons with NaN are false, so qBound could not be relied on to clamp it; it has to be
    // caught before.
    if (std::isnan(scale))
        return view->GetScale();
    // The view takes a factor relative to its current scale. At scale 2, a request for 100 is
    // clamped to 40 and passed on as 40 / 2 = 20.
    const double clamped = qBound(kHandleMinScale, scale, kHandleMaxScale);
    // The view zooms about a scene point; the anchor comes in view coordinates.
    view->Scale(clamped / view->GetScale(), view->mapToScene(anchor.toPoint()));
    return clamped;
}

void IDocumentView::FitToScreen(bool)
{
    if (VNDocumentView* view = GetView())
        view->FitSizeToViewPort();
}

void IDocumentView::CenterOn(const QPointF& scenePoint)
{
    if (VNDocumentView* view = GetView())
        view->centerOn(scenePoint);
}

QRect IDocumentView::GetRect() const
{
    VNDocumentView* view = GetView();
    return view ? view->rect() : QRect();
}

QCursor IDocumentView::GetCursor() const
{
    VNDocumentView* view = GetView();
    return view ? view->cursor() : QCursor();
}

bool IDocumentView::SetCursor(const QCursor& cursor)
{
    VNDocumentView* view = GetView();
    if (!view)
        return false;
    // Each call overwrites the saved cursor. If A and then B are set over an arrow, the saved
    // cursor is A and the arrow is lost.
    m_savedCursor = view->cursor();
    view->setCursor(cursor);
    return true;
}

QCursor IDocumentView::GetSavedCursor() const
{
    return m_savedCursor;
}

QPoint IDocumentView::MapFromGlobal(const QPoint& point) const
{
    VNDocumentView* view = GetView();
    return view ? view->mapFromGlobal(point) : QPoint();
}

QPoint IDocumentView::MapToGlobal(const QPoint& point) const
{
    VNDocumentView* view = GetView();
    return view ? view->mapToGlobal(point) : QPoint();
}

QPointF IDocumentView::MapToScene(const QPoint& point) const
{
    VNDocumentView* view = GetView();
    return view ? view->mapToScene(point) : QPointF();
}

QRectF IDocumentView::MapToScene(const QRect& rect) const
{
    VNDocumentView* view = GetView();
    // A view rectangle maps to a polygon, which may be tilted if the view is rotated; the result
    // is the upright box around it.
    return view ? view->mapToScene(rect).boundingRect() : QRectF();
}

QPoint IDocumentView::MapFromScene(const QPointF& point) const
{
    VNDocumentView* view = GetView();
    return view ? view->mapFromScene(point) : QPoint();
}

QPainterPath IDocumentView::MapFromScene(const QPainterPath& path) const
{
    VNDocumentView* view = GetView();
    return view ? view->mapFromScene(path) : QPainterPath();
}

QGraphicsItem* IDocumentView::ItemAt(const QPoint& point) const
{
    VNDocumentView* view = GetView();
    return view ? view->itemAt(point) : nullptr;
}

QList<QGraphicsItem*> IDocumentView::ItemsAt(const QPoint& point) const
{
    VNDocumentView* view = GetView();
    return view ? view->items(point) : QList<QGraphicsItem*>();
}

QList<QGraphicsItem*> IDocumentView::ItemsInEllipse(const QPointF& centre, double rx, double ry) const
{
    VNDocumentView* view = GetView();
    if (!view)
        return {};
    QPainterPath ellipse;
    // A centre of (100, 50) with rx 10 and ry 5 gives the rectangle (90, 45, 20, 10). An item
    // counts as soon as its shape overlaps the ellipse; it need not lie inside.
    ellipse.addEllipse(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry));
    return view->items(ellipse, Qt::IntersectsItemShape);
}

bool IDocumentView::Scroll(int dx, int dy)
{
    VNDocumentView* view = GetView();
    if (!view)
        return false;
    // A higher scroll bar value moves the contents left or up, hence the subtraction. The bars
    // stop at their limits, so the result is true even when nothing moved.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() - dx);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - dy);
    return true;
}

QImage IDocumentView::ConvertImage(const QImage& image) const
{
    // copy makes a deep copy, so the result shares no pixel data with the argument.
    return image.copy();
}

quint64 IDocumentView::GetState() const
{
    return m_state;
}

bool IDocumentView::Lock(QObject*)
{
    if (m_state & kHandleViewLockBit)
        return false;
    // The bit is set before the signal goes out, so a slot that reads GetState already sees the
    // lock. A second Lock fails even for the tool that holds it.
    m_state |= kHandleViewLockBit;
    if (VNDocumentView* view = GetView())
        emit view->Locked();
    return true;
}

bool IDocumentView::Unlock(QObject*)
{
    if (!(m_state & kHandleViewLockBit))
        return true;
    // Only bit 0 is cleared and the rest of the word is kept. As this happens before the signal, a
    // slot may take the lock again at once.
    m_state &= ~kHandleViewLockBit;
    if (VNDocumentView* view = GetView())
        emit view->Unlocked();
    return true;
}
