/*
 * Stores the data guard and cancel flag that filter runs use.
 */
#include "KLFilterProcessingBase.h"

KLFilterProcessingBase::KLFilterProcessingBase(QReadWriteLock& dataGuard, bool& cancel)
    : m_dataGuard(dataGuard), m_cancel(cancel)
{
}
