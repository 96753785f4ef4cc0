/*
 * Turns a job's progress calls into Qt signals at once, storing nothing and passing repeated
 * values on.
 */
#include "VNAdjustmentJob.h"

VNAdjustmentJob::VNAdjustmentJob(QObject* parent)
    : QObject(parent)
{
}

VNAdjustmentJob::~VNAdjustmentJob() = default;

void VNAdjustmentJob::SetRange(int minimum, int maximum)
{
    emit RangeChanged(minimum, maximum);
}

void VNAdjustmentJob::SetProgressValue(int value)
{
    emit ProgressChanged(value);
}
