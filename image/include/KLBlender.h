#pragma once
// Blenders: a blend operator of KLBlendFunctors.h bound to line buffers, so
// that a parallel map can apply it to one pixel index at a time, and the row
// blending built on it.
//
// Each blender has two faces. Built from an operator alone it is the
// per-index functor that the blend passes (KLFilterProcessingPasses.h) bind
// to their buffers. Built from images and rectangles it blends rows itself:
// GetRowCount() rows, one per Step(), with the clipping and the row routine
// of the blend passes (KLBlendLines).

#include "KLBlendFunctors.h"
#include "KLFilterProcessingLines.h"
#include "KLImage"

#include <vector>

namespace KLBlend
{

// operator(source[i], destination[i]).
template <class Pixel, class Op>
class KLBlender
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit KLBlender(const Op& op = Op()) : m_op(op) {}
    // Row face: the source rectangle's top-left lands on the destination
    // rectangle's; null rectangles mean the whole image.
    KLBlender(const Image* source, Image* destination, const QRect& sourceRect, const QRect& destinationRect,
              const Op& op = Op())
        : m_op(op), m_lines(source, destination, nullptr, sourceRect, destinationRect, QRect())
    {
    }

    void SetSource(const std::vector<Pixel>* source) { m_source = source; }
    void SetDestination(std::vector<Pixel>* destination) { m_destination = destination; }
    void Bind(KLBlendLines& lines)
    {
        SetSource(&lines.Source());
        SetDestination(&lines.Destination());
    }

    void operator()(int i) const { m_op((*m_source)[size_t(i)], (*m_destination)[size_t(i)]); }

    int GetRowCount() const { return m_lines.GetRowCount(); }
    // Blends the next row; nothing once every row is done.
    void Step() { KLBlendLineStep(m_lines, *this); }

private:
    Op m_op;
    const std::vector<Pixel>* m_source = nullptr;
    std::vector<Pixel>* m_destination = nullptr;
    KLBlendLines m_lines;
};

// operator(source[i], destination[i], mask[i]).
template <class Pixel, class Op, class MaskPixel>
class KLSelectionBlender
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit KLSelectionBlender(const Op& op = Op()) : m_op(op) {}
    // Row face: as KLBlender's, the mask rectangle aligned with the other two
    // at its top-left corner.
    KLSelectionBlender(const Image* source, Image* destination, const Image* mask, const QRect& sourceRect,
                       const QRect& destinationRect, const QRect& maskRect, const Op& op = Op())
        : m_op(op), m_lines(source, destination, mask, sourceRect, destinationRect, maskRect)
    {
    }

    void SetSource(const std::vector<Pixel>* source) { m_source = source; }
    void SetDestination(std::vector<Pixel>* destination) { m_destination = destination; }
    void SetMask(const std::vector<MaskPixel>* mask) { m_mask = mask; }
    void Bind(KLBlendLines& lines)
    {
        SetSource(&lines.Source());
        SetDestination(&lines.Destination());
        SetMask(&lines.Mask());
    }

    void operator()(int i) const
    {
        m_op((*m_source)[size_t(i)], (*m_destination)[size_t(i)], (*m_mask)[size_t(i)]);
    }

    int GetRowCount() const { return m_lines.GetRowCount(); }
    void Step() { KLBlendLineStep(m_lines, *this); }

private:
    Op m_op;
    const std::vector<Pixel>* m_source = nullptr;
    std::vector<Pixel>* m_destination = nullptr;
    const std::vector<MaskPixel>* m_mask = nullptr;
    KLBlendLines m_lines;
};

// A plain two-pixel operator applied through a selection: the operator works
// on a copy of the destination pixel, which is then laid onto the
// destination by the selection value (KLSourceBySelection).
template <class Over>
class KLOverBySelection
{
public:
    explicit KLOverBySelection(unsigned opacity = KLBlendOpaque) : m_over(opacity) {}

    void operator()(const KLRGBA32i& s, KLRGBA32i& d, const KLRGBA32i& selection) const
    {
        KLRGBA32i composed = d;
        m_over(s, composed);
        KLSourceBySelection()(composed, d, selection);
    }

private:
    Over m_over;
};

template <int KeepAlpha>
using KLSourceOverBySelection = KLOverBySelection<KLSourceOver<KeepAlpha>>;
template <int KeepAlpha>
using KLDestinationOverBySelection = KLOverBySelection<KLDestinationOver<KeepAlpha>>;

} // namespace KLBlend
