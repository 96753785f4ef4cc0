// The magic wand's gesture on the scene: a press selects by colour, or starts
// a move of the selection; a move drags it or updates the hover state; the
// release records the move or removes the clicked selection.

#include "MagicWandTool_p.h"

#include "IDocumentView.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLFloodFillHelper.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "selectionmenu/KLRecordCommand.h"
#include "KeloAppKeyHook.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "OToolBoxButton.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSpinBox>

#include <exception>
#include <memory>

namespace
{
const char* const kWandLogPath = "src/magicwand/MagicWandTool_p";
constexpr unsigned kWandCopyMode = 3;
using WandImage = KLDocumentInterface::Image;

// One hook shared by all instances, made on first use and empty until SetApplyHook fills it;
// callers test it before the call.
MagicWandPrivate::ApplyHook& WandApplyHook()
{
    static MagicWandPrivate::ApplyHook hook;
    return hook;
}

void WandWarning(const QString& title, const QString& text)
{
    KLMessageBox::Warning(KLMdiArea::MainWindow(), title, text, KLMessageBox::Close, KLMessageBox::Close);
}

// The undo side of a selection command: the selection before the change.
void WandUndoSelection(KLDocumentInterface* document, MWSelectionCommandData& data)
{
    // Must run before the command is recorded, while the document still has the old selection.
    const bool hasSelection = document->HasSelection();
    data.SetNoUndoSelection(!hasSelection);
    if (hasSelection)
        data.SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
    else
        data.SetUndoSel(QPoint(0, 0), WandImage());
}

// The sampled layer's pixels on a transparent canvas-sized image; a layer
// covering the canvas exactly is shared as it is, the search only reads it.
WandImage WandSource(KLDocumentInterface* document, int layer)
{
    const QSize canvas = document->GetSize();
    // Layer 0 stands for all layers together, as SampledLayer returns it, and covers the canvas,
    // so its type and offset are not asked for.
    const bool adjustment = layer != 0 && document->GetLayerType(unsigned(layer)) == 2;
    // The layer's own queries take the layer's lock, so they run before it is
    // held: taken twice, it would wait behind a composition waiting to write.
    const QRect rect = layer == 0 ? QRect(QPoint(0, 0), canvas) : document->GetLayerOffset(unsigned(layer));
    KLDocumentLayerLockerForRead locker(document, unsigned(layer));
    KLSharedImage<WandImage>* plane = adjustment ? document->GetAdjustmentImage(unsigned(layer)) : nullptr;
    KLSharedImageLockerForRead<WandImage> planeLocker(plane);
    const WandImage* image = adjustment ? plane : document->GetLayerImage(unsigned(layer));
    // On an 800 by 600 canvas a layer of that size at (0, 0) is returned as it is; at (10, 0) it
    // goes through the blend below, so that scene and image coordinates agree.
    if (image && rect.topLeft().isNull() && image->GetSize() == canvas)
        return *image;
    WandImage source(unsigned(canvas.width()), unsigned(canvas.height()));
    // Without an image plane the layer samples as transparent.
    if (image)
        BlendOn(*image, image->GetRect(), kWandCopyMode, source, QRect(rect.topLeft(), image->GetSize()), 1.0,
                false);
    return source;
}
} // namespace

void MagicWandPrivate::SetApplyHook(const ApplyHook& hook)
{
    WandApplyHook() = hook;
}

// Tells whether a scene point lies on a pixel selected by more than half. The read lock is held
// through the checks so that rectangle and mask belong to the same selection.
bool MagicWandPrivate::OnSelectedPixel(const QPoint& point) const
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return false;
    KLDocumentSelectionLockerForRead locker(document);
    const QRect rect = document->GetSelectionGeometry();
    if (!rect.contains(point))
        return false;
    const WandImage& mask = document->GetSelectionMask();
    // The mask has its own origin: with the selection at (40, 30), scene point (50, 35) is mask
    // pixel (10, 5).
    const QPoint inMask = point - rect.topLeft();
    if (!mask.GetRect().contains(inMask))
        return false;
    return mask.GetColor(inMask).a > 127;
}

