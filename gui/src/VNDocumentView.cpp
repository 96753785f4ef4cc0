/*
 * Shows a document with zoom, scrolling, panning and path outlines. KLViewport supplies the
 * document's picture, which is painted under the scene items, while transform and scroll bars fix
 * zoom and position. A zoom change sets m_scale, then transform, scene rectangle and bars with
 * m_updating set, and only then informs m_viewport, so that it sees one final state. SetDocument
 * replaces what belongs to one document: undo history, both selections and the path items.
 */
#include "VNDocumentView.h"

#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLDocumentUtilizer.h"
#include "KLDropReader.h"
#include "KLLog.h"
#include "KLPathSelectionModel.h"
#include "KLPathsListModel.h"
#include "KLViewport.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "PathStrokeItem.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QDropEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QScrollBar>

#include <cfloat>
#include <cmath>

namespace
{
const unsigned int kViewPanningEnabled = 0x01;
const unsigned int kViewAutoscrollEnabled = 0x08;
const unsigned int kViewPanningAllowed = 0x10;
const double kViewMinScale = 0.05;
const double kViewMaxScale = 40.0;

// Half of the scaled document side less half of the viewport side, each
// half truncated: where a document without scroll range starts.
int ViewCentredPosition(int documentSide, double scale, int viewportSide)
{
    // The result may be negative: a side of 100 at scale 1 in a viewport of 500 gives 50 - 250 =
    // -200, so the document starts 200 pixels inside the view.
    return int(documentSide * scale + DBL_EPSILON) / 2 - viewportSide / 2;
}
} // namespace

VNDocumentView::VNDocumentView(QWidget* parent)
    : QGraphicsView(parent)
    , m_model(new KLDocumentModel(this))
    , m_viewport(new KLViewport(this))
{
    setScene(new QGraphicsScene(this));
    setAttribute(Qt::WA_Hover);
    // viewport() is Qt's widget inside the scroll area, m_viewport the object that renders the
    // document. The filter passes the widget's resizes on to that object.
    viewport()->installEventFilter(this);

    auto* showMask = new QAction(this);
    showMask->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_1));
    showMask->setShortcutContext(Qt::ApplicationShortcut);
    connect(showMask, &QAction::triggered, this, &VNDocumentView::OnActivateMaskView);
    addAction(showMask);
    auto* hideMask = new QAction(this);
    hideMask->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_2));
    hideMask->setShortcutContext(Qt::ApplicationShortcut);
    connect(hideMask, &QAction::triggered, this, &VNDocumentView::OnDeactivateMaskView);
    addAction(hideMask);

    connect(m_viewport, &KLViewport::ScreenChanged, this, [this] { viewport()->update(); });
    // The bar slots keep m_viewport in step with scrolling: a new value scrolls its contents, a
    // new range rescales it.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &VNDocumentView::OnXViewportPosChanged);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &VNDocumentView::OnXViewportRangeChnaged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &VNDocumentView::OnYViewportPosChanged);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &VNDocumentView::OnYViewportRangeChnaged);
}

VNDocumentView::~VNDocumentView()
{
    // Sent first, while document, history and selections can still be used by receivers.
    emit AboutDestroy(this);
    RemovePathFromScene();
    delete m_viewport;
    // The bar slots, resizeEvent and eventFilter test this pointer, so events that arrive during
    // the rest of the teardown do nothing.
    m_viewport = nullptr;
    delete m_history;
    m_history = nullptr;
    if (m_layerSelection)
        m_layerSelection->deleteLater();
    if (m_pathSelection)
        m_pathSelection->deleteLater();
    m_layerSelection = nullptr;
    m_pathSelection = nullptr;
    // Fetched before the model is deleted, because the model is the way to the document.
    KLDocumentInterface* document = m_model->GetDocument();
    delete m_model;
    m_model = nullptr;
    if (!document)
        return;
    // The view gives up its document here: the utilizer takes it if there is one, otherwise the
    // factory does. With neither, nothing is released.
    if (KLDocumentUtilizer* utilizer = KLDocumentUtilizer::Instance())
        utilizer->Push(document);
    else if (KLDocumentFactory* factory = KLDocumentFactory::Instance())
        factory->Release(document);
}

