#pragma once
// The work behind the fill commands. Each operation holds tile-sharing copies
// made on the GUI thread and is processed on a pool thread behind the
// undefined progress dialog; a throw inside sets failed and nothing else.

#include "KLFillTool.h"

#include "KLImage"
#include "KLLog.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QBrush>
#include <QtGui/QGuiApplication>

#include <vector>

using KLFillImage = KLImage<KLRGBA32i, 128, 128>;

// The fields a layer fill and a mask fill share. flag is the layer's
// transparency lock for a layer and the mask type for a mask. image holds the
// target's pixels before, and its old pixels of A after processing; selection
// holds the selection mask before, and the new pixels of T after.
struct KLFillToolFillData
{
    QBrush brush;
    unsigned mode = 0;
    double opacity = 1.0;
    bool flag = false;
    KLFillImage image;
    KLFillImage selection;
    QRect A;
    QRect T;
    QRect S;
    QRect D;
    bool failed = false;
};

struct KLFillTool::LayerFillCustomOperation : KLFillToolFillData
{
    void Process();
};

struct KLFillTool::MaskFillCustomOperation : KLFillToolFillData
{
    void Process();
};

struct KLFillTool::CleanupAlphaOperation
{
    KLFillImage layerImage;
    KLFillImage selection;
    // The selected area in the selection mask's coordinates; empty without a
    // selection.
    QRect boundingRect;
    // Selection mask position minus layer position.
    QPoint offset;
    KLFillImage result;
    bool failed = false;

    void Process();
    static KLFillImage CleanupImage(const QVector<int>& indexes, CleanupAlphaOperation data);
};

// One call makes a block of pixels of a tile opaque, given the block's first
// pixel index.
class KLFillTool::CleanupAlpha
{
public:
    static constexpr int BlockPixels = 2048;

    explicit CleanupAlpha(char* tileMemory)
        : m_memory(tileMemory)
    {
    }
    void operator()(int first) const;

private:
    char* m_memory;
};

// Tile-level work on the copies. A result tile is computed in a buffer from
// the tile it replaces and stored only where it differs: tiles the work
// leaves as they were stay shared with the document, and tiles no document
// holds are never written.
namespace KLFillToolTiles
{
constexpr int Side = 128;
constexpr int Pixels = Side * Side;
using Buffer = std::vector<quint32>;

// The pixel rectangle of tile (column, row).
inline QRect TileRect(int column, int row)
{
    return QRect(column * Side, row * Side, Side, Side);
}

// Copies the mask values of the pixels of tileRect (image coordinates; mask
// pixel = pixel + toMask) that have one into block, at their place inside the
// tile. Returns those pixels' rectangle (empty when none has a value).
QRect GatherMask(const KLFillImage& mask, const QRect& tileRect, const QPoint& toMask, Buffer& block);

// A new tile holding computed when it differs from original (the pixels of
// the tile it replaces), else a null handle. The caller lets go of its lock on
// the old tile before it stores the new one: the old one may go with it.
KLFillImage::Tile ChangedTile(const quint32* original, const Buffer& computed);
} // namespace KLFillToolTiles

namespace KLFillToolHooks
{
// The source path of the fill commands' log lines.
constexpr const char* LogPath = "src/fillmenu/KLFillTool";

// Runs the process hook when a test set one.
void BeforeProcess();
// Runs the record hook when a test set one.
void BeforeRecord(const QString& text);
} // namespace KLFillToolHooks

// Runs work: a std::exception is logged and ends it; anything else is logged
// and thrown on, the override cursor taken back first.
template <class Work>
void KLFillToolGuarded(Work work)
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(KLFillToolHooks::LogPath, e);
    }
    catch (...)
    {
        QGuiApplication::restoreOverrideCursor();
        KL_LOG_UNKNOWN_EXCEPTION(KLFillToolHooks::LogPath);
        throw;
    }
}

template <class Work>
void KLFillTool::RunOnce(Work work)
{
    if (m_running)
        return;
    m_running = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_running};
    KLFillToolGuarded(work);
}