// Sets m_selectionGrab to 1 over selected pixels in Replace mode, where a press moves the
// selection instead of making one. With the other operations a press there must select, so the
// grab is cleared.
void MagicWandPrivate::UpdateHover(const QPoint& point)
{
    if (m_effectiveOp == SelectionCommandData::Replace)
    {
        if (OnSelectedPixel(point))
        {
            if (m_active && m_view)
                m_view->SetCursor(QCursor(Qt::ArrowCursor));
            m_selectionGrab = 1;
        }
        else if (m_selectionGrab == 1)
        {
            m_selectionGrab = 0;
            SetOperationCursor();
        }
        return;
    }
    m_selectionGrab = 0;
    SetOperationCursor();
}

// Returns 0 for all layers, -1 when there is no usable layer, else the layer's index. Of several
// selected rows the first listed counts.
int MagicWandPrivate::SampledLayer() const
{
    if (m_sampleAllLayers->isChecked())
        return 0;
    KLDocumentInterface* document = m_view->GetDocument();
    VNDocumentView* view = m_view->GetView();
    QItemSelectionModel* layers = view ? view->GetLayerSelection() : nullptr;
    if (!layers)
        return -1;
    const QModelIndexList selected = layers->selectedIndexes();
    if (selected.isEmpty())
        return -1;
    // Rows start at 0 and layer indexes at 1, since 0 means all layers: with a layers count of 3,
    // rows 0 and 1 give 1 and 2, and row 2 is refused.
    const int index = selected.first().row() + 1;
    // A row the document no longer has counts as no layer.
    return index < int(document->GetLayersCount()) ? index : -1;
}

void MagicWandPrivate::MousePress(QGraphicsSceneMouseEvent* event)
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return;
    // A gesture still open (its release was lost, or a second button) ends
    // first, so that a move already made is recorded.
    EndOpenGesture();
    // The shortcuts and the button's signals are switched off together with taking the document
    // lock, because UnlockDocument switches them back on.
    if (document->Lock())
    {
        m_lockedDocument = document;
        m_toolButton->blockSignals(true);
        KeloAppKeyHook::instance()->DisableAllRegisteredShortcuts();
    }
    m_view->Lock(this);
    m_viewLocked = true;
    m_gestureOpen = true;

    if (event->button() == Qt::LeftButton)
    {
        if (m_effectiveOp == SelectionCommandData::Replace)
        {
            const QPoint point = event->scenePos().toPoint();
            if (OnSelectedPixel(point))
            {
                // A press on the selection leaves the locks held and the gesture open: MouseMove
                // drags from this point and offset, and MouseRelease or the next press ends it.
                m_moved = 0;
                m_selectionGrab = 1;
                m_pressPoint = point;
                m_startSelectionOffset = document->GetSelectionGeometry().topLeft();
                return;
            }
        }
        const int layer = SampledLayer();
        if (layer < 0)
        {
            ReleaseViewLock();
            return;
        }
        // A failed apply has ended the gesture already.
        if (!ApplyWand(event->scenePos(), layer))
            return;
    }
    // The view is released before a message box can open; a document lock is kept until the box is
    // closed.
    ReleaseViewLock();
    ShowSelectionWarning();
    UnlockDocument();
    m_gestureOpen = false;
}

