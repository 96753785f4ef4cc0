#pragma once
// The job of a filter for styles and batch processing: a VNAdjustmentJob that
// owns one job object of the filter (Job, built from its Data) and hands it
// the calls. The job object does the pixel work in place on the caller's
// image, on the thread that calls Run, and reports its progress through this
// job; Cancel and Stop may come from any thread.

#include "VNAdjustmentJob.h"

#include <QtCore/QReadWriteLock>

// What every job object of the family holds first: the lock of the cancel
// flag, the flag, the job that reports its progress, and its data.
template <class Data>
class KLFilterJobBase
{
public:
    KLFilterJobBase(VNAdjustmentJob* owner, const Data& data)
        : m_owner(owner)
        , m_data(data)
    {
    }
    KLFilterJobBase(const KLFilterJobBase&) = delete;
    KLFilterJobBase& operator=(const KLFilterJobBase&) = delete;

    // Seen at the next line; the partly processed image stays so.
    void Cancel()
    {
        QWriteLocker locker(&m_lock);
        m_cancel = true;
    }

protected:
    bool IsCancelled()
    {
        QReadLocker locker(&m_lock);
        return m_cancel;
    }

    QReadWriteLock m_lock;
    bool m_cancel = false;
    VNAdjustmentJob* m_owner;
    Data m_data;
};

template <class Job, class Data>
class KLImageFilterJob : public VNAdjustmentJob
{
public:
    explicit KLImageFilterJob(const Data& data, QObject* parent = nullptr)
        : VNAdjustmentJob(parent)
        , m_job(this, data)
    {
    }

    QRect GetProcessingRect() override { return m_job.GetProcessingRect(); }
    bool Run() override { return m_job.Run(); }
    bool Stop() override { return Cancel(); }
    bool Cancel() override
    {
        m_job.Cancel();
        return true;
    }

private:
    Job m_job;
};