KLDocumentInterface* VNDocumentView::Document() const
{
    // The destructor sets m_model to null, so the check lets late callers get null instead of
    // reaching a deleted model.
    return m_model ? m_model->GetDocument() : nullptr;
}

KLDocumentModel* VNDocumentView::GetModel() const
{
    return m_model;
}

KeloUndoStack* VNDocumentView::GetHistory() const
{
    return m_history;
}

QItemSelectionModel* VNDocumentView::GetLayerSelection() const
{
    return m_layerSelection;
}

QItemSelectionModel* VNDocumentView::GetPathSelection() const
{
    return m_pathSelection;
}

double VNDocumentView::GetScale() const
{
    return m_scale;
}

QRectF VNDocumentView::GetActualSceneRect() const
{
    return m_sceneRect;
}

QString VNDocumentView::GetVisibleMaskLayer() const
{
    return m_visibleMaskLayer;
}

bool VNDocumentView::IsMaskVisible() const
{
    return !m_visibleMaskLayer.isEmpty();
}

bool VNDocumentView::IsPanningAllowed() const
{
    return m_flags & kViewPanningAllowed;
}

bool VNDocumentView::IsPanningEnabled() const
{
    return m_flags & kViewPanningEnabled;
}

bool VNDocumentView::IsAutoscrollEnabled() const
{
    return m_flags & kViewAutoscrollEnabled;
}

KLColorTransformBase* VNDocumentView::GetColorTransform() const
{
    return m_model ? m_model->CreateComplexFilter() : nullptr;
}

// Document ------------------------------------------------------------------

void VNDocumentView::SetDocument(KLDocumentInterface* document)
{
    // Setting the same document again keeps history and selections. For another one the order
    // matters: cut the old signals, drop the parts tied to the old models, switch the model, then
    // build the new parts on it.
    if (document == m_model->GetDocument())
        return;
    // The old document is let go but not deleted. Without the disconnects its later changes would
    // still alter this view.
    if (KLDocumentInterface* old = m_model->GetDocument())
    {
        disconnect(old, &QObject::destroyed, this, &VNDocumentView::OnDocumentDestroyed);
        disconnect(old, &KLDocumentInterface::SizeChanged, this, &VNDocumentView::OnDocumentSize);
        if (KLPathsListModel* paths = old->GetPathListModel())
        {
            disconnect(paths, &KLPathsListModel::SubpathInserted, this, &VNDocumentView::OnSubpathInserted);
            disconnect(paths, &KLPathsListModel::SubpathChanged, this, &VNDocumentView::OnSubpathChanged);
            disconnect(paths, &KLPathsListModel::SubpathRemoved, this, &VNDocumentView::OnSubpathRemoved);
        }
    }
    ReleaseDocumentParts();
    m_model->SetDocument(document);
    if (document)
    {
        // A history exists only together with a document, so GetHistory returns null without one.
        m_history = new KeloUndoStack(this);
        connect(document, &QObject::destroyed, this, &VNDocumentView::OnDocumentDestroyed);
        connect(document, &KLDocumentInterface::SizeChanged, this, &VNDocumentView::OnDocumentSize);
        m_layerSelection = new QItemSelectionModel(m_model);
        if (m_model->rowCount() > 0)
        {
            // A new document starts with its first layer selected rather than that layer's mask,
            // so exactly one layer row is current from the beginning.
            m_model->SetMaskSelected(0, false);
            m_model->SetLayerSelected(0, true);
            m_layerSelection->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::SelectCurrent);
        }
        // Without a path model m_pathSelection stays null, which the subpath slots test before
        // they do anything.
        if (KLPathsListModel* paths = document->GetPathListModel())
        {
            m_pathSelection = new KLPathSelectionModel(paths);
            connect(m_pathSelection, &QItemSelectionModel::selectionChanged, this, &VNDocumentView::OnPathChanged);
            connect(paths, &KLPathsListModel::SubpathInserted, this, &VNDocumentView::OnSubpathInserted);
            connect(paths, &KLPathsListModel::SubpathChanged, this, &VNDocumentView::OnSubpathChanged);
            connect(paths, &KLPathsListModel::SubpathRemoved, this, &VNDocumentView::OnSubpathRemoved);
        }
    }
    m_viewport->SetDocument(document);
    // The render object gets the widget's current size, since no resize event comes with a change
    // of document.
    m_viewport->Resize(viewport()->width(), viewport()->height());
    if (document && m_scale == 1.0)
    {
        // At 1.0 ActualPixels changes nothing, yet the scene must follow the
        // new document's size.
        m_updating = true;
        UpdateScrollBars();
        m_updating = false;
        m_viewport->Scale(m_scale, ViewportPosition());
    }
    // Each document opens at scale 1.0. From another zoom this call updates scene and viewport
    // itself; with no document it does nothing.
    ActualPixels();
    emit DocumentChanged();
}

