/*
 * Fills the pixels of an image that are not fully opaque with averages of pixels near them. The
 * constructor derives a mask of known and unknown pixels from the alpha, and from the mask a band
 * of pixels to visit. Each sweep fills the band pixels it can, marks them known and puts their
 * unknown neighbours in the band; sweeps repeat until one changes nothing. The image is held by
 * pointer and written in place, so it must outlive the object.
 */
#include "KLInpaint.h"

#include "KLInpaintRule.h"
#include "KLStraightImage.h"

#include <algorithm>
#include <vector>

namespace
{
const QRgb kKnown = 0x00000000;
const QRgb kUnknown = 0xFFFF0000;
const QRgb kBandVisit = 0xFF000000;

// Alphas of mask row y (clamped into the image) with the edge pixels repeated
// once at either end.
void ClampedAlphaRow(const QImage& mask, int y, std::vector<int>& row)
{
    const int width = mask.width();
    const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(qBound(0, y, mask.height() - 1)));
    for (int x = 0; x < width; ++x)
        row[size_t(x) + 1] = qAlpha(line[x]);
    row.front() = row[1];
    row.back() = row[size_t(width)];
}
} // namespace

// m_band is computed from m_mask and m_bandRect from m_band, so the class must declare the three
// in that order.
KLInpaint::KLInpaint(QImage& image)
    : m_image(&image)
    , m_mask(makeMask(image))
    , m_band(gradient(m_mask))
    , m_bandRect(maskRect(m_band, QRect()))
{
}

KLInpaint::KLInpaint(const KLInpaint& other) = default;

KLInpaint::~KLInpaint() = default;

void KLInpaint::operator()(int)
{
    while (Sweep())
    {
    }
}

QImage KLInpaint::makeMask(const QImage& image)
{
    QImage mask = KLStraightImage(image);
    for (int y = 0; y < mask.height(); ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        // Only alpha 255 counts as known: a pixel of alpha 254 is a hole too, and filling it
        // replaces its colour.
        for (int x = 0; x < mask.width(); ++x)
            line[x] = qAlpha(line[x]) == 255 ? kKnown : kUnknown;
    }
    return mask;
}

QImage KLInpaint::gradient(const QImage& mask)
{
    QImage band(mask.size(), QImage::Format_ARGB32);
    const int width = mask.width();
    std::vector<int> above(size_t(width) + 2), row(size_t(width) + 2), below(size_t(width) + 2);
    std::vector<int> bandAlpha(static_cast<size_t>(width));
    for (int y = 0; y < mask.height(); ++y)
    {
        ClampedAlphaRow(mask, y - 1, above);
        ClampedAlphaRow(mask, y, row);
        ClampedAlphaRow(mask, y + 1, below);
        KLInpaintBandRow(above.data(), row.data(), below.data(), width, y > 0, y + 1 < mask.height(),
                         bandAlpha.data());
        QRgb* line = reinterpret_cast<QRgb*>(band.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = QRgb(bandAlpha[size_t(x)]) << 24 | 0x0000FF00;
    }
    return band;
}

QRect KLInpaint::maskRect(const QImage& image, QRect r)
{
    if (!r.isValid())
        r = image.rect();
    // The box starts inside out, so finding no pixel leaves right < left and gives a null
    // rectangle, over which the loops of Sweep run zero times.
    int left = r.right() + 1, right = r.left() - 1, top = r.bottom() + 1, bottom = r.top() - 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
    {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
        {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom)) & r;
}

void KLInpaint::sum(QRgb pixel, int sums[4])
{
    sums[0] += qBlue(pixel);
    sums[1] += qGreen(pixel);
    sums[2] += qRed(pixel);
    sums[3] += qAlpha(pixel);
}

// The mean of eight pixels: a channel sum of 1020 is 127.5 a pixel and gives (1020 + 4) / 8 = 128.
QRgb KLInpaint::color(const int sums[4])
{
    // Nearest value, halves up.
    return qRgba((sums[2] + 4) / 8, (sums[1] + 4) / 8, (sums[0] + 4) / 8, (sums[3] + 4) / 8);
}

bool KLInpaint::IsKnown(int x, int y) const
{
    return m_mask.rect().contains(x, y) && qAlpha(m_mask.pixel(x, y)) != 255;
}

bool KLInpaint::inpaint0(int x, int y, QRgb& result) const
{
    QPoint centre;
    const QPoint p(x, y);
    if (!KLInpaintFindBlock(p, [this](int u, int v) { return IsKnown(u, v); }, centre))
        return false;
    int sums[4] = {0, 0, 0, 0};
    KLInpaintForBlock(centre, p, [&](int u, int v) {
        sum(m_image->pixel(u, v), sums);
        return true;
    });
    result = color(sums);
    return true;
}

bool KLInpaint::Sweep()
{
    // m_band changes during the loop; pixels marked by this sweep wait for the next one.
    const QImage band = m_band;
    m_bandRect = maskRect(band, m_bandRect);
    // The known test reads m_mask as it was when the sweep began; fills are
    // marked in this copy, which becomes the mask afterwards.
    QImage mask = m_mask;
    bool changed = false;
    for (int y = m_bandRect.top(); y <= m_bandRect.bottom(); ++y)
    {
        const QRgb* line = reinterpret_cast<const QRgb*>(band.constScanLine(y));
        for (int x = m_bandRect.left(); x <= m_bandRect.right(); ++x)
        {
            if (qAlpha(line[x]) != 255)
                continue;
            // A pixel filled in a sweep still counts as unknown until that sweep ends, so a
            // neighbour filled after it can mark it again. The next sweep finds it known here and
            // only clears the mark, which keeps it from being filled twice.
            if (IsKnown(x, y))
            {
                m_band.setPixel(x, y, 0);
                changed = true;
                continue;
            }
            QRgb result;
            // With no usable block the pixel stays in the band for another try, but it does not
            // count as a change, so a sweep of such pixels alone ends the loop.
            if (!inpaint0(x, y, result))
                continue;
            m_image->setPixel(x, y, result);
            mask.setPixel(x, y, kKnown);
            m_band.setPixel(x, y, 0);
            changed = true;
            const QPoint p(x, y);
            KLInpaintForBlock(p, p, [&](int u, int v) {
                if (m_mask.rect().contains(u, v) && !IsKnown(u, v))
                    m_band.setPixel(u, v, kBandVisit);
                return true;
            });
        }
    }
    m_mask = mask;
    return changed;
}
