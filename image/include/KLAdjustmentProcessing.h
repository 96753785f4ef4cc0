#pragma once
// Progress of a long pixel operation: a range and a current value that worker
// threads set and the interface watches through two signals. The processing
// classes of the adjustments and filters derive from it.

#include "image_export.h"

#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>

class IMAGE_EXPORT KLAdjustmentProcessing : public QObject
{
    Q_OBJECT
public:
    KLAdjustmentProcessing();
    ~KLAdjustmentProcessing() override;

    int GetMinimumRange() const;
    int GetMaximumRange() const;
    int GetRangeValue() const;

    // The record of one processing run (KLAdjustmentJobData.h).
    struct JobData;

signals:
    void RangeChanged(int minimum, int maximum);
    void ProgressChanged(int value);

public slots:
    // Both setters emit only on a change, and only after the lock is released,
    // so that a directly connected receiver may call the getters.
    void SetRange(int minimum, int maximum);
    void SetProgressValue(int value);

private:
    mutable QReadWriteLock m_lock;
    int m_minimumRange = 0;
    int m_maximumRange = 0;
    int m_rangeValue = 0;
};