// Each pointer is set to null after its delete, so a second call, for instance by SetDocument
// after the document was destroyed, finds nothing left to delete.
void VNDocumentView::ReleaseDocumentParts()
{
    delete m_pathSelection;
    m_pathSelection = nullptr;
    delete m_history;
    m_history = nullptr;
    delete m_layerSelection;
    m_layerSelection = nullptr;
    RemovePathFromScene();
}

void VNDocumentView::OnDocumentDestroyed(QObject*)
{
    ReleaseDocumentParts();
}

void VNDocumentView::OnDocumentSize(QSize)
{
    UpdateScrollBars();
    // Explicit, because a new document size need not change a bar's range or value, and then no
    // bar slot would tell m_viewport.
    m_viewport->Scale(m_scale, ViewportPosition());
}

// Scene and position -------------------------------------------------------

void VNDocumentView::SetMatrixAndSceneRect()
{
    const double s = m_scale;
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    KLDocumentInterface* document = Document();
    const int docW = document ? document->GetWidth() : 0;
    const int docH = document ? document->GetHeight() : 0;
    setTransform(QTransform(s, 0, 0, s, 0, 0));
    // The scene uses document units and has a margin of a quarter viewport on each side. For a
    // viewport of 800 at scale 2 the margin is 0.25 * 800 / 2 = 100 units, which is 200 pixels on
    // screen. It depends on scale and viewport size, so a change of either has to come through
    // here.
    m_sceneRect = QRectF(-0.25 * vw / s, -0.25 * vh / s, docW + 0.5 * vw / s, docH + 0.5 * vh / s);
    setSceneRect(m_sceneRect);
}

void VNDocumentView::UpdateScrollBars()
{
    SetMatrixAndSceneRect();
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    emit SceneAreaChanged();
}

