/*
 * Runs the given transform in place over the pixels of a rectangle, one 128-pixel tile per Step
 * call. The constructor clips the rectangle to the image and turns it into inclusive column and
 * row ranges, which a cursor then walks row by row. The caller repeats Step until it returns true.
 */
#include "VNTileTransformStepper.h"

#include "KLTileLock.h"

namespace
{
constexpr int StepperTileSize = 128;
} // namespace

VNTileTransformStepper::VNTileTransformStepper(Image* image, const QRect& rect, const VNCMSTransform& transform)
    : m_image(image)
    , m_rect(rect.intersected(QRect(0, 0, image->GetWidth(), image->GetHeight())))
    , m_transform(transform)
{
    if (!m_rect.isEmpty())
    {
        // QRect's right() and bottom() are inclusive, so x from 100 to 300 gives columns 0 to 2.
        m_firstColumn = m_rect.left() / StepperTileSize;
        m_lastColumn = m_rect.right() / StepperTileSize;
        m_firstRow = m_rect.top() / StepperTileSize;
        m_lastRow = m_rect.bottom() / StepperTileSize;
    }
    m_row = m_firstRow;
    m_column = m_firstColumn;
}

int VNTileTransformStepper::GetTileCount() const
{
    return (m_lastColumn - m_firstColumn + 1) * (m_lastRow - m_firstRow + 1);
}

bool VNTileTransformStepper::Step()
{
    // The call that handles the last tile still returns false; the one after it reports the end.
    if (m_row > m_lastRow)
        return true;
    if (m_column <= m_lastColumn)
    {
        Image::Tile* slot = m_image->GetTile(quint32(m_column), quint32(m_row));
        if (slot)
        {
            // data() detaches a tile that another image shares.
            KLTileWriteLock lock(slot->data());
            auto* pixels = reinterpret_cast<KLRGBA32i*>(lock.Data());
            const QRect tile(m_column * StepperTileSize, m_row * StepperTileSize, StepperTileSize, StepperTileSize);
            const QRect part = tile.intersected(m_rect);
            for (int y = part.top(); y <= part.bottom(); ++y)
            {
                // Tile rows lie 128 pixels apart: in column 1, row 0, pixel (130, 5) is at 5 * 128
                // + 2.
                KLRGBA32i* line = pixels + (y - tile.top()) * StepperTileSize;
                for (int x = part.left(); x <= part.right(); ++x)
                    m_transform(line[x - tile.left()]);
            }
        }
        ++m_column;
    }
    if (m_column > m_lastColumn)
    {
        m_column = m_firstColumn;
        ++m_row;
    }
    return false;
}
