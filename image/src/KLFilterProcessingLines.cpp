#include "KLFilterProcessingLines.h"

#include "KLImage"

KLLineIndex::KLLineIndex(int count, int chunkPixels)
    : m_count(std::max(0, count)), m_chunkPixels(std::max(1, chunkPixels))
{
    m_chunks.reserve(size_t(m_count / m_chunkPixels + 1));
    for (qint64 first = 0; first < m_count; first += m_chunkPixels)
        m_chunks.push_back(int(first));
}

namespace
{
// The three rectangles of a blend at their common size, cut to the images.
struct BlendLinesGeometry
{
    QPoint corners[3];
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }

    // Cuts rectangle k to bounds; the others move and shrink with it.
    void Cut(int k, const QRect& bounds)
    {
        if (IsEmpty())
            return;
        const QRect placed(corners[k], QSize(width, height));
        const QRect inside = placed & bounds;
        if (inside.isEmpty())
        {
            width = height = 0;
            return;
        }
        const QPoint moved = inside.topLeft() - placed.topLeft();
        for (QPoint& corner : corners)
            corner += moved;
        width = inside.width();
        height = inside.height();
    }
};

BlendLinesGeometry MakeBlendLinesGeometry(const KLBlendLines::Image* source, const KLBlendLines::Image* destination,
                                          const KLBlendLines::Image* mask, const QRect& sourceRect,
                                          const QRect& destinationRect, const QRect& maskRect)
{
    BlendLinesGeometry geometry;
    const KLBlendLines::Image* images[3] = {source, destination, mask};
    const QRect given[3] = {sourceRect, destinationRect, maskRect};
    const int used = mask ? 3 : 2;
    if (!source || !destination)
        return geometry;
    QRect rects[3];
    for (int k = 0; k < used; ++k)
        rects[k] = given[k].isNull() ? images[k]->GetRect() : given[k];
    geometry.width = rects[0].width();
    geometry.height = rects[0].height();
    for (int k = 0; k < used; ++k)
    {
        geometry.corners[k] = rects[k].topLeft();
        geometry.width = std::min(geometry.width, rects[k].width());
        geometry.height = std::min(geometry.height, rects[k].height());
    }
    for (int k = 0; k < used; ++k)
        geometry.Cut(k, images[k]->GetRect());
    return geometry;
}
} // namespace

KLBlendLines::KLBlendLines(const Image* source, Image* destination, const Image* mask, const QRect& sourceRect,
                           const QRect& destinationRect, const QRect& maskRect)
{
    const BlendLinesGeometry geometry =
        MakeBlendLinesGeometry(source, destination, mask, sourceRect, destinationRect, maskRect);
    if (geometry.IsEmpty())
        return;
    m_sourceImage = source;
    m_destinationImage = destination;
    m_maskImage = mask;
    const size_t width = size_t(geometry.width);
    m_source.resize(width);
    m_destination.resize(width);
    if (mask)
        m_mask.resize(width);
    // A blend operator is a few operations a pixel: long chunks.
    m_index = KLLineIndex(geometry.width, 8 * KLLineIndex::ChunkPixels);
    m_rowBytes = unsigned(width * sizeof(KLRGBA32i));
    m_sourceCorner = geometry.corners[0];
    m_destinationCorner = geometry.corners[1];
    m_maskCorner = geometry.corners[2];
    m_rowCount = geometry.height;
}

int KLBlendLines::RowCount(const Image* source, const Image* destination, const Image* mask, const QRect& sourceRect,
                           const QRect& destinationRect, const QRect& maskRect)
{
    const BlendLinesGeometry geometry =
        MakeBlendLinesGeometry(source, destination, mask, sourceRect, destinationRect, maskRect);
    return geometry.IsEmpty() ? 0 : geometry.height;
}

bool KLBlendLines::Read()
{
    if (m_rowsDone >= m_rowCount)
        return false;
    m_sourceImage->GetRow(unsigned(m_sourceCorner.y() + m_rowsDone), unsigned(m_sourceCorner.x()), m_source.data(),
                          m_rowBytes);
    m_destinationImage->GetRow(unsigned(m_destinationCorner.y() + m_rowsDone), unsigned(m_destinationCorner.x()),
                               m_destination.data(), m_rowBytes);
    if (m_maskImage)
        m_maskImage->GetRow(unsigned(m_maskCorner.y() + m_rowsDone), unsigned(m_maskCorner.x()), m_mask.data(),
                            m_rowBytes);
    return true;
}

void KLBlendLines::Write()
{
    m_destinationImage->SetRow(unsigned(m_destinationCorner.y() + m_rowsDone), unsigned(m_destinationCorner.x()),
                               m_destination.data(), m_rowBytes);
    ++m_rowsDone;
}
