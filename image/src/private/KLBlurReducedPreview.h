#pragma once
// A quick stand-in for a wide blur of one area, for a view that cannot wait
// for the exact one: the source over the area grown by the blur's reach is
// reduced to one pixel per block of factor x factor pixels (their mean, each
// channel alone, as the blur treats them), the caller blurs that small image
// in place with its kernel shrunk by the factor, and Spread lays it back over
// the tiles that hold the area, interpolated bilinearly between the blocks'
// centres. Tiles away from the area keep the source's pixels. The blocks of
// a kept reduced source over the same pixels at the same factor are taken as
// they are. For a view that shows the document reduced, only the pixels it
// reads are interpolated, and every other pixel repeats the one standing for
// it (KLSampledLines.h): the view shows the same stand-in for a fraction of
// the work.

#include "KLFilterProcessingBlur.h"
#include "KLImage"
#include "KLSampledLines.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <functional>

class KLBlurReducedPreview
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // Reads the blocks (tiles spread over the pool), or takes them from kept
    // (when not null) and leaves the ones it read there. factor is at least
    // 2; an area outside the source leaves Reduced() empty.
    KLBlurReducedPreview(const Image& source, const QRect& area, int reach, int factor,
                         KLGaussianBlurProcessing::ReducedSource* kept);

    Image& Reduced() { return m_reduced; }

    // The view's sampling for Spread: the document of documentSize shown at
    // scale, the layer's pixel (0, 0) at layerOffset. Nothing changes for a
    // scale of 1 or more, which reads every pixel.
    void SetViewSampling(const QSize& documentSize, const QPoint& layerOffset, double scale);

    // The source with the area's tiles made from the reduced image, tiles
    // spread over the pool; an empty image when stopped (asked between
    // tiles) before it was done.
    Image Spread(const std::function<bool()>& stopped) const;

private:
    // The mean of every block, each source tile taken once.
    void Reduce();
    // Where the bilinear sample of layer line `line` falls among reduced lines
    // 0 .. count - 1, blocks starting at `origin`: the first line and the
    // weight of the next one, in 1/256.
    void Position(int line, int origin, int count, int& first, int& weight) const;

    Image m_source;
    // The tile-aligned rectangle of tiles Spread writes, in source pixels.
    QRect m_tiles;
    // The source pixels the blocks cover; block (0, 0) starts at its corner.
    QRect m_grown;
    int m_factor;
    Image m_reduced;
    // The lines of m_tiles the view reads; empty while it reads every one.
    KLSampledLines m_columns;
    KLSampledLines m_rows;
};
