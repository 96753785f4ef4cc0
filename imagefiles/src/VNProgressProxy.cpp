/*
 * Passes a job's progress on as Qt signals, dropping a range or value equal to the last one, and
 * reads the job's cancel flag under the job's lock. The lock and flag are borrowed, so they must
 * outlive the proxy.
 */
#include "VNProgressProxy.h"

#include "VNProgressProxyHook.h"

#include <QtCore/QReadWriteLock>

VNProgressProxy::VNProgressProxy(QReadWriteLock* jobLock, bool* cancelFlag, QObject* parent)
    : QObject(parent)
    , m_jobLock(jobLock)
    , m_cancelFlag(cancelFlag)
{
    VNProgressProxyHook::Made(this);
}

void VNProgressProxy::SetRange(int min, int max)
{
    if (min == m_min && max == m_max)
        return;
    m_min = min;
    m_max = max;
    emit RangeChanged(min, max);
}

void VNProgressProxy::SetStage(const QString& stageName, int stageId)
{
    // An id of -1 does not count as a repeat, so stages that pass it are announced every time.
    if (stageId == m_stageId && stageId != -1)
        return;
    m_stageId = stageId;
    emit StageChanged(stageName);
}

void VNProgressProxy::SetValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit ValueChanged(value);
}

bool VNProgressProxy::IsCancelled() const
{
    QReadLocker locker(m_jobLock);
    return *m_cancelFlag;
}

void VNProgressProxy::ConnectToReader(QObject* reader)
{
    // Queued, so the reader's signals are emitted in the reader's own thread.
    connect(this, SIGNAL(RangeChanged(int, int)), reader, SIGNAL(ReadProgressRangeChanged(int, int)),
            Qt::QueuedConnection);
    connect(this, SIGNAL(ValueChanged(int)), reader, SIGNAL(ReadProgressChanged(int)), Qt::QueuedConnection);
    connect(this, SIGNAL(StageChanged(QString)), reader, SIGNAL(ProgressStageChanged(QString)), Qt::QueuedConnection);
}