// Zooms around anchor, a point in scene coordinates, which keeps its place on screen as far as the
// bars' ranges allow. m_scale must already be the new scale, while transform() still holds the old
// one.
void VNDocumentView::UpdateScrollBars(const QPointF& anchor)
{
    // Old scale and position are read now, as SetMatrixAndSceneRect overwrites the transform and
    // may move the bars.
    const double m11 = transform().m11();
    const double m22 = transform().m22();
    const int x = GetXViewportPosition();
    const int y = GetYViewportPosition();
    SetMatrixAndSceneRect();
    // A point sits at scale * anchor - position. From scale 1 to 2 with position 100 and anchor
    // 300 it sits at 200; the new position 100 + 1 * 300 = 400 puts it at 600 - 400 = 200 again.
    horizontalScrollBar()->setValue(qRound(x + (m_scale - m11) * anchor.x()));
    verticalScrollBar()->setValue(qRound(y + (m_scale - m22) * anchor.y()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    emit SceneAreaChanged();
}

int VNDocumentView::GetXViewportPosition() const
{
    const QScrollBar* bar = horizontalScrollBar();
    KLDocumentInterface* document = Document();
    // Without a range the bar's value says nothing about where the document lies, because the view
    // centres it; the position is then computed from the sizes.
    if (bar->maximum() == bar->minimum() && document)
        return ViewCentredPosition(document->GetWidth(), m_scale, viewport()->width());
    return bar->value();
}

int VNDocumentView::GetYViewportPosition() const
{
    const QScrollBar* bar = verticalScrollBar();
    KLDocumentInterface* document = Document();
    if (bar->maximum() == bar->minimum() && document)
        return ViewCentredPosition(document->GetHeight(), m_scale, viewport()->height());
    return bar->value();
}

QPoint VNDocumentView::ViewportPosition() const
{
    return QPoint(GetXViewportPosition(), GetYViewportPosition());
}

void VNDocumentView::MoveViewportTo(const QPointF& point)
{
    if (!Document())
        return;
    // A rectangle as large as the visible area can be shown in full in only one way, so with
    // margins of 0 point becomes the top left corner, as far as the scroll range allows.
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    ensureVisible(QRectF(point, visible.size()), 0, 0);
}

// Zoom --------------------------------------------------------------------

void VNDocumentView::ApplyScale()
{
    // The last step of each zoom. Scale and bars have to be final by now, since ViewportPosition
    // is worked out from both.
    m_viewport->Scale(m_scale, ViewportPosition());
    emit ScaleChanged(m_scale);
}

void VNDocumentView::Scale(double factor, const QPointF& anchor)
{
    // NaN has to be caught here: it fails both limit comparisons below and would be stored as the
    // scale. Factor 0 is ignored rather than taken as the smallest zoom.
    if (!Document() || factor == 0 || factor == 1 || std::isnan(factor))
        return;
    const double old = m_scale;
    double scale = old * factor;
    if (scale < kViewMinScale)
    {
        // Already at the limit, so nothing changes and no signal is sent. From above it the scale
        // stops at the limit: 0.06 * 0.5 = 0.03 becomes 0.05.
        if (old <= kViewMinScale)
            return;
        scale = kViewMinScale;
    }
    else if (scale > kViewMaxScale)
    {
        if (old >= kViewMaxScale)
            return;
        scale = kViewMaxScale;
    }
    m_scale = scale;
    // Setting range and values fires the bars' signals one by one. The flag mutes their slots, so
    // m_viewport is not rendered for half-updated positions.
    m_updating = true;
    UpdateScrollBars(anchor);
    m_updating = false;
    ApplyScale();
}

void VNDocumentView::FitSizeToViewPort()
{
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    const int docW = document->GetWidth();
    const int docH = document->GetHeight();
    if (docW <= 0 || docH <= 0)
        return;
    // The tighter side decides, with 5 pixels to spare. A document of 1000 by 500 in a viewport of
    // 805 by 605 gives 0.8 and 1.2, so 0.8 is used, within the zoom limits.
    const double fit = qBound(kViewMinScale,
                              qMin(double(viewport()->width() - 5) / docW, double(viewport()->height() - 5) / docH),
                              kViewMaxScale);
    // At the fitting scale already, the call also leaves the scroll position as it is.
    if (fit == m_scale)
        return;
    m_updating = true;
    m_scale = fit;
    UpdateScrollBars();
    QScrollBar* vertical = verticalScrollBar();
    // Centres the view, after UpdateScrollBars because the ranges belong to the new scale: a range
    // of -200 to 600 gives 200.
    vertical->setValue(int((vertical->minimum() + vertical->maximum()) * 0.5));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setValue(int((horizontal->minimum() + horizontal->maximum()) * 0.5));
    m_updating = false;
    ApplyScale();
}

void VNDocumentView::ActualPixels()
{
    if (!Document() || m_scale == 1.0)
        return;
    m_scale = 1.0;
    m_updating = true;
    UpdateScrollBars();
    m_updating = false;
    ApplyScale();
}

void VNDocumentView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    // With Alt held Qt can report the wheel's turn on the x axis, so that axis is read when Alt is
    // the only modifier.
    const int delta = event->modifiers() == Qt::AltModifier ? angle.x() : angle.y();
    // Small deltas add up while the direction stays the same; a turn the other way starts afresh
    // instead of first working off the rest.
    if (delta * m_wheelRemainder > 0)
        m_wheelRemainder += delta;
    else
        m_wheelRemainder = delta;
    // One step per 40 units, the remainder kept for the next event. Two deltas of 30 give no step,
    // then 60 / 40 = 1 with 20 left. A delta of 120 makes 3 steps, a zoom of 1.05 cubed or about
    // 1.16.
    const int steps = m_wheelRemainder / 40;
    m_wheelRemainder %= 40;
    event->accept();
    if (steps == 0)
        return;
    const QPoint global = event->globalPosition().toPoint();
    const QPointF anchor = mapToScene(viewport()->mapFromGlobal(global));
    Scale(std::pow(1.05, steps), anchor);
    // Rounding and the ends of the scroll range can shift the anchor, so the pointer is put back
    // over it and the next wheel step zooms around the same spot.
    QCursor::setPos(viewport()->mapToGlobal(mapFromScene(anchor)));
}

// Scroll bars and size ----------------------------------------------------

void VNDocumentView::OnXViewportPosChanged(int)
{
    // Skipped while a zoom is in progress, which informs m_viewport itself at the end, and after
    // the destructor has deleted m_viewport.
    if (!m_updating && m_viewport)
        m_viewport->ScrollContents(ViewportPosition());
}

void VNDocumentView::OnYViewportPosChanged(int)
{
    if (!m_updating && m_viewport)
        m_viewport->ScrollContents(ViewportPosition());
}

void VNDocumentView::OnXViewportRangeChnaged(int, int)
{
    // A new range can switch between centred and scrolled positioning, so m_viewport gets scale
    // and position together.
    if (!m_updating && m_viewport)
        m_viewport->Scale(m_scale, ViewportPosition());
}

void VNDocumentView::OnYViewportRangeChnaged(int, int)
{
    if (!m_updating && m_viewport)
        m_viewport->Scale(m_scale, ViewportPosition());
}

void VNDocumentView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Reports real movement only; a call with 0 in both directions leaves the visible area as it
    // was.
    if (dx != 0 || dy != 0)
        emit SceneAreaChanged();
}

