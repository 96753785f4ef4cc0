#pragma once
// The base of the filters' processing objects: the progress of
// KLAdjustmentProcessing and the two references every run works with, the
// caller's data guard and the cancel flag it guards. A processing object
// serves one run and owns nothing else.
//
// A run reads the flag under the guard, taken for reading only around each
// read and never during a step; the caller sets the flag holding the guard
// for writing.

#include "image_export.h"
#include "KLAdjustmentProcessing.h"

class IMAGE_EXPORT KLFilterProcessingBase : public KLAdjustmentProcessing
{
public:
    KLFilterProcessingBase(QReadWriteLock& dataGuard, bool& cancel);
    KLFilterProcessingBase(const KLFilterProcessingBase&) = delete;
    KLFilterProcessingBase& operator=(const KLFilterProcessingBase&) = delete;

protected:
    QReadWriteLock& m_dataGuard;
    bool& m_cancel;
};
