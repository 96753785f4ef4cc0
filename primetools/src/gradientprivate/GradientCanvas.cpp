// The gradient tool on the document's scene: attaching to the scene, the
// line dragged from a press to its release, and the tool's two timers.

#include "GradientTool_p.h"

#include "ControlNode.h"
#include "IDocumentView.h"
#include "KLColorInfoHelper.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KeloPopupDialog.h"
#include "PolylineItem.h"
#include "VNDocumentView.h"
#include "VNSelectionPainter.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPen>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace
{
constexpr uint GradientPressLockImagePixels = 0x2;
constexpr uint GradientPressLockAll = 0x8;
// Data key of a node's role: 0 follows the mouse, 1 stays on the press point.
constexpr int GradientNodeRole = 0;

// Frees the line's nodes from the tool's roles and lets the line go.
void GradientDropLine(GeometryItem* line)
{
    for (ControlNode* node : line->controlNodes())
        node->setData(GradientNodeRole, 0);
    // Deletion waits for the event loop, so the line leaves the scene first and vanishes at once.
    // Callers must clear their own pointer to it.
    if (QGraphicsScene* scene = line->scene())
        scene->removeItem(line);
    line->deleteLater();
}
// Connects or disconnects (link) the three signals of a view that drive the
// cursor.
template <class Link>
void GradientLinkView(GradientPrivate* tool, QItemSelectionModel* selection, KLDocumentModel* model,
                      KLDocumentInterface* document, Link link)
{
    // Connecting and disconnecting share this list, so both handle the same signals; a null sender
    // is skipped.
    if (selection)
        link(selection, &QItemSelectionModel::selectionChanged, tool, &GradientPrivate::OnSelectionChanged);
    if (model)
        link(model, &KLDocumentModel::MaskSelectedChanged, tool, &GradientPrivate::OnMaskSelectionChanged);
    if (document)
        link(document, &KLDocumentInterface::LocksChanged, tool, &GradientPrivate::OnLayerLocksChanged);
}
} // namespace

