#pragma once
// Index-driven twins of the pixel transformations, for previews: the caller
// fills a vector with the indices 0..n-1 of a buffer of n pixels, hands the
// buffer over with SetProcessingBuffer and maps the twin over the indices with
// QtConcurrent. Calls with different indices may run at the same time; each
// reads only the shared tables and writes only its own pixel. The result on a
// pixel is always exactly that of the plain transformation.

#include "KLColorModelTransformations.h"
#include "KLCurvesTransformation.h"
#include "KLLevelsTransformations.h"
#include "KLToneTransformations.h"

#include <type_traits>

// The plain transformation and the buffer it works on (not owned; null until
// set). Copies share the buffer.
template <class Transformation>
class KLIterativeTransformation
{
public:
    void SetProcessingBuffer(KLRGBA32i* buffer) { m_buffer = buffer; }

    // The buffer must be set and hold index; nothing is validated.
    void operator()(int index) const { m_transformation(m_buffer[index]); }
    // Indices first .. end - 1 at once, through the transformation's row
    // form (count pixels) when it has one.
    void operator()(int first, int end) const
    {
        if constexpr (std::is_invocable_v<const Transformation&, KLRGBA32i*, int>)
            m_transformation(m_buffer + first, end - first);
        else
            for (int i = first; i < end; ++i)
                m_transformation(m_buffer[i]);
    }

protected:
    explicit KLIterativeTransformation(const Transformation& transformation)
        : m_transformation(transformation)
    {
    }

private:
    Transformation m_transformation;
    KLRGBA32i* m_buffer = nullptr;
};

class KLIterativeBlackAndWhiteTransformation : public KLIterativeTransformation<KLBlackAndWhiteTransformation>
{
public:
    KLIterativeBlackAndWhiteTransformation(bool lightness, float red, float green, float blue)
        : KLIterativeTransformation(KLBlackAndWhiteTransformation(lightness, red, green, blue))
    {
    }
};

class KLIterativeBrightnessContrastTransformation
    : public KLIterativeTransformation<KLBrightnessContrastTransformation>
{
public:
    KLIterativeBrightnessContrastTransformation(int brightness, int contrast)
        : KLIterativeTransformation(KLBrightnessContrastTransformation(brightness, contrast))
    {
    }
};

class KLIterativeColorBalanceTransformation : public KLIterativeTransformation<KLColorBalanceTransformation>
{
public:
    KLIterativeColorBalanceTransformation(const int* red, const int* green, const int* blue)
        : KLIterativeTransformation(KLColorBalanceTransformation(red, green, blue))
    {
    }
};

class KLIterativeColorizeTransformation : public KLIterativeTransformation<KLColorizeTransformation>
{
public:
    KLIterativeColorizeTransformation(const KLRGBA32i& colour, int amount)
        : KLIterativeTransformation(KLColorizeTransformation(colour, amount))
    {
    }
};

class KLIterativeCurvesTransformation : public KLIterativeTransformation<KLCurvesTransformation>
{
public:
    explicit KLIterativeCurvesTransformation(const QVector<QPoint> curves[4])
        : KLIterativeTransformation(KLCurvesTransformation(curves))
    {
    }
};

class KLIterativeExposureTransformation : public KLIterativeTransformation<KLExposureTransformation>
{
public:
    KLIterativeExposureTransformation(double exposure, double offset)
        : KLIterativeTransformation(KLExposureTransformation(exposure, offset))
    {
    }
};

class KLIterativeGammaCorrectionTransformation : public KLIterativeTransformation<KLGammaCorrectionTransformation>
{
public:
    explicit KLIterativeGammaCorrectionTransformation(double gamma)
        : KLIterativeTransformation(KLGammaCorrectionTransformation(gamma))
    {
    }
};

class KLIterativeHueSaturationTransformation : public KLIterativeTransformation<KLHueSaturationTransformation>
{
public:
    KLIterativeHueSaturationTransformation(int hue, int saturation, int lightness, bool colorize)
        : KLIterativeTransformation(KLHueSaturationTransformation(hue, saturation, lightness, colorize))
    {
    }
};

class KLIterativeLevelsTransformation : public KLIterativeTransformation<KLLevelsTransformation>
{
public:
    KLIterativeLevelsTransformation(const int input[4][2], const int output[4][2], const double gamma[4])
        : KLIterativeTransformation(KLLevelsTransformation(input, output, gamma))
    {
    }
};

class KLIterativePhotoFilterTransformation : public KLIterativeTransformation<KLPhotoFilterTransformation>
{
public:
    KLIterativePhotoFilterTransformation(const KLRGBA32i& colour, int density)
        : KLIterativeTransformation(KLPhotoFilterTransformation(colour, density))
    {
    }
};

class KLIterativePosterizeTransformation : public KLIterativeTransformation<KLPosterizeTransformation>
{
public:
    explicit KLIterativePosterizeTransformation(int levels)
        : KLIterativeTransformation(KLPosterizeTransformation(levels))
    {
    }
};

class KLIterativeReplaceColorTransformation : public KLIterativeTransformation<KLReplaceColorTransformation>
{
public:
    KLIterativeReplaceColorTransformation(const KLRGBA32i& source, const KLRGBA32i& target, int tolerance)
        : KLIterativeTransformation(KLReplaceColorTransformation(source, target, tolerance))
    {
    }
};
