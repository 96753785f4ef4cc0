/*
 * Renders the previews of a running transformation and writes them into the document. The tasks
 * share RenderTransformed, which draws a captured image into a new one and reports where that
 * belongs; the task then stores image and offset and recomposes the old and new places together.
 * Whole layers and masks are replaced directly, while selected pixels go into the additional layer
 * or mask under a write lock. Since each run starts from the captured image and not from the last
 * preview, repeated previews don't add up resampling losses.
 */
#include "TransformTask.h"

#include "KLImageHelper.h"
#include "KLLog.h"
#include "KLTransformImage.h"

#include <QtCore/QRectF>

#define TRANSFORM_TASK_LOG_PATH "src/transformationtoolprivate/TransformTask"

using TransformTaskImage = KLDocumentInterface::Image;

namespace
{
// Runs a task's body: a failure is logged, cleaned up after and thrown on.
template <class Body, class Cleanup>
void TransformTaskGuarded(Body body, Cleanup cleanup)
{
    // The cleanup runs on failure alone, so a body that succeeds has to release its own locks. The
    // bare throw keeps the exception's original type for the caller.
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(TRANSFORM_TASK_LOG_PATH, e);
        cleanup();
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(TRANSFORM_TASK_LOG_PATH);
        cleanup();
        throw;
    }
}
} // namespace

TransformTaskImage RenderTransformed(const TransformTaskImage& source, const QTransform& transform, quint32 fill,
                                     const QRectF& clip, QPoint* position)
{
    // A 100x50 source moved by (-20, 10) maps to (-20, 10, 100, 50); a 200x200 canvas as clip
    // leaves (0, 10, 80, 50), so the result is an 80x50 image placed at (0, 10).
    QRectF bounds = transform.mapRect(QRectF(0, 0, source.GetWidth(), source.GetHeight()));
    if (!clip.isNull())
        bounds &= clip;
    // Written ahead of the emptiness test, so callers that store the position get a value even
    // when the image comes back empty.
    if (position)
        *position = bounds.topLeft().toPoint();
    const int width = int(bounds.width());
    const int height = int(bounds.height());
    if (width <= 0 || height <= 0)
        return TransformTaskImage();
    // The new image starts at the corner of the bounds. That is why the transform below is
    // followed by a shift of minus that corner: Qt applies the left factor of a product first, so
    // the mapping comes before the shift.
    TransformTaskImage image{unsigned(width), unsigned(height)};
    if (fill != 0)
        image.Fill(KLRGBA32i(fill));
    // A transform that cannot be inverted leaves the filled image.
    TransformImage(source, transform * QTransform::fromTranslate(-bounds.x(), -bounds.y()), image, QRect());
    return image;
}

TransformTask::TransformTask(KLDocumentInterface* document, const QTransform& transform, const Image& workImage,
                             unsigned layer, bool mask)
    : m_document(document)
    , m_transform(transform)
    , m_workImage(workImage)
    , m_layer(layer)
    , m_mask(mask)
{
    // A thread pool deletes runnables whose auto-delete is on, which must not happen to an object
    // living on the stack.
    setAutoDelete(false);
}

void TransformTask::run()
{
    // This body takes no lock that outlives a call, so its cleanup is empty.
    TransformTaskGuarded([this] {
        if (!m_document || m_workImage.IsEmpty())
            return;
        // The mask is tested first: the mask of a text layer is an ordinary image and takes the
        // resampling path below.
        if (!m_mask && m_document->GetLayerType(m_layer) == KLDocumentInterface::TextLayer)
        {
            // Text is drawn again through the transform, not resampled.
            KLImageHelper helper;
            helper.InitHelper(m_document, m_layer);
            helper.SetRenderMode(m_document->GetTextLayerRenderMode(m_layer));
            // m_secondTransform is not set anywhere in this class, so it goes in as the identity.
            helper.drawImage(m_document, m_layer, m_transform, m_secondTransform, false, false);
            return;
        }
        const QRectF canvas(QPointF(0, 0), QSizeF(m_document->GetSize()));
        QPoint position;
        QRect before;
        if (m_mask)
        {
            // The old rectangle has to be read before image and offset are replaced. Without it in
            // the recomposed area, the previous preview would stay visible where the new one
            // doesn't reach.
            before = m_document->GetMaskOffset(m_layer);
            bool whiteBackground = false;
            m_document->GetMaskType(m_layer, whiteBackground);
            // Within the mapped bounds, pixels the source doesn't cover, such as the corners
            // beside a rotated mask, keep this fill, so it follows the mask's background.
            const Image image =
                RenderTransformed(m_workImage, m_transform, whiteBackground ? 0xFFFFFFFFu : 0u, canvas, &position);
            m_document->SetMaskImage(m_layer, image);
            m_document->SetMaskOffset(m_layer, position);
            m_document->Recompose(before | m_document->GetMaskOffset(m_layer));
        }
        else
        {
            before = m_document->GetLayerOffset(m_layer);
            const Image image = RenderTransformed(m_workImage, m_transform, 0, canvas, &position);
            m_document->SetLayerImage(m_layer, image);
            m_document->SetLayerOffset(m_layer, position);
            // A layer moved from (0, 0, 100, 100) to (50, 0, 100, 100) recomposes (0, 0, 150,
            // 100).
            m_document->Recompose(before | m_document->GetLayerOffset(m_layer));
        }
    }, [] {});
}

