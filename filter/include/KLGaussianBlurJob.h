#pragma once
// The gaussian blur as a job on a tiled image or a 32-bit QImage: a row pass
// over the processing rectangle (the requested rectangle widened by the
// kernel's reach, cut to the image), then a column pass over the requested
// rectangle cut to the image, each line computed on the global pool. After a
// full run the requested rectangle holds the blurred pixels; the margin rows
// of the processing rectangle hold the row pass only. A null or invalid
// requested rectangle stands for the whole image.
//
// Progress: the range 0 .. rows + columns, then 1, 2, ... per line. Run is
// false when cancelled, or for a QImage of another format (left untouched).

#include "KLFilterJobLines.h"
#include "KLImageFilterJob.h"
#include "KLKernels1D.h"
#include "KLFilterProcessingLines.h"

#include <QtCore/QRect>

#include <algorithm>
#include <vector>

template <class Image>
struct KLGaussianBlurJobData
{
    // Changed in place; not owned.
    Image* image = nullptr;
    QRect rect;
    // The standard deviation in pixels, within 0 .. 10000 (the filter bounds
    // what it reads from the session).
    double radius = 0.0;
};

template <class Image>
class KLGaussianBlurJob : public KLFilterJobBase<KLGaussianBlurJobData<Image>>
{
    using Base = KLFilterJobBase<KLGaussianBlurJobData<Image>>;

public:
    using Data = KLGaussianBlurJobData<Image>;

    KLGaussianBlurJob(VNAdjustmentJob* owner, const Data& data)
        : Base(owner, data)
    {
    }

    QRect GetProcessingRect()
    {
        if (!this->m_data.image)
            return QRect();
        const KLGaussian1D kernel(this->m_data.radius);
        return ProcessingRect(kernel);
    }

    bool Run()
    {
        Image* image = this->m_data.image;
        if (!image || !KLFilterJobLines::CanRun(*image))
            return false;
        KLGaussian1D kernel(this->m_data.radius);
        const QRect processing = ProcessingRect(kernel);
        const QRect requested = Requested() & Bounds();
        const int rows = processing.isEmpty() ? 0 : processing.height();
        const int columns = requested.isEmpty() ? 0 : requested.width();
        this->m_owner->SetRange(0, rows + columns);
        int step = 0;
        for (int y = processing.top(); y < processing.top() + rows; ++y)
        {
            if (this->IsCancelled())
                return false;
            RowPass(*image, kernel, y, processing);
            this->m_owner->SetProgressValue(++step);
        }
        for (int x = requested.left(); x < requested.left() + columns; ++x)
        {
            if (this->IsCancelled())
                return false;
            ColumnPass(*image, kernel, x, requested);
            this->m_owner->SetProgressValue(++step);
        }
        return !this->IsCancelled();
    }

private:
    QRect Bounds() const
    {
        return QRect(0, 0, KLFilterJobLines::Width(*this->m_data.image), KLFilterJobLines::Height(*this->m_data.image));
    }

    QRect Requested() const
    {
        const QRect& rect = this->m_data.rect;
        return rect.isValid() ? rect : Bounds();
    }

    QRect ProcessingRect(const KLGaussian1D& kernel) const
    {
        return Requested().adjusted(-kernel.Left(), -kernel.Left(), kernel.Right(), kernel.Right()) & Bounds();
    }

    // The kernel over the destination first .. last of a line whose pixels
    // from sourceFirst on are in source.
    static void MapLine(KLGaussian1D& kernel, const std::vector<KLRGBA32i>& source, int sourceFirst,
                        std::vector<KLRGBA32i>& destination, int first)
    {
        kernel.SetSource(&source);
        kernel.SetDestination(&destination);
        kernel.SetSourceOffset(first - sourceFirst);
        const KLGaussian1D& bound = kernel;
        KLLineIndex(int(destination.size())).Map([&bound](int i) { bound(i); });
    }

    static void RowPass(Image& image, KLGaussian1D& kernel, int y, const QRect& processing)
    {
        const int from = std::max(0, processing.left() - kernel.Left());
        const int to = std::min(KLFilterJobLines::Width(image) - 1, processing.right() + kernel.Right());
        std::vector<KLRGBA32i> source(size_t(to - from + 1));
        std::vector<KLRGBA32i> destination(size_t(processing.width()));
        KLFilterJobLines::ReadRow(image, y, from, source);
        MapLine(kernel, source, from, destination, processing.left());
        KLFilterJobLines::WriteRow(image, y, processing.left(), destination);
    }

    static void ColumnPass(Image& image, KLGaussian1D& kernel, int x, const QRect& requested)
    {
        const int from = std::max(0, requested.top() - kernel.Left());
        const int to = std::min(KLFilterJobLines::Height(image) - 1, requested.bottom() + kernel.Right());
        std::vector<KLRGBA32i> source(size_t(to - from + 1));
        std::vector<KLRGBA32i> destination(size_t(requested.height()));
        KLFilterJobLines::ReadColumn(image, x, from, source);
        MapLine(kernel, source, from, destination, requested.top());
        KLFilterJobLines::WriteColumn(image, x, requested.top(), destination);
    }
};
