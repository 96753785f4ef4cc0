#pragma once
// The progress of one running job: the job reports its stage, range and
// position here and only real changes go on as signals; the proxy also
// answers whether the job has been cancelled. It lives as long as one job
// function runs.

#include <QtCore/QObject>
#include <QtCore/QString>

class QReadWriteLock;

class VNProgressProxy : public QObject
{
    Q_OBJECT
public:
    // The job's lock and cancel flag stay the job's.
    VNProgressProxy(QReadWriteLock* jobLock, bool* cancelFlag, QObject* parent = nullptr);

    void SetRange(int min, int max);
    // A stage id of -1 lets every call through.
    void SetStage(const QString& stageName, int stageId);
    void SetValue(int value);
    bool IsCancelled() const;

    int GetMinimum() const { return m_min; }
    int GetMaximum() const { return m_max; }
    int GetValue() const { return m_value; }

    // Forwards the signals, queued, to a reader's (or writer's) own signals.
    void ConnectToReader(QObject* reader);

signals:
    void RangeChanged(int min, int max);
    void ValueChanged(int value);
    void Finished();
    void StageChanged(QString stageName);

private:
    int m_min = -1;
    int m_max = -1;
    int m_value = -1;
    int m_stageId = -1;
    QReadWriteLock* m_jobLock;
    bool* m_cancelFlag;
};
