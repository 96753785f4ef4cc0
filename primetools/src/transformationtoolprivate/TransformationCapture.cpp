/*
 * Takes what is to be transformed out of the document when a transformation starts and puts it
 * back when it is cancelled. BeginTransformation chooses the target from the selections in the
 * view and stores images, positions and kind in members that the apply step reads later. For
 * pixels under a selection the capture changes the document: it cuts them out and moves them into
 * an additional layer or mask. RestoreSource reverses this from the stored state, and
 * EndTransformation drops that state and makes the next begin possible. The mutex guards the
 * members throughout.
 */
#include "TransformationWorkObject.h"

#include "KLCompositing.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLPathsListModel.h"
#include "KLSelectionMaskHelper.h"
#include "VNApplication.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QMutexLocker>
#include <QtGui/QPainterPath>

#define TRANSFORMATION_CAPTURE_LOG_PATH "src/transformationtoolprivate/TransformationThread"

namespace
{
// Blend modes of the captured pixels' way back: a straight copy into a
// layer, the grey written into a mask's alpha.
constexpr unsigned kCaptureCopyMode = 3;
// Must match the mode the capture's grey mask images need, since m_source of a mask is written
// back with it.
constexpr unsigned kCaptureMaskMode = 64;

// Moves every subpath of path by offset.
void TransformationShiftPath(KLPath& path, const QPointF& offset)
{
    // Used in both directions: the capture passes minus the box corner, the restore passes the
    // corner itself.
    const QTransform shift = QTransform::fromTranslate(offset.x(), offset.y());
    for (auto& part : path)
        TransformPath(part.first, shift);
}

// Writes source back into the layer (or its mask) at position.
void TransformationWriteBack(KLDocumentInterface* document, unsigned layer, bool mask,
                             const KLDocumentInterface::Image& source, const QPoint& position)
{
    KLDocumentLayerLockerForWrite locker(document, layer);
    // Reading the rectangle takes the layer's read lock itself.
    locker.Unlock();
    const QRect rect = mask ? document->GetMaskOffset(layer) : document->GetLayerOffset(layer);
    locker.Relock();
    // Fetched after the lock is taken again, not kept from before the gap. A missing target or an
    // empty source skips the blending, but the change is still announced.
    KLDocumentInterface::Image* target = mask ? document->GetMaskImage(layer) : document->GetLayerImage(layer);
    // The offset is relative to the layer's present corner, read just above, so the pixels land
    // correctly even if that corner differs from the one at capture time.
    if (target && !source.IsEmpty())
        BlendOn(source, source.GetRect(), mask ? kCaptureMaskMode : kCaptureCopyMode, *target,
                source.GetRect().translated(position - rect.topLeft()), 1.0, false);
    // The lock is released before the change is announced, so whatever reacts to it is free to
    // lock the layer.
    locker.Unlock();
    if (mask)
        document->LayerMaskChangedExternal(layer);
    else
        document->LayerDataChangedExternal(layer);
}
} // namespace

bool TransformationThread::WorkObject::BeginTransformation(VNDocumentView* view, bool selectionOnly)
{
    // Doesn't wait: if another thread holds the mutex, the transformation simply fails to start.
    if (!m_mutex.tryLock())
        return false;
    // A view that is set marks a running transformation, and EndTransformation is what clears it.
    // A begin that returns false further down has already set the view, so it too must be followed
    // by EndTransformation.
    if (m_view)
    {
        m_mutex.unlock();
        return false;
    }
    // Stays true when nothing suitable is selected; a failed capture under a selection is the one
    // case that turns it false.
    bool captured = true;
    try
    {
        m_selectionOnly = selectionOnly;
        m_view = view;
        KLDocumentModel* model = view ? view->GetModel() : nullptr;
        m_document = model ? model->GetDocument() : nullptr;
        m_capturedKind = NoTarget;
        m_underSelection = false;
        if (m_document && selectionOnly)
        {
            m_sourcePosition = m_document->GetSelectionGeometry().topLeft();
            m_workImage = m_document->GetSelectionMask();
            m_source = m_workImage;
            m_target = SelectionTarget;
        }
        else if (m_document)
        {
            QItemSelectionModel* paths = view->GetPathSelection();
            QItemSelectionModel* layers = view->GetLayerSelection();
            // Exactly one selected path takes precedence over selected layers; with none or
            // several, the layers decide.
            if (paths && paths->selectedIndexes().size() == 1)
            {
                CapturePath(paths->selectedIndexes().first().row());
            }
            else if (layers && !layers->selectedIndexes().isEmpty())
            {
                m_layerIndex = layers->selectedIndexes().first().row();
                const unsigned layer = unsigned(m_layerIndex + 1);
                // The model counts by row, from 0, while the document calls take the layer number,
                // one higher.
                const bool mask = model->GetMaskSelected(unsigned(m_layerIndex));
                const bool selection = m_document->HasSelection();
                // A text layer is captured whole even when there is a selection, as its pixels are
                // not cut; its mask, however, can be.
                if (selection && (mask || !IsTextLayer(layer)))
                    captured = CaptureUnderSelection(layer, mask);
                else if (mask)
                    CaptureMask(layer);
                else
                    CaptureLayer(layer);
                // After a failed capture the kind has been reset to NoTarget, so later calls find
                // nothing to apply or restore.
                m_target = m_capturedKind;
            }
        }
    }
    catch (...)
    {
        // tryLock was used without a guard object, so each way out has to unlock by hand.
        m_mutex.unlock();
        throw;
    }
    // Requests are admitted last, once the capture is complete.
    m_stopped = false;
    m_mutex.unlock();
    return captured;
}

