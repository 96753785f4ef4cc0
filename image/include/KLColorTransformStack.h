#pragma once
// A chain of colour transformations applied as one: every form runs the
// transformations from the bottom of the stack to the top, every inverse from
// the top to the bottom; null entries are skipped.
//
// The views render in background tasks, so each public operation holds the
// stack's mutex for its whole run: a Push or Pop from another thread waits
// until an application in progress has finished. The mutex is not recursive; a
// transformation must not call back into the stack that is applying it.
//
// Ownership: a pushed transformation belongs to the stack until it is taken off
// again, and the destructor deletes those still on it. Pop hands the top one
// back to the caller; PopAll drops all without deleting any, which is what a
// holder calls before destruction when it pushed members of its own object.

#include "KLColorTransformBase.h"

#include <QtCore/QMutex>

#include <vector>

class IMAGE_EXPORT KLColorTransformStack : public KLColorTransformBase
{
public:
    KLColorTransformStack() = default;
    // Takes no lock: nobody may use the stack while it is destroyed.
    ~KLColorTransformStack() override;
    KLColorTransformStack(const KLColorTransformStack&) = delete;
    KLColorTransformStack& operator=(const KLColorTransformStack&) = delete;

    void Push(KLColorTransformBase* transform);
    // The top transformation, now the caller's; null on an empty stack.
    KLColorTransformBase* Pop();
    void PopAll();
    // The top transformation, left on the stack; null on an empty stack.
    KLColorTransformBase* Top() const;
    bool isEmpty() const;

    void operator()(void* pixels, unsigned length) const override;
    // Tile by tile: each tile is detached, taken for writing once and run
    // through every transformation as a whole (pixels beyond the image's edges
    // included) before the next.
    void operator()(KLImage<KLRGBA32i, 128, 128>& image) const override;
    void operator()(QImage& image) const override;
    void operator()(KLHSLA& pixel) const override;
    void operator()(KLRGBA128f& pixel) const override;
    void operator()(KLRGBA128i& pixel) const override;
    void operator()(KLRGBA64f& pixel) const override;
    void operator()(KLRGBA64i& pixel) const override;
    void operator()(KLRGBA32i& pixel) const override;

    void Invert(void* pixels, unsigned length) const override;
    void Invert(KLImage<KLRGBA32i, 128, 128>& image) const override;
    void Invert(QImage& image) const override;
    void Invert(KLRGBA128f& pixel) const override;
    void Invert(KLRGBA128i& pixel) const override;
    void Invert(KLRGBA64f& pixel) const override;
    void Invert(KLRGBA64i& pixel) const override;
    void Invert(KLRGBA32i& pixel) const override;

private:
    // Hands the arguments to every non-null entry: the same operator() from the
    // bottom to the top, or the same Invert from the top to the bottom. The
    // Apply forms take the mutex, the Run forms expect the caller to hold it.
    template <class... Args>
    void ApplyForward(Args&&... args) const;
    template <class... Args>
    void ApplyBackward(Args&&... args) const;
    template <class... Args>
    void RunForward(Args&&... args) const;
    template <class... Args>
    void RunBackward(Args&&... args) const;

    mutable QMutex m_mutex;
    std::vector<KLColorTransformBase*> m_transforms;
};
