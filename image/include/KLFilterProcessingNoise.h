#pragma once
// Add noise: a random noise image composed over the source. The two noise
// images (uniform and Gaussian) are cached by the caller under its lock.

#include "image_export.h"
#include "KLFilterProcessingBase.h"
#include "KLFilterProcessingInput.h"

#include <QtCore/QDataStream>

class IMAGE_EXPORT KLAddNoiseProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNAddNoise 1.00000", then amount, distribution and the
    // keep-alpha flag as a 32-bit 1 or 0.
    struct IMAGE_EXPORT Params
    {
        qint32 amount = 50;      // percent
        qint32 distribution = 0; // 0 uniform, any other Gaussian
        bool keepAlpha = true;

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct AddNoiseData : Params, KLFilterInput
    {
    };

    KLAddNoiseProcessing(QReadWriteLock& dataGuard, bool& cancel, QReadWriteLock& noiseLock,
                         KLImage<KLRGBA32i, 128, 128>& uniformNoise, KLImage<KLRGBA32i, 128, 128>& gaussianNoise);

    // The noise image of the work area's size comes from the distribution's
    // cache, or is drawn (and cached unless the run is cancelled); it is
    // composed over the source at amount x 256 / 100, the amount kept within
    // 0 .. 100.
    KLImage<KLRGBA32i, 128, 128> run(AddNoiseData data);

    // For tests only: start >= 0 starts the noise drawings' generator at
    // start instead of the calendar time; a negative start goes back to the time.
    static void SetTestRandomStart(qint64 start);

private:
    QReadWriteLock& m_noiseLock;
    KLImage<KLRGBA32i, 128, 128>& m_uniformNoise;
    KLImage<KLRGBA32i, 128, 128>& m_gaussianNoise;
};

IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLAddNoiseProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLAddNoiseProcessing::Params& params);
