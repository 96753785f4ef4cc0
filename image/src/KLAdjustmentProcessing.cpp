/*
 * Holds a job's progress range and current value behind one read-write lock, so a worker thread
 * can advance them while others read. A setter that changes something then emits a signal carrying
 * the new numbers.
 */
#include "KLAdjustmentProcessing.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

KLAdjustmentProcessing::KLAdjustmentProcessing()
    : QObject(nullptr)
    , m_lock(QReadWriteLock::NonRecursive)
{
}

KLAdjustmentProcessing::~KLAdjustmentProcessing() = default;

int KLAdjustmentProcessing::GetMinimumRange() const
{
    QReadLocker locker(&m_lock);
    return m_minimumRange;
}

int KLAdjustmentProcessing::GetMaximumRange() const
{
    QReadLocker locker(&m_lock);
    return m_maximumRange;
}

int KLAdjustmentProcessing::GetRangeValue() const
{
    QReadLocker locker(&m_lock);
    return m_rangeValue;
}

void KLAdjustmentProcessing::SetRange(int minimum, int maximum)
{
    {
        QWriteLocker locker(&m_lock);
        if (minimum == m_minimumRange && maximum == m_maximumRange)
            return;
        m_minimumRange = minimum;
        m_maximumRange = maximum;
    }
    // Emitted only after the inner block has released the lock: it is non-recursive, so a directly
    // connected slot calling a getter would deadlock.
    emit RangeChanged(minimum, maximum);
}

void KLAdjustmentProcessing::SetProgressValue(int value)
{
    {
        QWriteLocker locker(&m_lock);
        if (value == m_rangeValue)
            return;
        m_rangeValue = value;
    }
    emit ProgressChanged(value);
}