// Events of the attached scene are only observed: the false at the end lets the scene handle them
// too. Other objects go to DialogEventFilter.
bool GradientPrivate::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_canvasScene || watched != m_canvasScene)
        return DialogEventFilter(watched, event);
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    switch (event->type())
    {
    case QEvent::GraphicsSceneMousePress:
        LockDocument();
        if (view)
            view->EnableAutoscroll(true);
        OnCanvasPress(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseRelease:
        // Unlocking comes before OnCanvasRelease, which builds and starts the paint job.
        UnlockDocument();
        OnCanvasRelease(static_cast<QGraphicsSceneMouseEvent*>(event));
        if (view)
            view->EnableAutoscroll(false);
        break;
    case QEvent::GraphicsSceneMouseMove:
    {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton) || !m_lineItem)
            break;
        QPointF point = mouse->scenePos();
        ClampToCanvas(point);
        for (ControlNode* node : m_lineItem->controlNodes())
        {
            // Only the follower moves. The anchor has to stay on the press point, since
            // MakeJobData compares positions with it to find the dragged end.
            if (node->data(GradientNodeRole).toInt() == 0)
                node->setPos(m_lineItem->mapFromScene(point));
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// Moves the tool to another scene, or detaches it when scene is null. Attaching the same scene
// again returns early, so its signals are not connected twice.
bool GradientPrivate::AttachScene(QGraphicsScene* scene)
{
    if (scene == m_canvasScene)
        return true;
    if (m_lineItem)
    {
        // A line belongs to the scene it was drawn on, so an unfinished drag is dropped before the
        // switch.
        GradientDropLine(m_lineItem);
        m_lineItem = nullptr;
    }
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (m_canvasScene)
    {
        // The handle may show another view by now: the senders of the
        // attached view are let go.
        GradientLinkView(this, m_followedSelection, m_followedModel, m_followedDocument,
                         [](auto&&... link) { QObject::disconnect(link...); });
        m_canvasScene->removeEventFilter(this);
        RestoreViewCursor();
    }
    m_followedSelection = nullptr;
    m_followedModel = nullptr;
    m_followedDocument = nullptr;
    m_canvasScene = scene;
    if (scene)
    {
        if (view)
        {
            // Remembered so that the next switch disconnects these very objects.
            m_followedSelection = view->GetLayerSelection();
            m_followedModel = view->GetModel();
        }
        m_followedDocument = m_view ? m_view->GetDocument() : nullptr;
        GradientLinkView(this, m_followedSelection, m_followedModel, m_followedDocument,
                         [](auto&&... link) { QObject::connect(link...); });
        scene->installEventFilter(this);
        UpdateCursor();
    }
    else if (m_gradientDialog && m_gradientDialog->isVisible())
    {
        m_gradientDialog->TakeOutOfParentAndClose();
    }
    return true;
}

void GradientPrivate::OnCanvasPress(QGraphicsSceneMouseEvent* event)
{
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    const int index = GetLayerIndex();
    if (!m_canvasScene || !view || !document || !model || index < 1)
        return;
    const uint layer = uint(index);
    // A layer of a non-zero type takes the gradient only while its mask is selected. The model
    // counts one lower than the document: layer 3 is asked for as 2.
    if (int(document->GetLayerType(layer)) != 0 && !model->GetMaskSelected(layer - 1))
        return;
    if ((document->GetLockFlags(layer) & 0xfu) & (GradientPressLockImagePixels | GradientPressLockAll))
        return;
    const QPointF point = event->scenePos();
    // In pick-up mode a press takes the colour under it for the stop and draws no line; the
    // release is ignored as well.
    if (m_pickUpMode)
    {
        SetStopColor(KLColorInfoHelper::AverageColor(document, layer, QPoint(int(point.x()), int(point.y())), 0));
        return;
    }
    // Another press during a drag keeps the line already there.
    if (m_lineItem)
        return;
    auto* line = dynamic_cast<PolylineItem*>(GeometryItem::ItemFactory.Create(4));
    if (!line)
        return;
    m_canvasScene->addItem(line);
    line->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    line->setAnimated(40, 6, new VNSelectionPainter(line));
    line->startAnimate();
    line->editActivate(true);
    m_lineItem = line;
    m_pressPoint = point;
    const QPointF local = line->mapFromScene(point);
    // Both nodes start on the press point, follower first. They are not movable by Qt itself,
    // because the event filter places the follower.
    ControlNode* follower = line->addPoint(local);
    follower->setData(GradientNodeRole, 0);
    follower->setFlag(QGraphicsItem::ItemIsMovable, false);
    ControlNode* anchor = line->addPoint(local);
    anchor->setData(GradientNodeRole, 1);
    anchor->setFlag(QGraphicsItem::ItemIsMovable, false);
}

void GradientPrivate::OnCanvasRelease(QGraphicsSceneMouseEvent* event)
{
    if (!m_canvasScene || m_pickUpMode)
        return;
    m_endPoint = event->scenePos();
    // The job reads its end points from the line's nodes, so it is built before the line is
    // dropped. The line goes even when no job came of it, which lets the next press start a new
    // one.
    BuildGradientJob();
    if (m_lineItem)
    {
        GradientDropLine(m_lineItem);
        m_lineItem = nullptr;
    }
}

// Qt lists the items topmost first, so with several polylines the uppermost is returned; null when
// there is none.
PolylineItem* GradientPrivate::FindStopLine(QGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    for (QGraphicsItem* item : scene->items())
    {
        if (auto* line = dynamic_cast<PolylineItem*>(item))
            return line;
    }
    return nullptr;
}

void GradientPrivate::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_progressTimer)
    {
        // This timer fires once: it is stopped and its id cleared before the progress runs, and
        // the override cursor is taken back so that it does not stay over the dialog.
        killTimer(m_progressTimer);
        m_progressTimer = -1;
        QGuiApplication::restoreOverrideCursor();
        RunPaintJobProgress(this, m_progressDialog,
                            new GradientProgress(m_view ? m_view->GetView() : nullptr, Qt::WindowFlags()));
        return;
    }
    if (event->timerId() != m_autoscrollTimer)
        return;
    if (m_view)
    {
        const QPoint point = m_view->MapFromGlobal(QCursor::pos());
        const QRect rect = m_view->GetRect();
        if (!rect.contains(point))
        {
            // The step is how far the cursor lies outside: with a width of 500, x = 530 gives 30,
            // x = -12 gives -12, and an x between the edges gives 0.
            const int dx = point.x() > rect.width() ? point.x() - rect.width() : (point.x() < 0 ? point.x() : 0);
            const int dy = point.y() > rect.height() ? point.y() - rect.height() : (point.y() < 0 ? point.y() : 0);
            // The timer keeps running while the view reports a scroll. With the cursor back
            // inside, no view, or a scroll that answers false, it is stopped below.
            if (m_view->Scroll(dx, dy))
                return;
        }
    }
    killTimer(m_autoscrollTimer);
    m_autoscrollTimer = -1;
}
