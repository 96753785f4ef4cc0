#pragma once
// Nearest-neighbour sampling of a picture for the viewport's screens, by the
// mapping of KLScreenMapping.h.

#include "KLImage"
#include "KLPixelTypes.h"
#include "KLScreenMapping.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <exception>
#include <memory>
#include <vector>

class KLTileReadLock;

// Where the sampler reads a picture's rows.
class KLScaledSource
{
public:
    virtual ~KLScaledSource();
    // Reads count pixels of source row `row` from column `first` into buffer;
    // false leaves the whole scaled row in the outside value.
    virtual bool ReadRow(int row, int first, int count, quint32* buffer) = 0;
    // Reads the pixels of source row `row` at columns first + offsets[i]
    // (ascending, inside the count columns from first) into pixels[i]; false
    // as ReadRow. This reads the whole run into scratch and picks from it;
    // sources that can reach single pixels cheaply read only those.
    virtual bool ReadColumns(int row, int first, int count, const std::vector<int>& offsets,
                             std::vector<quint32>& scratch, quint32* pixels);
    // Turns a run of the distinct source pixels of one row into what is shown,
    // in place; called once per distinct source row.
    virtual void Convert(quint32* pixels, int count);
};

// The target rectangle (scaled coordinates) of the picture of sourceSize shown
// at scaledSize, in QImage::Format_ARGB32. Pixels off the scaled picture take
// outside; an empty range of source rows or columns gives an image of zeros.
// Repeated source rows are copied, repeated source columns repeat the pixel.
QImage KLSampleScaled(const QRect& target, const QSize& scaledSize, const QSize& sourceSize, KLScaledSource& source,
                      quint32 outside);

// The source pixels a target rectangle of the scaled picture reads: the
// rectangle spanning them (empty when none), and the deepest halving level up
// to maxLevel whose grid holds every one of them (each read row and column a
// multiple of 2^level), 0 when there is none.
struct KLSampledSpan
{
    QRect source;
    int level = 0;
};
KLSampledSpan KLSampledSource(const QRect& target, const QSize& scaledSize, const QSize& sourceSize, int maxLevel);

// An image placed at a position in source coordinates; columns of a read that
// it does not cover take fill, rows it does not cover are not read (false).
// The tiles of the last tile row read stay locked until a read reaches
// another tile row, so that the sampled rows of one tile row lock each tile
// once: one source serves one thread.
class KLPlacedImageSource : public KLScaledSource
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    KLPlacedImageSource(const Image& image, const QPoint& origin, quint32 fill);
    ~KLPlacedImageSource() override;
    bool ReadRow(int row, int first, int count, quint32* buffer) override;
    bool ReadColumns(int row, int first, int count, const std::vector<int>& offsets, std::vector<quint32>& scratch,
                     quint32* pixels) override;

private:
    // The pixels of a tile of the held tile row, locked on first use; null
    // for a tile without pixels.
    const quint32* TilePixels(quint32 tileColumn);
    // Holds the tile row of an image row from now on.
    void HoldTileRow(quint32 tileRow);
    // Logs a failed read and lets go of the held tiles; false.
    bool Failed(const std::exception& e);

    const Image& m_image;
    QPoint m_origin;
    quint32 m_fill;
    qint64 m_heldRow = -1;
    std::vector<std::unique_ptr<KLTileReadLock>> m_locks;
    std::vector<const quint32*> m_pixels;
};
