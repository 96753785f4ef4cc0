#include "KLAdjustmentProcessingTemplate.h"

#include "KLBlender.h"
#include "KLParallelFor.h"

#include <algorithm>

namespace
{
// The pixels of a tile are shared out in blocks of this many: large enough
// that a block costs far more than handing it out, small enough to keep
// several threads busy on one tile.
constexpr int AdjustmentTileBlock = 1024;

constexpr int AdjustmentTileBlocks = KLAdjustmentTileProcessing::TilePixels / AdjustmentTileBlock;

int AdjustmentFloorDivide(int v, int d)
{
    return v / d - (v % d < 0 ? 1 : 0);
}
} // namespace

KLAdjustmentTileProcessing::KLAdjustmentTileProcessing(QReadWriteLock& guard, bool& cancel)
    : m_guard(guard)
    , m_cancel(cancel)
{
}

KLAdjustmentTileProcessing::~KLAdjustmentTileProcessing() = default;

void KLAdjustmentTileProcessing::SetFirstArea(const QRect& area, std::function<void(const Image&)> areaDone)
{
    m_firstArea = area;
    m_areaDone = std::move(areaDone);
}

bool KLAdjustmentTileProcessing::IsCancelled() const
{
    QReadLocker locker(&m_guard);
    return m_cancel;
}

void KLAdjustmentTileProcessing::TransformTile(Image& image, quint32 column, quint32 row)
{
    Image::Tile* slot = image.GetTile(column, row);
    if (slot == nullptr)
        return;
    // data() detaches a tile that another image still shares.
    KLTileWriteLock lock(slot->data());
    KLRGBA32i* pixels = reinterpret_cast<KLRGBA32i*>(lock.Data());
    if (pixels == nullptr)
        return;
    BindTile(pixels);
    // The job itself runs on a pool thread: its helpers must not wait for one.
    KLParallelFor(AdjustmentTileBlocks, [this](int b) {
        TransformPixels(b * AdjustmentTileBlock, (b + 1) * AdjustmentTileBlock);
    });
}

KLAdjustmentTileProcessing::Image KLAdjustmentTileProcessing::Run(JobData data)
{
    if (data.selectionRect.isValid())
        RunSelection(data);
    else
        RunWhole(data.source);
    return data.source;
}

void KLAdjustmentTileProcessing::RunWhole(Image& image)
{
    const quint32 across = image.GetTilesAcross();
    const int count = int(across * image.GetTilesDown());
    // The tiles of the first area, then the others, each row by row.
    const QRect first = m_firstArea & image.GetRect();
    std::vector<int> order;
    std::vector<int> rest;
    order.reserve(size_t(count));
    for (int n = 0; n < count; ++n)
    {
        const QRect tile(int(quint32(n) % across) * 128, int(quint32(n) / across) * 128, 128, 128);
        (tile.intersects(first) ? order : rest).push_back(n);
    }
    const int firstCount = int(order.size());
    order.insert(order.end(), rest.begin(), rest.end());
    SetRange(0, count);
    for (int i = 0; i < count && !IsCancelled(); ++i)
    {
        if (i == firstCount && i > 0 && m_areaDone)
            m_areaDone(image);
        const quint32 n = quint32(order[size_t(i)]);
        TransformTile(image, n % across, n / across);
        SetProgressValue(i + 1);
    }
}

void KLAdjustmentTileProcessing::RunSelection(JobData& data)
{
    // The transformed pixels are made in a copy and then laid onto the
    // source through the selection, so that pixels outside the selection's
    // area keep their values even where their tile was transformed.
    Image working = data.source;
    const QRect area = data.selectionRect.translated(data.selectionOffset);
    KLBlendLines lines(&working, &data.source, &data.selection, area, area, data.selectionRect);
    const int rows = lines.GetRowCount();

    const QRect clipped = area & working.GetRect();
    QRect tiles;
    if (!clipped.isEmpty())
        tiles = QRect(QPoint(AdjustmentFloorDivide(clipped.left(), 128), AdjustmentFloorDivide(clipped.top(), 128)),
                      QPoint(AdjustmentFloorDivide(clipped.right(), 128), AdjustmentFloorDivide(clipped.bottom(), 128)));
    const int tileCount = tiles.isValid() ? tiles.width() * tiles.height() : 0;

    SetRange(0, rows + tileCount);
    int done = 0;
    for (int ty = tiles.top(); tileCount != 0 && ty <= tiles.bottom(); ++ty)
    {
        for (int tx = tiles.left(); tx <= tiles.right(); ++tx)
        {
            if (IsCancelled())
                return;
            TransformTile(working, quint32(tx), quint32(ty));
            SetProgressValue(++done);
        }
    }
    // Row by row, each row's pixels shared out as a tile's are.
    KLBlend::KLSelectionBlender<KLRGBA32i, KLBlend::KLSourceBySelection, KLRGBA32i> blender;
    const int width = int(lines.Destination().size());
    const int blocks = (width + AdjustmentTileBlock - 1) / AdjustmentTileBlock;
    for (int j = 0; j < rows && !IsCancelled(); ++j)
    {
        lines.Read();
        blender.Bind(lines);
        KLParallelFor(blocks, [&blender, width](int b) {
            for (int x = b * AdjustmentTileBlock, end = std::min(x + AdjustmentTileBlock, width); x < end; ++x)
                blender(x);
        });
        lines.Write();
        SetProgressValue(done + j + 1);
    }
}
