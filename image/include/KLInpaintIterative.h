#pragma once
// Inpainting of a tiled image, one sweep a call, so that the caller can report
// progress between sweeps. The region to fill is given by a separate mask:
// mask pixels of alpha 255 inside the mask rectangle are to be filled; the
// others inside it are known; everything outside it counts as unknown. Mask
// position (x, y) belongs to destination pixel (x, y) moved by the offset of
// the destination rectangle's top-left corner from the mask rectangle's.
// The fill rule and the band bookkeeping are those of KLInpaint, except that
// means are truncated.

#include "image_export.h"

#include "KLImage"

#include <QtCore/QRect>

class IMAGE_EXPORT KLInpaintIterative
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // destination must outlive the object; mask is copied and never changed.
    // The mask rectangle must lie inside the mask, and the destination
    // rectangle's top-left corner must place it inside the destination.
    KLInpaintIterative(Image& destination, const Image& mask, const QRect& r1, const QRect& r2);
    KLInpaintIterative(const KLInpaintIterative& other);
    ~KLInpaintIterative();

    // One sweep; true when it changed something. False at once when the
    // previous sweep changed nothing or the mask rectangle is invalid.
    bool operator()();

private:
    Image Gradient(const Image& mask, const QRect& r) const;

    bool IsKnown(const Image& mask, int x, int y) const;
    // The fill rule for the unknown mask position (x, y) against mask.
    bool Inpaint(const Image& mask, int x, int y, KLRGBA32i& result) const;
    // Handles one band pixel of the sweep; true when it changed something.
    bool Visit(const Image& mask, int x, int y);

    Image* m_destination;
    Image m_mask;
    // Alpha other than 0 marks a pixel to visit.
    Image m_band;
    QRect m_r2;
    // Mask position (x, y) belongs to destination pixel (x + m_dx, y + m_dy).
    int m_dx;
    int m_dy;
    QRect m_current;
    bool m_active;
};
