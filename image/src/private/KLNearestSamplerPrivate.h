#pragma once
// The nearest sampler: destination pixel (x, y) takes the source pixel under
// its centre (x + 0.5, y + 0.5) mapped through the inverse transform, when
// that pixel lies inside the source area. The read lock on the source tile
// last used is kept while consecutive samples stay in it.

#include "KLConversionRules.h"
#include "KLImage"

#include <QtGui/QTransform>

template <class P, int TW, int TH>
class KLNearestSamplerPrivate
{
public:
    // area: inside the source.
    KLNearestSamplerPrivate(const KLImage<P, TW, TH>& source, const QTransform& inverse, const QRect& area)
        : m_source(source)
        , m_inverse(inverse)
        , m_area(area)
    {
    }

    template <class Pixel>
    bool Sample(int x, int y, Pixel& value)
    {
        const P* pixel = SourcePixel(x, y);
        if (!pixel)
            return false;
        Store(*pixel, value);
        return true;
    }

    // The source column or row of a mapped position, when it lies in first..last.
    // A position left of -1e-10 reads as -1, so that one between -1e-10 and 0
    // still truncates to 0. The range is checked in floating point before the
    // truncation: a far-away or near-singular transform maps to positions
    // beyond any int, and a NaN position fails every comparison.
    static bool SourceIndex(double position, int first, int last, int& index)
    {
        if (position < -1e-10)
            position = -1.0;
        if (!(position > -1.0 && position < double(last) + 1.0))
            return false;
        index = int(position);
        return index >= first;
    }

private:
    static void Store(const P& pixel, P& value) { value = pixel; }
    static void Store(const KLCMYKA& pixel, KLRGBA32i& value) { value = KLConversionRules::RGBFromCMYK(pixel); }

    const P* SourcePixel(int x, int y)
    {
        qreal sx = 0.0;
        qreal sy = 0.0;
        m_inverse.map(x + 0.5, y + 0.5, &sx, &sy);
        int ix = 0;
        int iy = 0;
        if (!SourceIndex(sx, m_area.left(), m_area.right(), ix) || !SourceIndex(sy, m_area.top(), m_area.bottom(), iy))
            return nullptr;
        const quint32 tx = quint32(ix / TW);
        const quint32 ty = quint32(iy / TH);
        if (!m_pixels || tx != m_tx || ty != m_ty)
        {
            m_lock.Attach(m_source.GetTile(tx, ty)->constData());
            m_pixels = reinterpret_cast<const P*>(m_lock.Data());
            m_tx = tx;
            m_ty = ty;
            if (!m_pixels)
                return nullptr;
        }
        return m_pixels + (iy % TH) * TW + ix % TW;
    }

    const KLImage<P, TW, TH>& m_source;
    const QTransform m_inverse;
    const QRect m_area;
    KLTileReadLock m_lock;
    const P* m_pixels = nullptr;
    quint32 m_tx = 0;
    quint32 m_ty = 0;
};
