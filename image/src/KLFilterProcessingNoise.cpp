#include "KLFilterProcessingNoise.h"

KLAddNoiseProcessing::KLAddNoiseProcessing(QReadWriteLock& dataGuard, bool& cancel, QReadWriteLock& noiseLock,
                                           KLImage<KLRGBA32i, 128, 128>& uniformNoise,
                                           KLImage<KLRGBA32i, 128, 128>& gaussianNoise)
    : KLFilterProcessingBase(dataGuard, cancel)
    , m_noiseLock(noiseLock)
    , m_uniformNoise(uniformNoise)
    , m_gaussianNoise(gaussianNoise)
{
}
