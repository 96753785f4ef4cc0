/*
 * Keeps a list of transformations and runs them in the order they were pushed, or runs their
 * inverses in the opposite order. m_mutex guards the list, and the Apply methods hold it for the
 * whole run, so a Push or Pop from another thread waits until the pixels are done. RunForward and
 * RunBackward do not lock and expect the caller to hold the mutex.
 */
#include "KLColorTransformStack.h"

#include "KLTileWalk.h"

#include <QtGui/QImage>

// Deletes what is still stored, without locking, so no other thread may be using the stack by now.
KLColorTransformStack::~KLColorTransformStack()
{
    for (KLColorTransformBase* transform : m_transforms)
        delete transform;
}

// The stack deletes the pointer in its destructor unless it is removed first, so it must come from
// new and not be pushed twice. Null is allowed and is skipped when running.
void KLColorTransformStack::Push(KLColorTransformBase* transform)
{
    const QMutexLocker locker(&m_mutex);
    m_transforms.push_back(transform);
}

// The caller takes over the object. A null result means an empty stack or a stored null.
KLColorTransformBase* KLColorTransformStack::Pop()
{
    const QMutexLocker locker(&m_mutex);
    if (m_transforms.empty())
        return nullptr;
    KLColorTransformBase* top = m_transforms.back();
    m_transforms.pop_back();
    return top;
}

void KLColorTransformStack::PopAll()
{
    // One removal per lock, so an application waiting on another thread may
    // run between two removals, as it would between two Pop calls.
    for (;;)
    {
        const QMutexLocker locker(&m_mutex);
        if (m_transforms.empty())
            return;
        m_transforms.pop_back();
    }
}

// The object stays in the stack, so the caller must not delete it.
KLColorTransformBase* KLColorTransformStack::Top() const
{
    const QMutexLocker locker(&m_mutex);
    return m_transforms.empty() ? nullptr : m_transforms.back();
}

bool KLColorTransformStack::isEmpty() const
{
    const QMutexLocker locker(&m_mutex);
    return m_transforms.empty();
}

template <class... Args>
void KLColorTransformStack::RunForward(Args&&... args) const
{
    for (const KLColorTransformBase* transform : m_transforms)
    {
        // The arguments are passed on as lvalues, not forwarded, because the next transformation
        // needs them again.
        if (transform)
            (*transform)(args...);
    }
}

template <class... Args>
void KLColorTransformStack::RunBackward(Args&&... args) const
{
    // After A and then B, the inverse of B has to come first, since B worked on the result of A.
    for (auto it = m_transforms.rbegin(); it != m_transforms.rend(); ++it)
    {
        if (*it)
            (*it)->Invert(args...);
    }
}

template <class... Args>
void KLColorTransformStack::ApplyForward(Args&&... args) const
{
    const QMutexLocker locker(&m_mutex);
    RunForward(args...);
}

template <class... Args>
void KLColorTransformStack::ApplyBackward(Args&&... args) const
{
    const QMutexLocker locker(&m_mutex);
    RunBackward(args...);
}

void KLColorTransformStack::operator()(void* pixels, unsigned length) const
{
    ApplyForward(pixels, length);
}

void KLColorTransformStack::operator()(KLImage<KLRGBA32i, 128, 128>& image) const
{
    // Locked once around the walk; the lambda uses RunForward because ApplyForward would lock
    // again for each tile. A tile passes through the whole list before the next one, and its
    // length is given in bytes.
    const QMutexLocker locker(&m_mutex);
    ForEachTileForWriting(image, [this](KLRGBA32i* tile, int, int) {
        RunForward(static_cast<void*>(tile), unsigned(KLTileData::Bytes));
    });
}

void KLColorTransformStack::operator()(QImage& image) const
{
    ApplyForward(image);
}

void KLColorTransformStack::operator()(KLHSLA& pixel) const
{
    ApplyForward(pixel);
}

void KLColorTransformStack::operator()(KLRGBA128f& pixel) const
{
    ApplyForward(pixel);
}

void KLColorTransformStack::operator()(KLRGBA128i& pixel) const
{
    ApplyForward(pixel);
}

void KLColorTransformStack::operator()(KLRGBA64f& pixel) const
{
    ApplyForward(pixel);
}

void KLColorTransformStack::operator()(KLRGBA64i& pixel) const
{
    ApplyForward(pixel);
}

void KLColorTransformStack::operator()(KLRGBA32i& pixel) const
{
    ApplyForward(pixel);
}

void KLColorTransformStack::Invert(void* pixels, unsigned length) const
{
    ApplyBackward(pixels, length);
}

void KLColorTransformStack::Invert(KLImage<KLRGBA32i, 128, 128>& image) const
{
    const QMutexLocker locker(&m_mutex);
    // As in the forward walk, the mutex is already held here, hence RunBackward.
    ForEachTileForWriting(image, [this](KLRGBA32i* tile, int, int) {
        RunBackward(static_cast<void*>(tile), unsigned(KLTileData::Bytes));
    });
}

void KLColorTransformStack::Invert(QImage& image) const
{
    ApplyBackward(image);
}

void KLColorTransformStack::Invert(KLRGBA128f& pixel) const
{
    ApplyBackward(pixel);
}

void KLColorTransformStack::Invert(KLRGBA128i& pixel) const
{
    ApplyBackward(pixel);
}

void KLColorTransformStack::Invert(KLRGBA64f& pixel) const
{
    ApplyBackward(pixel);
}

void KLColorTransformStack::Invert(KLRGBA64i& pixel) const
{
    ApplyBackward(pixel);
}

void KLColorTransformStack::Invert(KLRGBA32i& pixel) const
{
    ApplyBackward(pixel);
}
