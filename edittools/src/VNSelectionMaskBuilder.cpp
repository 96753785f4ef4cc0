/*
 * Paints a path into a tiled mask and then blurs it in three cycles, in small steps so that the
 * caller can report progress between them. Step picks the work from the phase: 0 fills one tile
 * per call, 1 to 3 blur one row or column per call, and anything later does nothing. Within a
 * cycle, the rows all come before the columns.
 */
#include "VNSelectionMaskBuilder.h"

#include "private/VNSelectionBlurPass.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace
{
constexpr unsigned MaskTileSide = 128;

unsigned MaskTilesAlong(int pixels)
{
    return (unsigned(std::max(pixels, 0)) + MaskTileSide - 1) / MaskTileSide;
}
} // namespace

// The mask's size is read once here and its pixels are written by later steps, so it must stay
// alive and keep its size until the last one.
VNSelectionMaskBuilder::VNSelectionMaskBuilder(Mask* mask, const QPainterPath& path, int radius)
    : m_mask(mask)
    , m_path(path)
    , m_radius(radius)
    , m_rows(mask->GetHeight())
    , m_columns(mask->GetWidth())
    , m_horizontal(new VNSelectionBlurPass(mask, radius, true))
    , m_vertical(new VNSelectionBlurPass(mask, radius, false))
{
}

VNSelectionMaskBuilder::~VNSelectionMaskBuilder() = default;

int VNSelectionMaskBuilder::GetStepCount() const
{
    // A 300 x 200 mask has 3 x 2 = 6 tiles; with a blur, 3 x 500 lines bring the count to 1506.
    int count = int(MaskTilesAlong(m_columns) * MaskTilesAlong(m_rows));
    if (m_radius != 0)
        count += 3 * (m_rows + m_columns);
    return count;
}

void VNSelectionMaskBuilder::Step()
{
    if (m_phase == 0)
        FillTile();
    else if (m_phase <= 3 && m_radius != 0)
        BlurLine();
}

void VNSelectionMaskBuilder::FillTile()
{
    if (m_columns <= 0 || m_rows <= 0)
        return;
    const int tileWidth = int(std::min(MaskTileSide, unsigned(m_columns) - m_fillX));
    const int tileHeight = int(std::min(MaskTileSide, unsigned(m_rows) - m_fillY));
    // The first tile of a row paints the strip that its other tiles copy from, so tiles must be
    // filled left to right.
    if (m_fillX == 0)
    {
        // Without antialiasing a pixel is filled when its centre is inside
        // the path, so the row filled at once gives the pixels that the
        // tiles filled one by one would.
        m_strip = QImage(m_columns, tileHeight, QImage::Format_ARGB32);
        m_strip.fill(0);
        QPainter painter(&m_strip);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(0.0, -double(m_fillY));
        painter.fillPath(m_path, QBrush(QColor(0, 0, 0, 255), Qt::SolidPattern));
    }
    {
        Mask::Tile* slot = m_mask->GetTile(m_fillX / MaskTileSide, m_fillY / MaskTileSide);
        // The slot's non-const access detaches a shared tile before writing.
        KLTileWriteLock lock(slot->data());
        auto* tile = reinterpret_cast<quint32*>(lock.Data());
        for (int row = 0; row < tileHeight; ++row)
        {
            const auto* filled = reinterpret_cast<const quint32*>(m_strip.constScanLine(row)) + m_fillX;
            quint32* target = tile + size_t(row) * MaskTileSide;
            // The fill paints opaque black over what the tile holds.
            for (int x = 0; x < tileWidth; ++x)
            {
                if (filled[x] != 0)
                    target[x] = filled[x];
            }
        }
    }

    m_fillX += std::min(MaskTileSide, unsigned(m_columns) - m_fillX);
    if (m_fillX >= unsigned(m_columns))
    {
        m_fillX = 0;
        m_fillY += std::min(MaskTileSide, unsigned(m_rows) - m_fillY);
    }
    if (m_fillY >= unsigned(m_rows))
    {
        // The blur passes start over only now, once the whole path is in the mask.
        m_strip = QImage();
        m_phase = 1;
        m_horizontal->Reset();
        m_vertical->Reset();
    }
}

void VNSelectionMaskBuilder::BlurLine()
{
    // The cycle turns over at the start of the next call, which also blurs that cycle's first row,
    // so no step is spent on the change. After the third cycle the phase becomes 4 and further
    // calls have no effect.
    if (m_stepInCycle == m_rows + m_columns)
    {
        m_stepInCycle = 0;
        ++m_phase;
        m_horizontal->Reset();
    }
    if (m_phase > 3)
        return;
    const int n = m_stepInCycle++;
    if (n < m_rows)
    {
        m_horizontal->BlurNext();
        // The columns of this cycle read the mask after its rows.
        if (m_stepInCycle == m_rows)
            m_vertical->Reset();
    }
    else
    {
        m_vertical->BlurNext();
    }
}
