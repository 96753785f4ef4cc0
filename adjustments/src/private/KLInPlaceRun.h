#pragma once
// The pool run of an in-place adjustment (KLInPlaceAdjustment.h) for one
// pixel transformation: RunInPlace<Op> is a KLInPlaceAdjustment::Run.

#include "KLAdjustmentProcessingTemplate.h"
#include "KLIterativeAdjustmentTransformation.h"

namespace KLInPlaceRun
{
using Image = KLAdjustmentTileProcessing::Image;

// The processing object of a run, seen apart from its transformation.
class Work
{
public:
    virtual ~Work() = default;
    virtual KLAdjustmentProcessing& Processing() = 0;
    // On the pool thread.
    virtual Image Process(KLAdjustmentProcessing::JobData data) = 0;
};

template <class Op>
class WorkOf : public Work
{
public:
    using Iterative = KLIterativeAdjustmentTransformation<Op>;

    WorkOf(QReadWriteLock& guard, bool& cancel)
        : m_processing(guard, cancel, Iterative())
    {
    }

    KLAdjustmentProcessing& Processing() override { return m_processing; }
    Image Process(KLAdjustmentProcessing::JobData data) override { return m_processing.Process(std::move(data)); }

private:
    KLAdjustmentProcessingTemplate<Iterative> m_processing;
};

// Runs work over data behind the dialog; sets cancel under guard when the
// user cancels. False when cancelled or when the work threw (logged).
bool RunWork(const QString& label, Work& work, QReadWriteLock& guard, bool& cancel,
             KLAdjustmentProcessing::JobData data, Image& result);

template <class Op>
bool RunInPlace(const QString& label, KLAdjustmentProcessing::JobData data, Image& result)
{
    QReadWriteLock guard;
    bool cancel = false;
    WorkOf<Op> work(guard, cancel);
    return RunWork(label, work, guard, cancel, std::move(data), result);
}
} // namespace KLInPlaceRun
