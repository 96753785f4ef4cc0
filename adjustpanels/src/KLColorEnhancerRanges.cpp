/*
 * Finds the level ranges of an image for red, green, blue and the three together, and keeps the
 * latest result. NumberOf gives a source a number, and RangesOf returns the kept ranges for that
 * number or counts the tiles in parallel. A mutex guards the number and the kept result, but is
 * not held during the count.
 */
#include "private/KLColorEnhancerRanges.h"

#include "KLHistogrammCalculator.h"
#include "KLParallelFor.h"
#include "KLTileLock.h"

#include <atomic>
#include <numeric>

namespace
{
// Called after a real count, not when the kept result is returned, so it shows whether counting
// was repeated.
std::atomic<void (*)()> EnhancerCountedHook{nullptr};

// One tile's part of the image as (tile column, tile row).
struct EnhancerTile
{
    quint32 column;
    quint32 row;
};
} // namespace

void KLColorEnhancerRanges::Forget()
{
    QMutexLocker locker(&m_mutex);
    m_kept = Ranges();
    // NumberOf hands out numbers from 1, so 0 matches no source. The current number itself stays
    // valid.
    m_keptSource = 0;
}

quint64 KLColorEnhancerRanges::NumberOf(const Image& source)
{
    QMutexLocker locker(&m_mutex);
    // The first source gets 1, the same tiles again give 1, and other tiles give 2.
    if (m_source == 0 || !SameTiles(source, m_numbered))
    {
        m_numbered = source;
        ++m_source;
    }
    return m_source;
}

bool KLColorEnhancerRanges::SameTiles(const Image& a, const Image& b)
{
    // Equal tile grids are checked first, so the loop indices are valid for both images. Tiles are
    // then compared by data address, not by pixel, which is quick but treats an identical copy
    // stored elsewhere as a new source.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
        a.GetTilesAcross() != b.GetTilesAcross() || a.GetTilesDown() != b.GetTilesDown())
        return false;
    for (quint32 row = 0; row < a.GetTilesDown(); ++row)
        for (quint32 column = 0; column < a.GetTilesAcross(); ++column)
            if (a.GetTile(column, row)->constData() != b.GetTile(column, row)->constData())
                return false;
    return true;
}

KLColorEnhancerRanges::Ranges KLColorEnhancerRanges::RangesOf(quint64 sourceNumber, const Image& image)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_keptSource == sourceNumber && !m_kept.red.empty())
            return m_kept;
    }
    const Ranges counted = RangesOf(Count(image));
    if (void (*hook)() = EnhancerCountedHook.load())
        hook();
    QMutexLocker locker(&m_mutex);
    // The source may have changed during the count. A late result for number 4, when 5 is current,
    // goes to its caller but must not replace what is kept.
    if (sourceNumber == m_source)
    {
        m_kept = counted;
        m_keptSource = sourceNumber;
    }
    return counted;
}

KLColorEnhancerRanges::Histograms KLColorEnhancerRanges::Count(const Image& image)
{
    QVector<EnhancerTile> tiles;
    if (!image.IsEmpty())
        for (quint32 row = 0; row < image.GetTilesDown(); ++row)
            for (quint32 column = 0; column < image.GetTilesAcross(); ++column)
                tiles.append(EnhancerTile{column, row});

    auto countTile = [&image](const EnhancerTile& tile) {
        Histograms counts;
        int width = 0;
        int height = 0;
        // Mind the argument order: GetTileSize takes row then column, GetTile column then row.
        if (!image.GetTileSize(tile.row, tile.column, width, height) || width <= 0 || height <= 0)
            return counts;
        KLTileReadLock lock(image.GetTile(tile.column, tile.row)->constData());
        const auto* pixels = reinterpret_cast<const KLRGBA32i*>(lock.Data());
        int* red = counts.red.data();
        int* green = counts.green.data();
        int* blue = counts.blue.data();
        if (!pixels)
        {
            // A tile without storage holds transparent black.
            red[0] += width * height;
            green[0] += width * height;
            blue[0] += width * height;
        }
        else
        {
            for (int y = 0; y < height; ++y)
            {
                // Rows lie 128 pixels apart even in a narrower edge tile: at width 40, row 2
                // starts at pixel 256, not 80.
                const KLRGBA32i* line = pixels + y * 128;
                for (int x = 0; x < width; ++x)
                {
                    ++red[line[x].r];
                    ++green[line[x].g];
                    ++blue[line[x].b];
                }
            }
        }
        for (int level = 0; level < 256; ++level)
            counts.common[size_t(level)] = red[level] + green[level] + blue[level];
        return counts;
    };
    auto add = [](Histograms& total, const Histograms& part) {
        for (size_t level = 0; level < 256; ++level)
        {
            total.red[level] += part.red[level];
            total.green[level] += part.green[level];
            total.blue[level] += part.blue[level];
            total.common[level] += part.common[level];
        }
    };
    // Counted on pool threads that are free, never waiting for one: the
    // count itself may run on a pool thread.
    std::vector<Histograms> parts(size_t(tiles.size()));
    // Each call writes only its own element of parts, so no lock is needed; the sums are made
    // afterwards on the calling thread.
    KLParallelFor(tiles.size(), [&](int i) { parts[size_t(i)] = countTile(tiles[i]); });
    Histograms total;
    for (const Histograms& part : parts)
        add(total, part);
    return total;
}

KLColorEnhancerRanges::Ranges KLColorEnhancerRanges::RangesOf(const Histograms& histograms)
{
    Ranges ranges;
    ranges.red = KLHistogrammCalculator::Threshold(histograms.red.data());
    ranges.green = KLHistogrammCalculator::Threshold(histograms.green.data());
    ranges.blue = KLHistogrammCalculator::Threshold(histograms.blue.data());
    ranges.common = KLHistogrammCalculator::Threshold(histograms.common.data());
    return ranges;
}

void KLColorEnhancerRanges::SetCountedHook(void (*hook)())
{
    EnhancerCountedHook.store(hook);
}