void VNDocumentView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    const QScrollBar* horizontal = horizontalScrollBar();
    const QScrollBar* vertical = verticalScrollBar();
    const bool noRangeBefore =
        horizontal->maximum() == horizontal->minimum() && vertical->maximum() == vertical->minimum();
    // The scene margins are fractions of the viewport, so the rectangle has to be rebuilt for the
    // new size.
    UpdateScrollBars();
    const bool noRangeAfter =
        horizontal->maximum() == horizontal->minimum() && vertical->maximum() == vertical->minimum();
    // No scroll-bar signal reports the new centred position.
    if (noRangeBefore && noRangeAfter && m_viewport)
        m_viewport->ScrollContents(ViewportPosition());
}

void VNDocumentView::paintEvent(QPaintEvent* event)
{
    {
        // This painter must end before the base class opens its own on the same widget, hence the
        // inner scope. The document picture goes first so that scene items lie over it.
        QPainter painter(viewport());
        painter.drawPixmap(0, 0, m_viewport->Screen());
    }
    QGraphicsView::paintEvent(event);
}

// Panning and autoscroll --------------------------------------------------

void VNDocumentView::SetOverrideCursor(const QCursor& cursor)
{
    // Only one cursor is remembered. A second call without a restore in between would save the
    // override itself and lose the original.
    m_savedCursor = this->cursor();
    setCursor(cursor);
}

void VNDocumentView::RestoreOverrideCursor()
{
    setCursor(m_savedCursor);
}

void VNDocumentView::AllowPanning(bool allow)
{
    if (allow)
    {
        m_flags |= kViewPanningAllowed;
        return;
    }
    // Withdrawing the permission also ends panning that is under way, with the signal and the
    // cursor restored, so panning is not left on without permission.
    m_flags &= ~kViewPanningAllowed;
    if (!IsPanningEnabled())
        return;
    m_flags &= ~kViewPanningEnabled;
    emit PanningEnabled(false);
    m_lastMousePosition = mapFromGlobal(QCursor::pos());
    setCursor(m_savedCursor);
}

