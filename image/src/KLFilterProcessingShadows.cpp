#include "KLFilterProcessingShadows.h"

#include "KLBlendModes.h"
#include "KLColorize.h"
#include "KLCompositing.h"
#include "KLFilterProcessingPasses.h"
#include "KLInvertColorAlpha.h"
#include "private/KLFilterGeometry.h"
#include "private/KLFilterStepLoop.h"

namespace
{
using ShadowImage = KLFilterInput::Image;
using ShadowColorizePass = KLInPlaceTilePass<KLColorize<KLRGBA32i>>;
using ShadowInvertPass = KLInPlaceTilePass<KLInvertColorAlpha<KLRGBA32i>>;

// The layer's pixels as its mask lets them show. A mask of type false that
// is empty hides everything (an empty shape); type true with no mask shows
// the layer as it is.
ShadowImage ShadowShape(const KLFilterInput& input)
{
    const ShadowImage& source = input.source;
    if (input.maskType && input.mask.IsEmpty())
        return source;
    ShadowImage shape(unsigned(source.GetWidth()), unsigned(source.GetHeight()));
    const QPoint maskOffset(KLFilterGeometry::Coordinate(input.maskOffset.x()),
                            KLFilterGeometry::Coordinate(input.maskOffset.y()));
    BlendMaskOn(source, source.GetRect(), KLBlendMode::Source, shape, shape.GetRect(), 1.0, input.mask,
                source.GetRect().translated(-maskOffset), input.maskType, false);
    return shape;
}

int ShadowFloorTile(int v) { return v >= 0 ? v / 128 : -((-v + 127) / 128); }

// shape on a transparent image grown by whole tiles so that size pixels fit
// on every side; its tiles are shared, not copied. offset receives where the
// grown image's origin lies on the shape.
ShadowImage ShadowGrown(const ShadowImage& shape, int size, QPoint& offset)
{
    const int firstColumn = ShadowFloorTile(-size);
    const int firstRow = ShadowFloorTile(-size);
    const int lastColumn = ShadowFloorTile(shape.GetWidth() - 1 + size);
    const int lastRow = ShadowFloorTile(shape.GetHeight() - 1 + size);
    ShadowImage grown(unsigned(lastColumn - firstColumn + 1) * 128u, unsigned(lastRow - firstRow + 1) * 128u);
    grown.SetTiles(shape, QRect(0, 0, int(shape.GetTilesAcross()), int(shape.GetTilesDown())),
                   QPoint(-firstColumn, -firstRow));
    offset = QPoint(firstColumn * 128, firstRow * 128);
    return grown;
}

// The alpha of image blurred by a box of size along its rows (colour
// cleared), then along its columns with the column accumulator.
template <class ColumnAccumulator>
void ShadowBlur(KLFilterStepLoop& loop, ShadowImage& image, int size, const ColumnAccumulator& columnAccumulator,
                int rows, int columns)
{
    {
        KLBlurRowPass<KLAlphaBlurAccumulator> pass(size, KLAlphaBlurAccumulator(size), &image, QRect());
        loop.Run(pass, rows);
    }
    KLBlurColumnPass<ColumnAccumulator> pass(size, columnAccumulator, &image, QRect());
    loop.Run(pass, columns);
}

template <class ColumnAccumulator>
void ShadowRowsAndColumns(const ShadowImage& image, int& rows, int& columns)
{
    rows = KLBlurRowPass<KLAlphaBlurAccumulator>::StepCount(&image, QRect());
    columns = KLBlurColumnPass<ColumnAccumulator>::StepCount(&image, QRect());
}

KLRGBA32i ShadowColor(const QColor& color) { return KLRGBA32i(color.rgba()); }
} // namespace

KLDropShadowProcessing::DropShadowResult KLDropShadowProcessing::run(DropShadowData data)
{
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    const int size = KLFilterGeometry::Extent(data.size);
    const KLRGBA32i color = ShadowColor(data.color);
    DropShadowResult result;
    ShadowImage shape = ShadowShape(data);
    if (size == 0)
    {
        const int tiles = ShadowColorizePass::StepCount(&shape, shape.GetRect());
        loop.SetRange(tiles);
        ShadowColorizePass pass(&shape, shape.GetRect(), KLColorize<KLRGBA32i>(color));
        loop.Run(pass, tiles);
        result.image = shape;
        return result;
    }
    ShadowImage grown = ShadowGrown(shape, size, result.offset);
    shape = ShadowImage(); // the grown image alone holds the tiles it is about to write
    int rows = 0;
    int columns = 0;
    ShadowRowsAndColumns<KLAlphaBlurAccumulatorWithRGBColorize>(grown, rows, columns);
    loop.SetRange(rows + columns);
    ShadowBlur(loop, grown, size, KLAlphaBlurAccumulatorWithRGBColorize(size, color), rows, columns);
    result.image = grown;
    return result;
}

KLInnerShadowProcessing::InnerShadowResult KLInnerShadowProcessing::run(InnerShadowData data)
{
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    const int size = KLFilterGeometry::Extent(data.size);
    InnerShadowResult result;
    ShadowImage shape = ShadowShape(data);
    ShadowImage shadow = shape;
    const int colorTiles = ShadowColorizePass::StepCount(&shadow, shadow.GetRect());
    if (size == 0)
    {
        const int tiles = ShadowInvertPass::StepCount(&shape, shape.GetRect());
        loop.SetRange(tiles + colorTiles);
        ShadowInvertPass pass(&shape, shape.GetRect(), KLInvertColorAlpha<KLRGBA32i>());
        loop.Run(pass, tiles);
    }
    else
    {
        shape = ShadowGrown(shape, size, result.offset);
        int rows = 0;
        int columns = 0;
        ShadowRowsAndColumns<KLAlphaBlurAccumulatorWithInvert>(shape, rows, columns);
        loop.SetRange(rows + columns + colorTiles);
        ShadowBlur(loop, shape, size, KLAlphaBlurAccumulatorWithInvert(size), rows, columns);
    }
    ShadowColorizePass pass(&shadow, shadow.GetRect(), KLColorize<KLRGBA32i>(ShadowColor(data.color)));
    loop.Run(pass, colorTiles);
    result.image = shadow;
    result.innerMask = shape;
    return result;
}
