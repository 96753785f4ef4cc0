#pragma once
// Pixel operators that correct a copy of the source pixel first (a tone table
// such as the dodge and burn curves) and then lay it onto the destination with
// a blend operator, without or with a mask pixel. The blenders point them at
// their row buffers and call them once a pixel index.

#include "KLPixelTypes.h"

namespace KLBlend
{

// p = source; correction(p); operation(p, destination).
template <class Correction, class Operation>
class SourceCorrection
{
public:
    explicit SourceCorrection(const Correction& correction = Correction(), const Operation& operation = Operation())
        : m_correction(correction)
        , m_operation(operation)
    {
    }

    void operator()(const KLRGBA32i& source, KLRGBA32i& destination) const
    {
        KLRGBA32i p = source;
        m_correction(p);
        m_operation(p, destination);
    }

private:
    Correction m_correction;
    Operation m_operation;
};

// p = source; correction(p); operation(p, destination, mask).
template <class Correction, class Operation>
class SourceCorrectionByMask
{
public:
    explicit SourceCorrectionByMask(const Correction& correction = Correction(),
                                    const Operation& operation = Operation())
        : m_correction(correction)
        , m_operation(operation)
    {
    }

    void operator()(const KLRGBA32i& source, KLRGBA32i& destination, const KLRGBA32i& mask) const
    {
        KLRGBA32i p = source;
        m_correction(p);
        m_operation(p, destination, mask);
    }

private:
    Correction m_correction;
    Operation m_operation;
};

} // namespace KLBlend