void VNDocumentView::EnablePanning(bool enable)
{
    // Leaving early on no change also protects m_savedCursor: enabling twice would otherwise save
    // the hand cursor as the one to restore.
    if (enable == IsPanningEnabled())
        return;
    if (enable && !IsPanningAllowed())
    {
        KL_LOG_ERROR("src\\VNDocumentView",
                     QStringLiteral("Enable panning error because the panning function is disallowed."));
        return;
    }
    if (enable)
        m_flags |= kViewPanningEnabled;
    else
        m_flags &= ~kViewPanningEnabled;
    emit PanningEnabled(enable);
    // Fresh start point, so the next drag is measured from here and not from a position left by an
    // earlier one.
    m_lastMousePosition = mapFromGlobal(QCursor::pos());
    if (enable)
        SetOverrideCursor(QCursor(Qt::OpenHandCursor));
    else
        setCursor(m_savedCursor);
}

void VNDocumentView::EnableAutoscroll(bool enable)
{
    if (enable)
    {
        // Only permits autoscroll; the timer starts in mouseMoveEvent once a drag leaves the view.
        // Switching it off stops a running timer at once.
        m_flags |= kViewAutoscrollEnabled;
        return;
    }
    m_flags &= ~kViewAutoscrollEnabled;
    StopAutoscroll();
}

void VNDocumentView::StopAutoscroll()
{
    if (m_autoscrollTimer == -1)
        return;
    killTimer(m_autoscrollTimer);
    m_autoscrollTimer = -1;
}

void VNDocumentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && IsPanningEnabled())
        m_lastMousePosition = event->pos();
    QGraphicsView::mousePressEvent(event);
}

void VNDocumentView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton)
    {
        if (IsPanningEnabled())
        {
            // Old position minus new: a drag 10 pixels to the right lowers the bar by 10, so the
            // document moves with the pointer.
            const QPoint difference = m_lastMousePosition - event->pos();
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + difference.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() + difference.y());
            // Moved on with each event, so the next difference covers only the new movement.
            m_lastMousePosition = event->pos();
        }
        // The timer id doubles as the running flag; the check for -1 keeps further moves outside
        // from starting more timers.
        if (IsAutoscrollEnabled() && !rect().contains(event->pos()) && m_autoscrollTimer == -1)
            m_autoscrollTimer = startTimer(40);
    }
    QGraphicsView::mouseMoveEvent(event);
}

namespace
{
// How far a coordinate lies outside 0..size: 0 inside.
int ViewAutoscrollStep(int position, int size)
{
    // The step grows with the distance, so pulling farther out scrolls faster. For size 500,
    // position 530 gives 30, 250 gives 0 and -20 gives -20.
    if (position > size)
        return position - size;
    if (position > 0)
        return 0;
    return position;
}
} // namespace

