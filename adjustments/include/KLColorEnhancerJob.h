#pragma once
// The colour enhancer's job: an automatic levels correction of an area of a
// tiled image or a 32-bit QImage, in two passes over the area. The first
// counts the red, green and blue values (alpha is ignored) and finds each
// channel's clip levels and those of the three together; the second
// stretches each channel between levels mixed from its own and the common
// ones by affected percent, and mixes the result with the pixel by amount
// percent. So the area is corrected as it is when Run starts. Progress runs
// over both passes (two steps per tile or row); a cancel during the count
// leaves the image unchanged.

#include "KLAdjustmentJob.h"

template <class T>
class KLColorEnhancerJob
{
public:
    struct Data
    {
        // Changed in place; not owned.
        T* image;
        // In the image's pixel coordinates.
        QRect rect;
        // Percent, as stored.
        int amount;
        int affected;
    };

    KLColorEnhancerJob(const Data& data, VNAdjustmentJob* receiver);

    QRect GetRect() const { return m_area.GetRect(); }
    bool Run();
    void Cancel() { m_area.Cancel(); }

private:
    KLAdjustmentJobArea<T> m_area;
    int m_amount;
    int m_affected;
};

extern template class KLColorEnhancerJob<KLImage<KLRGBA32i, 128, 128>>;
extern template class KLColorEnhancerJob<QImage>;

template <class T>
using KLColorEnhancerJobOf = KLImageAdjustmentJob<KLColorEnhancerJob<T>, typename KLColorEnhancerJob<T>::Data>;
