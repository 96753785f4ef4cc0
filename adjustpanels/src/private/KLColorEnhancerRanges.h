#pragma once
// The ranges of tones of the colour enhancer's preview source: for red, green,
// blue and the three channels together, the levels that clip a tenth of a
// percent of the counts at either end (KLHistogrammCalculator::Threshold).
// They are counted over the whole source once and kept for the previews that
// follow. Each source is numbered when a preview first starts on it; the kept
// ranges carry the number of the source they were counted from, and a preview
// uses and keeps only ranges of its own source, so a count that was still
// running when the source changed cannot pass its ranges to the next
// source's preview.
//
// A source is known again by its tiles: the image numbered last is kept (its
// tiles shared), and an image whose every tile is the same tile is the same
// picture, tiles being copied before they are written.
//
// Forget and NumberOf run on the GUI thread, RangesOf on the preview's pool
// thread; the kept ranges and the numbers are guarded by one mutex, never
// held while counting.

#include "adjustpanels_export.h"
#include "KLImage"

#include <QtCore/QMutex>

#include <vector>

class ADJUSTPANELS_EXPORT KLColorEnhancerRanges
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // (low, high) of red, green, blue and of the three together.
    struct Ranges
    {
        std::vector<int> red;
        std::vector<int> green;
        std::vector<int> blue;
        std::vector<int> common;
    };

    // Four histograms of 256 bins.
    struct Histograms
    {
        std::vector<int> red = std::vector<int>(256, 0);
        std::vector<int> green = std::vector<int>(256, 0);
        std::vector<int> blue = std::vector<int>(256, 0);
        std::vector<int> common = std::vector<int>(256, 0);
    };

    // The source changed: the kept ranges go.
    void Forget();
    // The number of a preview's source: the last one given when source is the
    // image numbered last, else the next one (an empty image lets the last
    // one go).
    quint64 NumberOf(const Image& source);
    // The ranges of the source with that number: the kept ones when they are
    // its own, else counted over image (kept when no other source has been
    // numbered since).
    Ranges RangesOf(quint64 sourceNumber, const Image& image);

    // Every pixel of the image, counted tile by tile on the global pool into
    // arrays of each tile's own, then added up: red, green and blue count
    // their channel, the common histogram all three.
    static Histograms Count(const Image& image);
    static Ranges RangesOf(const Histograms& histograms);

    // A test's seam: called on the counting thread after a count and before
    // its ranges are kept; null (the default) for none.
    static void SetCountedHook(void (*hook)());

private:
    static bool SameTiles(const Image& a, const Image& b);

    mutable QMutex m_mutex;
    Image m_numbered;
    quint64 m_source = 0;
    quint64 m_keptSource = 0;
    Ranges m_kept;
};