void TransformationThread::WorkObject::CaptureLayer(unsigned layer)
{
    {
        // The image is copied under the lock, which ends with this block. The offset is read
        // afterwards because reading the rectangle takes the read lock itself.
        KLDocumentLayerLockerForRead locker(m_document, layer);
        if (const Image* image = m_document->GetLayerImage(layer))
            m_workImage = *image;
    }
    m_source = m_workImage;
    m_sourcePosition = m_document->GetLayerOffset(layer).topLeft();
    m_capturedKind = LayerTarget;
}

void TransformationThread::WorkObject::CaptureMask(unsigned layer)
{
    if (!m_document->CopyMaskImage(layer, m_workImage))
        KL_LOG_ERROR(TRANSFORMATION_CAPTURE_LOG_PATH, QStringLiteral("Get mask error."));
    m_source = m_workImage;
    m_sourcePosition = m_document->GetMaskOffset(layer).topLeft();
    m_capturedKind = MaskTarget;
}

bool TransformationThread::WorkObject::CaptureUnderSelection(unsigned layer, bool mask)
{
    // These flags record how far the capture got, so that undo reverses just the steps that took
    // place.
    bool created = false;
    bool cut = false;
    bool toolLocked = false;
    QRect cutRect;
    // Works backwards: unlock, put the pixels back, remove the additional layer, forget the
    // capture. The write-back needs m_source, so ClearCapture has to be last.
    auto undo = [&] {
        if (toolLocked)
        {
            if (mask)
                m_document->UnlockAdditionalMask(layer);
            else
                m_document->UnlockAdditionalLayer(layer);
        }
        // The cut pixels go back before the capture is dropped.
        if (cut)
        {
            try
            {
                TransformationWriteBack(m_document, layer, mask, m_source, cutRect.topLeft());
            }
            catch (...)
            {
                // Swallowed so that the removal and the clearing below still happen.
                KL_LOG_UNKNOWN_EXCEPTION(TRANSFORMATION_CAPTURE_LOG_PATH);
            }
        }
        if (created)
        {
            if (mask)
                m_document->RemoveAdditionalMask(layer);
            else
                m_document->RemoveAdditionalLayer(layer);
        }
        ClearCapture();
    };
    try
    {
        const QRect selection = m_document->GetSelectionGeometry();
        KLSelectionMaskHelper helper(m_document);
        if (mask)
        {
            m_document->CreateAdditionalMask(layer, false);
            created = true;
            // In document coordinates: a selection (10, 10, 100, 100) on a mask at (50, 0, 200,
            // 200) gives (50, 10, 60, 100).
            cutRect = selection & m_document->GetMaskOffset(layer);
            // Must be read before the cut on the next line, as it is what restores the mask and
            // builds the undo image.
            m_source = helper.GetSelectionBoundMaskGrayScale(layer);
            m_workImage = helper.CutSelectionMaskGrayScale(layer, VNApplication::GetMaskBackground().rgba());
            // From here on the document is changed, and undo has to write m_source back.
            cut = true;
            m_document->LockAdditionalMaskForWrite(layer);
            toolLocked = true;
            if (Image* toolMask = m_document->GetAdditionalMask(layer))
                *toolMask = m_workImage;
            m_document->UnlockAdditionalMask(layer);
            toolLocked = false;
            m_document->SetAdditionalMaskOffset(layer, cutRect.topLeft());
        }
        else
        {
            m_document->CreateAdditionalLayer(layer, false);
            created = true;
            cutRect = selection & m_document->GetLayerOffset(layer);
            // As with the mask, the untouched pixels are copied before the cut removes them from
            // the layer.
            m_source = helper.GetSelectionBoundRGBA32iImage(layer);
            m_workImage = helper.CutSelectionRGBA32iImage(layer);
            cut = true;
            m_document->LockAdditionalLayerForWrite(layer);
            toolLocked = true;
            if (Image* toolLayer = m_document->GetAdditionalLayer(layer))
                *toolLayer = m_workImage;
            m_document->UnlockAdditionalLayer(layer);
            toolLocked = false;
            m_document->SetAdditionalLayerOffset(layer, cutRect.topLeft());
        }
        // Two places are kept because the cut may be smaller than the selection. With the
        // selection at (10, 10) and the cut at (50, 10), the selection task shifts the cut by (40,
        // 0) before transforming it.
        m_sourcePosition = cutRect.topLeft();
        m_savedSelection = m_document->GetSelectionMask();
        m_selectionPosition = selection.topLeft();
        m_capturedKind = mask ? MaskTarget : LayerTarget;
        m_underSelection = true;
        return true;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(TRANSFORMATION_CAPTURE_LOG_PATH, e);
        // By now the exception is logged; undo brings the document back, and a standard exception
        // ends as false.
        undo();
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(TRANSFORMATION_CAPTURE_LOG_PATH);
        undo();
        throw;
    }
}

