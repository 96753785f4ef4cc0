#pragma once
// Counts the channel values of many pixels into four histograms of 256 bins
// (red, green, blue, and all three channels together), and gives the black and
// white points of an automatic levels correction from one histogram. One
// calculator is shared by all threads of a parallel map; every count happens
// under its mutex.

#include "KLPixelTypes.h"
#include "image_export.h"

#include <QtCore/QMutex>

#include <vector>

class IMAGE_EXPORT KLHistogrammCalculator
{
public:
    KLHistogrammCalculator();
    // A copy counts into the same arrays under a mutex of its own; keep to one
    // calculator per set of arrays.
    KLHistogrammCalculator(const KLHistogrammCalculator& other);
    KLHistogrammCalculator& operator=(const KLHistogrammCalculator&) = delete;
    ~KLHistogrammCalculator();

    // Four arrays of 256 ints that the caller owns and clears, and that outlive
    // the counting.
    void SetOutput(int* red, int* green, int* blue, int* combined);

    void operator()(const KLRGBA32i& pixel) const;

    // The low and high limits of the tones (low first): the levels that clip a
    // tenth of a percent of the counts at each end, at least 16 apart.
    static std::vector<int> Threshold(const int* histogram);

private:
    mutable QMutex m_mutex;
    int* m_red = nullptr;
    int* m_green = nullptr;
    int* m_blue = nullptr;
    int* m_combined = nullptr;
};
