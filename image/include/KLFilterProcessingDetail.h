#pragma once
// Sharpen and smoothen (three-tap kernels along rows, then columns) and high
// pass (the image minus its gaussian blur around mid grey, composed back onto
// the image with a blend mode).

#include "image_export.h"
#include "KLFilterProcessingBase.h"
#include "KLFilterProcessingInput.h"

#include <QtCore/QDataStream>

class IMAGE_EXPORT KLSharpenProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNSharpen 1.00000", then the radius.
    struct IMAGE_EXPORT Params
    {
        qint32 radius = 10; // the kernel's strength

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct SharpenData : KLFilterInput, Params
    {
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;

    KLImage<KLRGBA32i, 128, 128> run(SharpenData data);
};

class IMAGE_EXPORT KLSmoothenProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNSmoothen 1.00000", then the radius.
    struct IMAGE_EXPORT Params
    {
        qint32 radius = 10; // the kernel's strength

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct SmoothenData : KLFilterInput, Params
    {
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;

    // How far the smoothing of params carries a pixel beyond where it lies:
    // one pixel, none at strength 0.
    static int Spread(const Params& params);

    KLImage<KLRGBA32i, 128, 128> run(SmoothenData data);
};

// The high-pass image is cached by the caller (cache lock, cached radius,
// cached image), keyed by the radius alone: a run whose radius equals the
// cached one only composes. The caller starts the cached radius at -1.
class IMAGE_EXPORT KLHighPassProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNHighPass 1.00000", then radius, mode and opacity.
    struct IMAGE_EXPORT Params
    {
        double radius = 10.0; // standard deviation of the blur in pixels
        qint32 mode = 1;      // 0 normal, 1 overlay, 2 soft light, 3 hard light
        qint32 opacity = 100; // percent

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct HighPassData : Params, KLFilterInput
    {
    };

    KLHighPassProcessing(QReadWriteLock& dataGuard, bool& cancel, QReadWriteLock& cacheLock, double& cachedRadius,
                         KLImage<KLRGBA32i, 128, 128>& cachedImage);

    // How far the high pass of params reaches beyond the pixels it comes
    // from: the reach of its blur, whose alpha the detail image keeps and the
    // blend lays onto the transparent pixels around them.
    static int Spread(const Params& params);

    // The blend mode number (KLBlendModes.h) of a mode index: 1 overlay,
    // 2 soft light, 3 hard light, any other source over.
    static unsigned IndexToMode(int index);

    KLImage<KLRGBA32i, 128, 128> run(HighPassData data);

private:
    QReadWriteLock& m_cacheLock;
    double& m_cachedRadius;
    KLImage<KLRGBA32i, 128, 128>& m_cachedImage;
};

IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLSharpenProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLSharpenProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLSmoothenProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLSmoothenProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLHighPassProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLHighPassProcessing::Params& params);
