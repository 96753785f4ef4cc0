#pragma once
// The gaussian blur as a job on a tiled image or a 32-bit QImage: a row pass
// over the processing rectangle (the requested rectangle widened by the
// kernel's reach, cut to the image), then a column pass over the requested
// rectangle cut to the image. Bands of lines are computed on the global pool
// and written back in order on the calling thread. After a
// full run the requested rectangle holds the blurred pixels; the margin rows
// of the processing rectangle hold the row pass only. A null or invalid
// requested rectangle stands for the whole image.
//
// Progress: the range 0 .. rows + columns, then 1, 2, ... per line. Run is
// false when cancelled, or for a QImage of another format (left untouched).

#include "KLFilterJobLines.h"
#include "KLImageFilterJob.h"
#include "KLKernels1D.h"
#include "KLParallelFor.h"

#include <QtCore/QRect>
#include <QtCore/QThreadPool>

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
        const KLGaussian1D kernel(this->m_data.radius);
        const QRect processing = ProcessingRect(kernel);
        const QRect requested = Requested() & Bounds();
        const int rows = processing.isEmpty() ? 0 : processing.height();
        const int columns = requested.isEmpty() ? 0 : requested.width();
        this->m_owner->SetRange(0, rows + columns);
        int step = 0;
        const LineSpan rowSpan{processing.left(), processing.right(), std::max(0, processing.left() - kernel.Left()),
                               std::min(Bounds().right(), processing.right() + kernel.Right())};
        const bool rowsDone = RunPass(
            kernel, processing.top(), rows, rowSpan, step,
            [image](int y, int from, std::vector<KLRGBA32i>& line) {
                KLFilterJobLines::ReadRow(static_cast<const Image&>(*image), y, from, line);
            },
            [image](int y, int first, const std::vector<KLRGBA32i>& line) {
                KLFilterJobLines::WriteRow(*image, y, first, line);
            });
        if (!rowsDone)
            return false;
        const LineSpan columnSpan{requested.top(), requested.bottom(), std::max(0, requested.top() - kernel.Left()),
                                  std::min(Bounds().bottom(), requested.bottom() + kernel.Right())};
        const bool columnsDone = RunPass(
            kernel, requested.left(), columns, columnSpan, step,
            [image](int x, int from, std::vector<KLRGBA32i>& line) {
                KLFilterJobLines::ReadColumn(static_cast<const Image&>(*image), x, from, line);
            },
            [image](int x, int first, const std::vector<KLRGBA32i>& line) {
                KLFilterJobLines::WriteColumn(*image, x, first, line);
            });
        return columnsDone && !this->IsCancelled();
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

    // The positions of one pass along its lines: the written first .. last and
    // the read from .. to.
    struct LineSpan
    {
        int first;
        int last;
        int from;
        int to;
    };

    // Lines per band: computed together on the pool before any is written.
    static constexpr int BandLines = 128;

    // The lines firstLine .. firstLine + count - 1 of one pass. A band of
    // lines is read and computed on the pool (each line only reads itself),
    // then written back in order on this thread, each line after a look at
    // the cancel flag and followed by its progress step; a cancelled band
    // writes no further line.
    template <class Read, class Write>
    bool RunPass(const KLGaussian1D& kernel, int firstLine, int count, const LineSpan& span, int& step,
                 const Read& read, const Write& write)
    {
        const size_t length = size_t(span.last - span.first + 1);
        std::vector<std::vector<KLRGBA32i>> results;
        for (int start = 0; start < count; start += BandLines)
        {
            if (this->IsCancelled())
                return false;
            const int lines = std::min(BandLines, count - start);
            results.assign(size_t(lines), std::vector<KLRGBA32i>(length));
            const int groups = std::max(1, std::min(lines, QThreadPool::globalInstance()->maxThreadCount()));
            std::vector<int> tasks(static_cast<size_t>(groups));
            for (int g = 0; g < groups; ++g)
                tasks[size_t(g)] = g;
            KLParallelMap(tasks, [&](int g) {
                KLGaussian1D own = kernel;
                std::vector<KLRGBA32i> source(size_t(span.to - span.from + 1));
                own.SetSource(&source);
                own.SetSourceOffset(span.first - span.from);
                for (int i = g; i < lines; i += groups)
                {
                    read(firstLine + start + i, span.from, source);
                    own.SetDestination(&results[size_t(i)]);
                    own.Run(0, int(length));
                }
            });
            for (int i = 0; i < lines; ++i)
            {
                if (i > 0 && this->IsCancelled())
                    return false;
                write(firstLine + start + i, span.first, results[size_t(i)]);
                this->m_owner->SetProgressValue(++step);
            }
        }
        return true;
    }
};
