#pragma once
// The sharpen and smoothen jobs on a tiled image or a 32-bit QImage: a
// three-tap kernel along the rows of the processing rectangle (the requested
// rectangle grown by one pixel, cut to the image), then along the columns of
// the requested rectangle cut to the image. A null requested rectangle stands
// for the whole image; one that misses the image changes nothing.
//
// Progress: the range 0 .. rows + columns, then 1, 2, ... per line. Run is
// false when cancelled (the lines written stay), or for a QImage of another
// format (left untouched).

#include "KLKernels1D.h"
#include "private/KLFilterLineJob.h"

template <class Image>
struct KLThreeTapJobData
{
    // Changed in place; not owned.
    Image* image = nullptr;
    QRect rect;
    // The kernel's strength, as stored (the kernel bounds it).
    int amount = 0;
};

template <class Image, class Kernel>
class KLThreeTapJob : public KLFilterLineJob<Image, KLThreeTapJobData<Image>>
{
    using Base = KLFilterLineJob<Image, KLThreeTapJobData<Image>>;

public:
    using Data = KLThreeTapJobData<Image>;
    using Base::Base;

    QRect GetProcessingRect()
    {
        if (!this->HasImage() || this->Clipped().isEmpty())
            return QRect();
        return this->Requested().adjusted(-1, -1, 1, 1) & this->Bounds();
    }

    bool Run()
    {
        if (!this->HasImage() || !KLFilterJobLines::CanRun(this->Target()))
            return false;
        const QRect columns = this->Clipped();
        const QRect rows = GetProcessingRect();
        this->m_owner->SetRange(0, rows.height() + columns.width());
        int step = 0;
        const Kernel kernel(this->m_data.amount);
        return this->SeparablePasses(this->Target(), kernel, rows, columns, step) && !this->IsCancelled();
    }
};

template <class Image>
class KLSharpenJob : public KLThreeTapJob<Image, KLSimpleSharpenKernel1D>
{
public:
    using KLThreeTapJob<Image, KLSimpleSharpenKernel1D>::KLThreeTapJob;
};

template <class Image>
class KLSmoothenJob : public KLThreeTapJob<Image, KLSimpleBoxKernel1D>
{
public:
    using KLThreeTapJob<Image, KLSimpleBoxKernel1D>::KLThreeTapJob;
};
