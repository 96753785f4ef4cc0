#pragma once

#include "stylekit_export.h"

#include <QtCore/QObject>
#include <QtCore/QRect>

// The base of the jobs that adjustments and filters make for styles and batch
// processing. A holder runs Run on a thread of its own, may call Cancel or
// Stop from another thread while it runs, and follows the progress through
// RangeChanged and ProgressChanged, which SetRange and SetProgressValue emit on
// the running thread.
class STYLEKIT_EXPORT VNAdjustmentJob : public QObject
{
    Q_OBJECT

public:
    explicit VNAdjustmentJob(QObject* parent);
    ~VNAdjustmentJob() override;

    void SetRange(int minimum, int maximum);
    void SetProgressValue(int value);

public slots:
    // The area the job reads and changes.
    virtual QRect GetProcessingRect() = 0;
    // Does the whole work on the calling thread; false when cancelled or failed.
    virtual bool Run() = 0;
    virtual bool Stop() = 0;
    // Makes a running job stop early; callable from any thread.
    virtual bool Cancel() = 0;

signals:
    void RangeChanged(int minimum, int maximum);
    void ProgressChanged(int value);
};