// Searches the sampled pixels from the seed, crops the mask and records a selection command.
// Returns false after a reported std::exception; other exceptions are thrown on.
bool MagicWandPrivate::ApplyWand(const QPointF& scenePoint, int layer)
{
    KLDocumentInterface* document = m_view->GetDocument();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool waitCursor = true;
    // Override cursors form a stack, so the flag makes sure this one is popped once. It is popped
    // before a warning opens, which would otherwise show the wait cursor.
    auto restoreCursor = [&waitCursor] {
        if (waitCursor)
            QGuiApplication::restoreOverrideCursor();
        waitCursor = false;
    };
    auto endGesture = [this] {
        ReleaseViewLock();
        UnlockDocument();
        m_gestureOpen = false;
    };
    const QString failure = tr("Cannot select pixels. Unexpected error occurred.");
    try
    {
        // Truncates, so that 12.7 seeds pixel 12, the one under the pointer; toPoint() would give
        // 13.
        const QPoint seed(int(scenePoint.x()), int(scenePoint.y()));
        const int t = m_toleranceSpin->value();
        // Repeats the tolerance in all four bytes: 32 is 0x20 and gives 0x20202020. This holds for
        // 0 to 255; a larger value would carry into the next byte.
        const KLRGBA32i tolerance(quint32(t) * 0x01010101u);
        const KLRGBA32i fill(0xFF000000u);
        const QSize canvas = document->GetSize();
        const WandImage source = WandSource(document, layer);
        WandImage result(unsigned(canvas.width()), unsigned(canvas.height()));
        QRect bounds;
        const bool found = m_contiguous->isChecked()
                               ? KLFloodFillHelper::FloodFill(source, result, seed, tolerance, fill, &bounds)
                               : KLFloodFillHelper::ColorRangeFill(source, result, seed, tolerance, fill, &bounds);
        // A seed outside the canvas selects nothing: an empty mask, not the
        // whole canvas that a copy of an empty rectangle would give.
        if (!found || bounds.isEmpty())
        {
            result = WandImage();
            bounds = QRect();
        }
        else if (bounds != result.GetRect())
        {
            // Keeps just the found area: a 20 by 10 patch at (100, 50) becomes a 20 by 10 mask,
            // and bounds.topLeft() records where it lies.
            result = result.Copy(bounds);
        }
        if (const ApplyHook& hook = WandApplyHook())
            hook(tr("Apply magic wand"));
        auto data = std::make_unique<MWSelectionCommandData>();
        WandUndoSelection(document, *data);
        // Without a selection there is nothing to combine with, so the result is recorded as
        // Replace even when Intersect or Subtract is in force.
        data->SetRedoSel(bounds.isEmpty() ? QPoint(0, 0) : bounds.topLeft(), result,
                         document->HasSelection() ? m_effectiveOp : SelectionCommandData::Replace);
        auto command = std::make_unique<MWSelectionCommand>(document, true);
        command->setText(tr("Apply magic wand"));
        KeloCommandData* raw = data.get();
        command->SetCommandData(data.release());
        KLRecordCommand(m_view->GetHistory(), std::move(command), raw);
        restoreCursor();
        return true;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kWandLogPath, e);
        restoreCursor();
        WandWarning(tr("Operation error"), failure);
        endGesture();
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kWandLogPath);
        restoreCursor();
        WandWarning(tr("Operation error"), failure + QStringLiteral("\n") + tr("Application will stop!"));
        // The locks are given up before the exception leaves, or the document would stay locked
        // and the shortcuts disabled.
        endGesture();
        throw;
    }
}

void MagicWandPrivate::ShowSelectionWarning()
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool hasSelection = document->HasSelection();
    const bool aboveHalf = hasSelection && document->HasAboveSelected(127);
    QGuiApplication::restoreOverrideCursor();
    if (!hasSelection)
        WandWarning(tr("Varnex"), tr("Warning. No pixels selected."));
    else if (!aboveHalf)
        WandWarning(tr("Varnex"),
                    tr("Warning. No pixels are more than 50% selected.\nThe selection edges will not be visible."));
}

void MagicWandPrivate::MouseMove(QGraphicsSceneMouseEvent* event)
{
    const QPoint point = event->scenePos().toPoint();
    if (event->buttons() != Qt::LeftButton)
    {
        UpdateHover(point);
        return;
    }
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (m_selectionGrab != 1 || !document)
        return;
    // Measured from the press, not from the last move. With a start offset of (40, 30), a press at
    // (50, 35) and the pointer at (57, 33), the difference is (7, -2) and the selection goes to
    // (47, 28).
    const QPoint difference = point - m_pressPoint;
    // Stays set when the pointer comes back to the press point; the release then records a move by
    // (0, 0) instead of removing the selection.
    if (!difference.isNull())
        m_moved = 1;
    document->MoveToSelection(m_startSelectionOffset + difference);
}

// Records a whole drag as one step. MouseMove has moved the document's selection already, and the
// empty layer and mask lists name nothing else to move.
void MagicWandPrivate::RecordMove(const QPoint& delta)
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return;
    auto data = std::make_unique<MoveCommandData>();
    data->SetDelta(delta);
    data->SetLayers({});
    data->SetMasks({});
    auto command = std::make_unique<MoveCommand>(document, false);
    command->setText(tr("Move selection"));
    KeloCommandData* raw = data.get();
    command->SetCommandData(data.release());
    KLRecordCommand(m_view->GetHistory(), std::move(command), raw);
}

