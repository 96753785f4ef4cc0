#pragma once
// How the dodge and burn tools' snapshot is laid over the layer: every
// snapshot pixel is corrected (lightened or darkened through the tone table
// of its range) and laid atop the layer's pixel, through the stroke's
// coverage when the document passes it as mask. Since the source is the
// snapshot taken at the stroke's start, a pixel never gets more than one full
// correction within a stroke.

#include "KLBlendFunctors.h"
#include "KLBlender.h"
#include "KLGenericRGBABlendFunction.h"
#include "KLImage"
#include "KLMaskBlender.h"
#include "KLSourceCorrection.h"

template <class Correction>
class DodgeBurnBlendFunction : public KLBlend::GenericRGBABlendFunction
{
public:
    using RangeType = typename Correction::RangeType;

    DodgeBurnBlendFunction(double exposure, RangeType range)
        : m_blend(Correction(exposure, range))
        , m_maskBlender(MaskOperation(Correction(exposure, range)))
    {
    }
    DodgeBurnBlendFunction(const DodgeBurnBlendFunction&) = default;
    DodgeBurnBlendFunction& operator=(const DodgeBurnBlendFunction&) = delete;
    ~DodgeBurnBlendFunction() override = default;

    GenericRGBABlendFunction* Clone() const override { return new DodgeBurnBlendFunction(*this); }

    void BlendWithMask(const Image& source, Image& destination, const Image& mask, const KLRGBA32i& outside,
                       const QRect& sourceRect, const QRect& destinationRect, const QRect& maskRect) override
    {
        m_maskBlender(source, destination, mask, outside, sourceRect, destinationRect, maskRect);
    }

    void Blend(const Image& source, Image& destination, const QRect& sourceRect,
               const QRect& destinationRect) override
    {
        KLBlend::KLBlender<KLRGBA32i, Operation> blender(&source, &destination, sourceRect, destinationRect, m_blend);
        for (int row = 0, rows = blender.GetRowCount(); row < rows; ++row)
            blender.Step();
    }

private:
    using Operation = KLBlend::SourceCorrection<Correction, KLBlend::KLSourceAtop<0>>;
    using MaskOperation = KLBlend::SourceCorrectionByMask<Correction, KLBlend::KLSourceAtopByMask>;

    Operation m_blend;
    KLBlend::KLMaskBlender<KLRGBA32i, MaskOperation, KLRGBA32i> m_maskBlender;
};
