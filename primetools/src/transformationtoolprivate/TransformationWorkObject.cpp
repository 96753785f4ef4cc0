/*
 * Handles preview requests that arrive as posted Qt events. Each request is taken by customEvent,
 * which holds the mutex while Dispatch picks a task from the event type and the captured target
 * and runs it in place. A task that throws ends as a TransformationError code, not as an exception
 * in the event loop. The getters share that mutex, so they wait for a running preview, while
 * TryUpdateTarget gives up at once.
 */
#include "TransformationWorkObject.h"

#include "KLLog.h"
#include "KLTileManager.h"
#include "TransformEvents.h"
#include "TransformTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

#include <new>

#define TRANSFORMATION_THREAD_LOG_PATH "src/transformationtoolprivate/TransformationThread"

TransformationThread::WorkObject::WorkObject() = default;

TransformationThread::WorkObject::~WorkObject()
{
    // The wait must come before the members are destroyed, because a running preview still uses
    // the images and the mutex.
    CancelRequests();
}

// The order decides: a selection-only transformation wins over a path, and a path is kept even
// without a view. Because the path test reads m_target itself, a repeated update leaves a path
// target in place.
int TransformationThread::WorkObject::TargetKind() const
{
    if (m_selectionOnly)
        return SelectionTarget;
    if (m_target == PathTarget)
        return PathTarget;
    if (!m_view)
        return NoTarget;
    return m_capturedKind;
}

void TransformationThread::WorkObject::TryUpdateTarget()
{
    if (!m_mutex.tryLock())
        return;
    if (m_view)
        m_target = TargetKind();
    m_mutex.unlock();
}

void TransformationThread::WorkObject::CancelRequests()
{
    QCoreApplication::removePostedEvents(this);
    // The empty lock and unlock block until customEvent releases the mutex. The mutex is not
    // recursive, so a caller that already holds it would deadlock here.
    m_mutex.lock();
    m_mutex.unlock();
}

int TransformationThread::WorkObject::GetTarget() const
{
    QMutexLocker locker(&m_mutex);
    return m_target;
}

bool TransformationThread::WorkObject::IsStopped() const
{
    QMutexLocker locker(&m_mutex);
    return m_stopped;
}

QPointF TransformationThread::WorkObject::GetSourcePosition() const
{
    QMutexLocker locker(&m_mutex);
    return m_sourcePosition;
}

bool TransformationThread::WorkObject::IsTextLayer(unsigned layer) const
{
    return m_document->GetLayerType(layer) == KLDocumentInterface::TextLayer;
}

void TransformationThread::WorkObject::customEvent(QEvent* event)
{
    // Declared outside the try block, so the mutex is still held when a handler emits
    // TransformationError; a directly connected slot must not call the locking getters.
    QMutexLocker locker(&m_mutex);
    if (m_stopped)
        return;
    try
    {
        Dispatch(event);
    }
    catch (const KLTMAlreadyFree& e)
    {
        KL_LOG_EXCEPTION(TRANSFORMATION_THREAD_LOG_PATH, e);
        emit TransformationError(AlreadyFree);
    }
    catch (const KLTMBadInstance& e)
    {
        KL_LOG_EXCEPTION(TRANSFORMATION_THREAD_LOG_PATH, e);
        emit TransformationError(BadInstance);
    }
    catch (const KLTMInvalidBlock& e)
    {
        KL_LOG_EXCEPTION(TRANSFORMATION_THREAD_LOG_PATH, e);
        emit TransformationError(InvalidBlock);
    }
    catch (const KLTMSwapError& e)
    {
        KL_LOG_EXCEPTION(TRANSFORMATION_THREAD_LOG_PATH, e);
        emit TransformationError(SwapError);
    }
    catch (const KLTMSwapFileError& e)
    {
        KL_LOG_EXCEPTION(TRANSFORMATION_THREAD_LOG_PATH, e);
        emit TransformationError(SwapFileError);
    }
    catch (const std::bad_alloc& e)
    {
        KL_LOG_EXCEPTION(TRANSFORMATION_THREAD_LOG_PATH, e);
        emit TransformationError(OutOfMemory);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(TRANSFORMATION_THREAD_LOG_PATH);
        emit TransformationError(UnknownError);
    }
}

void TransformationThread::WorkObject::Dispatch(QEvent* event)
{
    // Layer numbers passed to the tasks start one above the stored index: index 0 becomes layer 1.
    const unsigned layer = unsigned(m_layerIndex + 1);
    if (event->type() == TransformEvent::EventType)
    {
        const auto* request = static_cast<const TransformEvent*>(event);
        m_currentTransform = request->transform;
        // A layer, mask or path only records the transform: its pixels
        // follow at the end of the drag.
        if (m_target == SelectionTarget)
            TransformSelectionMaskTask(m_document, request->selectionTransform, m_workImage).run();
        return;
    }
    // From here on only layer and mask targets render; for a path or a selection the request does
    // nothing.
    if (event->type() != TransformLevelEvent::EventType)
        return;
    const QTransform& transform = static_cast<const TransformLevelEvent*>(event)->transform;
    // The tasks take whole pixels, and toPoint rounds to the nearest: 10.6 becomes 11.
    const QPoint sourcePosition = m_sourcePosition.toPoint();
    const QPoint selectionPosition = m_selectionPosition.toPoint();
    if (m_target == LayerTarget)
    {
        // Pixels cut out under a selection need the saved selection and both positions; otherwise
        // the whole layer is transformed, and the last argument of TransformTask tells layer
        // (false) from mask (true).
        if (m_underSelection)
            TransformSelectionTask(m_document, transform, m_workImage, m_savedSelection, layer, sourcePosition,
                                   selectionPosition)
                .run();
        else
            TransformTask(m_document, transform, m_workImage, layer, false).run();
    }
    else if (m_target == MaskTarget)
    {
        if (m_underSelection)
            TransformMaskSelectionTask(m_document, transform, m_workImage, m_savedSelection, layer, sourcePosition,
                                       selectionPosition)
                .run();
        else
            TransformTask(m_document, transform, m_workImage, layer, true).run();
    }
}