void MagicWandPrivate::RemoveSelection()
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return;
    if (const ApplyHook& hook = WandApplyHook())
        hook(tr("Remove selection"));
    auto data = std::make_unique<MWSelectionCommandData>();
    WandUndoSelection(document, *data);
    data->SetRedoSel(QPoint(0, 0), WandImage(), SelectionCommandData::Replace);
    auto command = std::make_unique<MWSelectionCommand>(document, true);
    command->setText(tr("Remove selection"));
    KeloCommandData* raw = data.get();
    command->SetCommandData(data.release());
    KLRecordCommand(m_view->GetHistory(), std::move(command), raw);
}

// Ends a press that grabbed the selection: a drag is recorded, a click without movement removes
// the selection. After a press that selected by colour the locks are normally gone already, and
// the release calls find nothing to do.
void MagicWandPrivate::MouseRelease(QGraphicsSceneMouseEvent* event)
{
    const QPoint point = event->scenePos().toPoint();
    if (m_selectionGrab == 1)
    {
        if (m_moved)
        {
            m_moved = 0;
            RecordMove(point - m_pressPoint);
        }
        else
        {
            auto failed = [this, &point] {
                WandWarning(tr("Operation error"), tr("Cannot select pixels. Unexpected error occurred.") +
                                                       QStringLiteral("\n") + tr("Application will stop!"));
                ReleaseViewLock();
                UnlockDocument();
                m_gestureOpen = false;
                UpdateHover(point);
            };
            try
            {
                RemoveSelection();
            }
            catch (const std::exception& e)
            {
                KL_LOG_EXCEPTION(kWandLogPath, e);
                failed();
                throw;
            }
            catch (...)
            {
                KL_LOG_UNKNOWN_EXCEPTION(kWandLogPath);
                failed();
                throw;
            }
        }
        // The grab ends with the hover update below: over the selection the
        // arrow stays, elsewhere the operation cursor comes back.
    }
    ReleaseViewLock();
    UnlockDocument();
    m_gestureOpen = false;
    UpdateHover(point);
}

// Can be called on several paths of one gesture; the flag, cleared before Unlock, lets it unlock
// the view once.
void MagicWandPrivate::ReleaseViewLock()
{
    if (!m_viewLocked)
        return;
    m_viewLocked = false;
    if (m_view)
        m_view->Unlock(this);
}

void MagicWandPrivate::UnlockDocument()
{
    if (!m_lockedDocument)
    {
        // The document went away with the lock: the shortcuts and the button
        // come back all the same.
        if (m_toolButton->signalsBlocked())
        {
            // Blocked signals mark that the shortcuts were disabled with the lock, so they are
            // enabled once for each disabling.
            m_toolButton->blockSignals(false);
            KeloAppKeyHook::instance()->EnableAllRegisteredShortcuts();
        }
        return;
    }
    // On failure m_lockedDocument is kept, so the next call tries again; until then the button's
    // signals and the shortcuts stay off.
    if (!m_lockedDocument->Unlock())
    {
        KL_LOG_ERROR(kWandLogPath, QStringLiteral("Error to unlock the document."));
        return;
    }
    m_lockedDocument = nullptr;
    m_toolButton->blockSignals(false);
    KeloAppKeyHook::instance()->EnableAllRegisteredShortcuts();
}

void MagicWandPrivate::EndOpenGesture()
{
    if (!m_gestureOpen)
        return;
    if (m_selectionGrab == 1 && m_moved)
    {
        KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
        // No release point is known here, so the distance comes from the selection itself: at (47,
        // 28) after a start at (40, 30) the delta is (7, -2), the same as the drag's.
        if (document)
            RecordMove(document->GetSelectionGeometry().topLeft() - m_startSelectionOffset);
    }
    m_moved = 0;
    m_selectionGrab = 0;
    ReleaseViewLock();
    UnlockDocument();
    m_gestureOpen = false;
}
