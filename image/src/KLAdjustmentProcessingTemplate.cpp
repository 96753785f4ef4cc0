#include "KLAdjustmentProcessingTemplate.h"

#include "KLBlender.h"

#include <QtCore/QRunnable>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>

namespace
{
// The pixels of a tile are shared out in blocks of this many: large enough
// that a block costs far more than handing it out, small enough to keep
// several threads busy on one tile.
constexpr int AdjustmentTileBlock = 1024;

constexpr int AdjustmentTileBlocks = KLAdjustmentTileProcessing::TilePixels / AdjustmentTileBlock;

// One share of the work that a pool thread takes on beside the running thread.
class AdjustmentTileHelper : public QRunnable
{
public:
    AdjustmentTileHelper(const std::function<void()>& work, QSemaphore& finished)
        : m_work(work)
        , m_finished(finished)
    {
        setAutoDelete(false);
    }

    void run() override
    {
        m_work();
        m_finished.release();
    }

private:
    std::function<void()> m_work;
    QSemaphore& m_finished;
};

// Calls block(b) once for every b in 0 .. blocks - 1, spread over the
// calling thread and whatever pool threads are free. The calling thread
// always takes part and helpers are only started on free threads, so a run
// that itself occupies the last thread of the pool still finishes.
void AdjustmentParallelBlocks(int blocks, const std::function<void(int)>& block)
{
    std::atomic<int> next(0);
    const std::function<void()> work = [&next, &block, blocks] {
        for (int b = next.fetch_add(1); b < blocks; b = next.fetch_add(1))
            block(b);
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    const int wanted = std::min(blocks - 1, pool->maxThreadCount() - 1);
    QSemaphore finished;
    std::deque<AdjustmentTileHelper> helpers;
    for (int i = 0; i < wanted; ++i)
    {
        helpers.emplace_back(work, finished);
        if (!pool->tryStart(&helpers.back()))
        {
            helpers.pop_back();
            break;
        }
    }
    work();
    finished.acquire(int(helpers.size()));
}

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
    AdjustmentParallelBlocks(AdjustmentTileBlocks, [this](int b) {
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
    SetRange(0, count);
    for (int n = 0; n < count && !IsCancelled(); ++n)
    {
        TransformTile(image, quint32(n) % across, quint32(n) / across);
        SetProgressValue(n + 1);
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
    // Row by row, each row's pixels shared out as a tile's are: a blocking
    // map on the pool would wait for threads that this run may hold itself.
    KLBlend::KLSelectionBlender<KLRGBA32i, KLBlend::KLSourceBySelection, KLRGBA32i> blender;
    const int width = int(lines.Destination().size());
    const int blocks = (width + AdjustmentTileBlock - 1) / AdjustmentTileBlock;
    for (int j = 0; j < rows && !IsCancelled(); ++j)
    {
        lines.Read();
        blender.Bind(lines);
        AdjustmentParallelBlocks(blocks, [&blender, width](int b) {
            for (int x = b * AdjustmentTileBlock, end = std::min(x + AdjustmentTileBlock, width); x < end; ++x)
                blender(x);
        });
        lines.Write();
        SetProgressValue(done + j + 1);
    }
}