TransformSelectionMaskTask::TransformSelectionMaskTask(KLDocumentInterface* document, const QTransform& transform,
                                                       const Image& selectionImage)
    : m_document(document)
    , m_transform(transform)
    , m_selectionImage(selectionImage)
{
    setAutoDelete(false);
}

void TransformSelectionMaskTask::run()
{
    TransformTaskGuarded([this] {
        if (!m_document || m_selectionImage.IsEmpty())
            return;
        QPoint position;
        // The null rectangle switches clipping off, so the selection may reach beyond the canvas,
        // and the position may be negative.
        const Image mask = RenderTransformed(m_selectionImage, m_transform, 0, QRectF(), &position);
        m_document->SetSelectionMask(mask, position);
    }, [] {});
}

// The public constructor fixes the layer variant; the mask variant is reached through the
// protected one, by way of TransformMaskSelectionTask.
TransformSelectionTask::TransformSelectionTask(KLDocumentInterface* document, const QTransform& transform,
                                               const Image& cut, const Image& savedSelection, unsigned layer,
                                               const QPoint& sourcePosition, const QPoint& selectionPosition)
    : TransformSelectionTask(document, transform, cut, savedSelection, layer, sourcePosition, selectionPosition,
                             false)
{
}

TransformSelectionTask::TransformSelectionTask(KLDocumentInterface* document, const QTransform& transform,
                                               const Image& cut, const Image& savedSelection, unsigned layer,
                                               const QPoint& sourcePosition, const QPoint& selectionPosition,
                                               bool mask)
    : m_document(document)
    , m_transform(transform)
    , m_cut(cut)
    , m_savedSelection(savedSelection)
    , m_layer(layer)
    , m_sourcePosition(sourcePosition)
    , m_selectionPosition(selectionPosition)
    , m_mask(mask)
{
    setAutoDelete(false);
}

void TransformSelectionTask::run()
{
    // Declared outside the body so that the cleanup can still read it after the body has been left
    // by an exception.
    bool locked = false;
    TransformTaskGuarded([this, &locked] {
        if (!m_document || m_savedSelection.IsEmpty())
            return;
        QPoint position;
        const Image mask = RenderTransformed(m_savedSelection, m_transform, 0, QRectF(), &position);
        // The selection moves even when there are no cut pixels, so this comes before the test of
        // m_cut.
        m_document->SetSelectionMask(mask, position);
        if (m_cut.IsEmpty())
            return;
        // The cut lies at the source position, the transform starts from
        // the saved selection's place.
        const QPoint shift = m_sourcePosition - m_selectionPosition;
        // A cut at (30, 40) with the selection at (10, 15) gives the shift (20, 25): the cut's
        // pixel (0, 0) is pixel (20, 25) of the selection image, the space m_transform expects.
        // The shift must therefore be the left factor.
        const Image moved = RenderTransformed(
            m_cut, QTransform::fromTranslate(shift.x(), shift.y()) * m_transform, 0, QRectF(), &position);
        QRect changed;
        if (m_mask)
        {
            const QRect before = m_document->GetAdditionalMaskRect(m_layer);
            m_document->LockAdditionalMaskForWrite(m_layer);
            // Set after the lock call has returned and cleared after the unlock, so the cleanup
            // doesn't release a lock that was not obtained.
            locked = true;
            if (Image* target = m_document->GetAdditionalMask(m_layer))
                *target = moved;
            m_document->UnlockAdditionalMask(m_layer);
            locked = false;
            // Image and offset are set separately, the offset after the lock is released; the new
            // rectangle is read once both are in place.
            m_document->SetAdditionalMaskOffset(m_layer, position);
            changed = before | m_document->GetAdditionalMaskRect(m_layer);
            m_document->ClearMaskRect(m_layer, changed);
        }
        else
        {
            const QRect before = m_document->GetAdditionalLayerRect(m_layer);
            m_document->LockAdditionalLayerForWrite(m_layer);
            locked = true;
            if (Image* target = m_document->GetAdditionalLayer(m_layer))
                *target = moved;
            m_document->UnlockAdditionalLayer(m_layer);
            locked = false;
            m_document->SetAdditionalLayerOffset(m_layer, position);
            changed = before | m_document->GetAdditionalLayerRect(m_layer);
            m_document->ClearLayerRect(m_layer, changed);
        }
        m_document->Recompose(changed);
    }, [this, &locked] { ReleaseToolLayer(locked); });
}

void TransformSelectionTask::ReleaseToolLayer(bool locked) const
{
    if (!locked)
        return;
    // The same flag chose the lock in run, so lock and unlock stay a pair.
    if (m_mask)
        m_document->UnlockAdditionalMask(m_layer);
    else
        m_document->UnlockAdditionalLayer(m_layer);
}

// Differs from its base in the mask flag alone; run is inherited and branches on it.
TransformMaskSelectionTask::TransformMaskSelectionTask(KLDocumentInterface* document, const QTransform& transform,
                                                       const Image& cut, const Image& savedSelection,
                                                       unsigned layer, const QPoint& sourcePosition,
                                                       const QPoint& selectionPosition)
    : TransformSelectionTask(document, transform, cut, savedSelection, layer, sourcePosition, selectionPosition,
                             true)
{
}
