#pragma once
// One direction of the selection mask's box blur: rows or columns of a mask,
// one line per call, read from a copy of the mask taken at the last reset (so
// the lines already written do not feed the ones after them) and written into
// the mask. Pixels outside the mask count as transparent.

#include "KLBlurAccumulators.h"
#include "KLImage"

#include <QtCore/QRect>

#include <vector>

class VNSelectionBlurPass
{
public:
    using Mask = KLImage<KLRGBA32i, 128, 128>;

    // A null or invalid area means the whole mask.
    VNSelectionBlurPass(Mask* target, int radius, bool rows, const QRect& area = QRect());

    // Takes a fresh copy of the mask and starts again at the first line.
    void Reset();
    // Blurs the next line; nothing once the last line is done.
    void BlurNext();

private:
    Mask* m_target;
    Mask m_source;
    int m_radius;
    bool m_rows;
    KLAlphaBlurAccumulator m_accumulator;
    QRect m_area;
    int m_lineLength;
    int m_first;
    int m_last;
    int m_readStart;
    int m_readEnd;
    std::vector<KLRGBA32i> m_input;
    std::vector<KLRGBA32i> m_output;
    int m_cursor;
};