void VNDocumentView::timerEvent(QTimerEvent* event)
{
    // Timers other than the autoscroll timer are left to the base class.
    if (event->timerId() != m_autoscrollTimer)
    {
        QGraphicsView::timerEvent(event);
        return;
    }
    // The pointer is read directly, since a mouse held still outside the view sends no move
    // events.
    const QPoint position = mapFromGlobal(QCursor::pos());
    // Ends as soon as the pointer is back inside or the left button is no longer the only one
    // pressed.
    if (rect().contains(position) || QApplication::mouseButtons() != Qt::LeftButton)
    {
        StopAutoscroll();
        return;
    }
    const int dx = ViewAutoscrollStep(position.x(), width());
    const int dy = ViewAutoscrollStep(position.y(), height());
    if (dx != 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    if (dy != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

// Popup tracking ----------------------------------------------------------

void VNDocumentView::StopPopupTracking()
{
    if (!m_trackedPopup)
        return;
    m_trackedPopup->removeEventFilter(this);
    // Gives the popup back the mouse tracking setting it had before enterEvent switched it on.
    m_trackedPopup->setAttribute(Qt::WA_MouseTracking, m_popupTracked);
    m_trackedPopup = nullptr;
}

void VNDocumentView::enterEvent(QEvent* event)
{
    // An earlier popup is restored first, as there is room for only one popup and one saved
    // setting.
    StopPopupTracking();
    if (QWidget* popup = QApplication::activePopupWidget())
    {
        m_trackedPopup = popup;
        // An open popup takes the mouse events. Filtering it lets eventFilter hand its moves to
        // this view; tracking is switched on so that they come without a pressed button.
        popup->installEventFilter(this);
        m_popupTracked = popup->testAttribute(Qt::WA_MouseTracking);
        popup->setAttribute(Qt::WA_MouseTracking);
    }
    QGraphicsView::enterEvent(event);
}

void VNDocumentView::leaveEvent(QEvent* event)
{
    StopPopupTracking();
    QGraphicsView::leaveEvent(event);
}

bool VNDocumentView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::Resize && m_viewport)
    {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        m_viewport->Resize(size.width(), size.height());
    }
    else if (m_trackedPopup && watched == m_trackedPopup)
    {
        if (event->type() == QEvent::MouseMove)
        {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
            // The move is rebuilt with coordinates of this view and without buttons, so
            // mouseMoveEvent neither pans nor starts autoscroll from it.
            QMouseEvent move(QEvent::MouseMove, mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            mouseMoveEvent(&move);
        }
        else if (event->type() == QEvent::Hide)
        {
            // A hidden popup sends no more moves, so filter and tracking are taken back right
            // away.
            StopPopupTracking();
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

// Selection display and mask ----------------------------------------------

void VNDocumentView::EnableSelectionAnts(bool enable)
{
    m_viewport->EnableSelectionAnts(enable);
}

void VNDocumentView::SetSelectionMode(unsigned int mode)
{
    m_viewport->SetSelectionMode(KLViewport::SelectionMode(mode));
}

void VNDocumentView::SetSelectionShieldColor(const QColor& colour)
{
    m_viewport->SetSelectionShieldColor(colour);
}

void VNDocumentView::ShowMask()
{
    OnActivateMaskView();
}

void VNDocumentView::HideMask()
{
    // Does nothing unless a mask is shown; the shortcut's slot detaches in either case.
    if (!m_visibleMaskLayer.isEmpty())
        OnDeactivateMaskView();
}

void VNDocumentView::OnActivateMaskView()
{
    KLDocumentInterface* document = Document();
    if (!document || !m_layerSelection)
        return;
    // A mask is shown only for exactly one selected layer; with none or several the current
    // display stays.
    const QModelIndexList rows = m_layerSelection->selectedRows(0);
    if (rows.size() != 1)
        return;
    // Model rows count from 0 and the layer index used here from 1, so row 0 becomes index 1.
    const unsigned int index = unsigned(rows.first().row() + 1);
    // IsMaskVisible relies on this id: a mask counts as visible while the string is not empty.
    m_visibleMaskLayer = document->GetLayerUID(index);
    m_viewport->AttachToMask(index);
}

void VNDocumentView::OnDeactivateMaskView()
{
    m_viewport->DetachFromMask();
    m_visibleMaskLayer.clear();
}

// Blocking ------------------------------------------------------------------

void VNDocumentView::BlockLayerOrderOperations(bool block)
{
    if (LayersWidget* panel = LayersWidget::GetInstance())
        panel->BlockLayerOrderOperations(block);
    // Sent with or without a layers panel, so other listeners are informed either way.
    emit BlockLayerOrder(block);
}

void VNDocumentView::BlockPathOrderOperations(bool block)
{
    if (LayersWidget* panel = LayersWidget::GetInstance())
        panel->BlockPathOrderOperations(block);
    emit BlockPathOrder(block);
}

void VNDocumentView::BlockStylizationView(bool block)
{
    if (LayersWidget* panel = LayersWidget::GetInstance())
        panel->BlockStylization(block);
}

// Path overlay ------------------------------------------------------------

PathStrokeItem* VNDocumentView::MakePathItem(const QPainterPath& path)
{
    auto* item = new PathStrokeItem(nullptr);
    // Width 0 is a cosmetic pen, so the outline stays one pixel wide at any zoom.
    item->setPen(QPen(QBrush(Qt::black), 0));
    item->useInverseColor(true);
    item->setPath(path);
    scene()->addItem(item);
    return item;
}

void VNDocumentView::RemovePathFromScene()
{
    for (PathStrokeItem* item : m_pathItems)
    {
        if (!item)
            continue;
        // removeItem hands ownership back from the scene, so the item is deleted here afterwards.
        if (item->scene())
            item->scene()->removeItem(item);
        delete item;
    }
    m_pathItems.clear();
}

void VNDocumentView::OnPathChanged(const QItemSelection&, const QItemSelection&)
{
    // The old outlines go first, so they also vanish when no path or several paths are selected;
    // only a single selected path is drawn.
    RemovePathFromScene();
    KLDocumentInterface* document = Document();
    if (!m_pathSelection || !document || !scene())
        return;
    const QModelIndexList rows = m_pathSelection->selectedRows(0);
    KLPathsListModel* paths = document->GetPathListModel();
    if (rows.size() != 1 || !rows.first().isValid() || !paths)
        return;
    for (const auto& subpath : paths->GetPath(rows.first().row()))
        m_pathItems.append(MakePathItem(ConvertFrom(subpath.first)));
}

void VNDocumentView::OnSubpathInserted(int path, int sub)
{
    KLDocumentInterface* document = Document();
    KLPathsListModel* paths = document ? document->GetPathListModel() : nullptr;
    if (!paths || !scene() || !m_pathSelection)
        return;
    const QModelIndex current = m_pathSelection->currentIndex();
    KLPathNodes nodes;
    KLPathsListModel::LogicalOp op;
    // Only the path on display matters; changes to other paths leave the scene alone.
    if (!current.isValid() || current.row() != path || !paths->GetSubPath(path, sub, nodes, op))
        return;
    // Later items move up by one, as the subpaths do. The bound keeps the index within the list,
    // where its size means appending.
    m_pathItems.insert(qBound(0, sub, m_pathItems.size()), MakePathItem(ConvertFrom(nodes)));
}

void VNDocumentView::OnSubpathChanged(int path, int sub)
{
    KLDocumentInterface* document = Document();
    KLPathsListModel* paths = document ? document->GetPathListModel() : nullptr;
    if (!paths || !m_pathSelection)
        return;
    const QModelIndex current = m_pathSelection->currentIndex();
    // An index without an item is ignored, so a change to a subpath that is not drawn has no
    // effect.
    if (!current.isValid() || current.row() != path || sub < 0 || sub >= m_pathItems.size() || !m_pathItems.at(sub))
        return;
    KLPathNodes nodes;
    KLPathsListModel::LogicalOp op;
    // The item stays and only gets the new outline, so the order of the list is untouched. If the
    // subpath cannot be read, the old outline remains.
    if (paths->GetSubPath(path, sub, nodes, op))
        m_pathItems.at(sub)->setPath(ConvertFrom(nodes));
}

void VNDocumentView::OnSubpathRemoved(int path, int sub)
{
    KLDocumentInterface* document = Document();
    KLPathsListModel* paths = document ? document->GetPathListModel() : nullptr;
    if (!paths || !m_pathSelection)
        return;
    const QModelIndex current = m_pathSelection->currentIndex();
    if (!current.isValid() || current.row() != path || sub < 0 || sub >= m_pathItems.size() || !m_pathItems.at(sub))
        return;
    // Taking the item out moves the later ones down: after removing 1, the former item 2 is item
    // 1, matching the model. The item's destructor also takes it out of the scene.
    delete m_pathItems.takeAt(sub);
}

// Drops -------------------------------------------------------------------

void VNDocumentView::dragEnterEvent(QDragEnterEvent* event)
{
    KLDropReader::AnswerDrag(event);
}

void VNDocumentView::dragMoveEvent(QDragMoveEvent* event)
{
    KLDropReader::AnswerDrag(event);
}

void VNDocumentView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void VNDocumentView::dropEvent(QDropEvent* event)
{
    const KLDropReader::Content content = KLDropReader::Read(event->mimeData());
    // Files take precedence: a drop with both files and an image is reported as files only, and
    // one with neither sends no signal. Opening the content is left to the receivers.
    if (!content.files.isEmpty())
        emit DropFiles(content.files, int(event->mouseButtons()));
    else if (content.hasImage)
        emit DropImage(content.image, int(event->mouseButtons()));
}