// Covers images, positions and kind. The view, the document, the path and m_target are left for
// the caller to reset.
void TransformationThread::WorkObject::ClearCapture()
{
    m_workImage = Image();
    m_source = Image();
    m_savedSelection = Image();
    m_sourcePosition = QPointF();
    m_selectionPosition = QPointF();
    m_capturedKind = NoTarget;
    m_underSelection = false;
}

bool TransformationThread::WorkObject::CapturePath(int row)
{
    // Reset first, so the early returns below leave no target behind.
    m_target = NoTarget;
    KLPathsListModel* paths = m_document ? m_document->GetPathListModel() : nullptr;
    if (!paths)
        return false;
    KLPath path = paths->GetPath(row);
    QRectF box;
    for (const auto& part : path)
        box |= ConvertFrom(part.first).boundingRect();
    // A box without area can't span a frame: a straight horizontal line has height 0 and is
    // refused.
    if (box.width() <= 0 || box.height() <= 0)
        return false;
    // Stored relative to the box corner, so the transform works from the origin, as it does for
    // images.
    TransformationShiftPath(path, -box.topLeft());
    m_pathIndex = row;
    m_path = path;
    m_target = PathTarget;
    m_sourcePosition = box.topLeft();
    return true;
}

bool TransformationThread::WorkObject::RestoreSource()
{
    CancelRequests();
    QMutexLocker locker(&m_mutex);
    m_stopped = true;
    if (!m_document)
        return true;
    if (m_target == SelectionTarget)
    {
        // Previews replaced the document's selection, so the captured mask goes back to its old
        // place.
        m_document->SetSelectionMask(m_source, m_sourcePosition.toPoint());
        return true;
    }
    if (m_target == PathTarget)
    {
        if (KLPathsListModel* paths = m_document->GetPathListModel())
        {
            // A copy is shifted, so calling this again doesn't add the offset twice.
            KLPath path = m_path;
            TransformationShiftPath(path, m_sourcePosition);
            paths->SetPath(m_pathIndex, path);
        }
        return true;
    }
    m_target = TargetKind();
    const unsigned layer = unsigned(m_layerIndex + 1);
    const bool mask = m_target == MaskTarget;
    if (m_target != LayerTarget && !mask)
        return true;
    // Without a selection there is no additional layer, so the failure paths have nothing to
    // remove.
    bool removed = !m_underSelection;
    try
    {
        if (m_underSelection)
        {
            if (mask)
                m_document->RemoveAdditionalMask(layer);
            else
                m_document->RemoveAdditionalLayer(layer);
            removed = true;
            {
                // The inner block frees this write lock before the write-back takes its own.
                KLDocumentLayerLockerForWrite locker(m_document, layer);
                m_document->SetSelectionMask(m_savedSelection, m_selectionPosition.toPoint());
            }
            // Fills the hole left by the capture with the pixels saved before the cut.
            TransformationWriteBack(m_document, layer, mask, m_source, m_sourcePosition.toPoint());
        }
        else if (mask)
        {
            // The tasks read m_workImage through a const reference, so it still holds the pixels
            // as captured.
            m_document->SetMaskImage(layer, m_workImage);
            m_document->SetMaskOffset(layer, m_sourcePosition.toPoint());
            m_document->LayerMaskChangedExternal(layer);
        }
        else
        {
            m_document->SetLayerImage(layer, m_workImage);
            m_document->SetLayerOffset(layer, m_sourcePosition.toPoint());
            m_document->LayerDataChangedExternal(layer);
        }
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(TRANSFORMATION_CAPTURE_LOG_PATH, e);
        // Reached when the removal itself failed; the flag prevents a second removal after a later
        // failure.
        if (!removed)
            mask ? m_document->RemoveAdditionalMask(layer) : m_document->RemoveAdditionalLayer(layer);
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(TRANSFORMATION_CAPTURE_LOG_PATH);
        if (!removed)
            mask ? m_document->RemoveAdditionalMask(layer) : m_document->RemoveAdditionalLayer(layer);
        throw;
    }
    m_document->Recompose(QRect());
    return true;
}

// Forgets the capture without touching the document. Pixels cut under a selection must therefore
// have been applied or restored before, as their saved copies are dropped here.
bool TransformationThread::WorkObject::EndTransformation()
{
    CancelRequests();
    QMutexLocker locker(&m_mutex);
    m_stopped = true;
    // With the view cleared, BeginTransformation accepts a new start.
    m_view = nullptr;
    m_document = nullptr;
    m_currentTransform = QTransform();
    ClearCapture();
    m_path.clear();
    m_target = NoTarget;
    return true;
}
