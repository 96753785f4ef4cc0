#pragma once
// What the line-based filter jobs share on top of the job object's fields
// (KLFilterJobBase): the image's bounds, the requested rectangle cut to them,
// and passes along rows or columns whose lines are read out of the image,
// computed on the global pool and written back in order, with a look at the
// cancel flag and one progress step per line. A second kind of pass visits the
// pixels of a rectangle where they lie: tile by tile on a tiled image, row by
// row on a QImage.

#include "KLFilterJobLines.h"
#include "KLImageFilterJob.h"
#include "KLParallelFor.h"

#include <QtCore/QRect>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <numeric>
#include <vector>

// The positions of one pass along its lines: the pixels first .. last are
// written, from .. to are read (both within the image).
struct KLFilterLineSpan
{
    int first;
    int last;
    int from;
    int to;
};

// A worker of the line passes that maps a one-dimensional kernel
// (KLKernels1D.h) over the destination; with KeepColour the destination first
// takes the source's pixels, for kernels that write the alpha alone.
template <class Kernel, bool KeepColour = false>
class KLFilterKernelWorker
{
public:
    explicit KLFilterKernelWorker(const Kernel& kernel)
        : m_kernel(kernel)
    {
    }

    void operator()(int, const std::vector<KLRGBA32i>& source, std::vector<KLRGBA32i>& destination, int offset)
    {
        if (KeepColour)
            std::copy_n(source.begin() + offset, destination.size(), destination.begin());
        m_kernel.SetSource(&source);
        m_kernel.SetDestination(&destination);
        m_kernel.SetSourceOffset(offset);
        for (int i = 0; i < int(destination.size()); ++i)
            m_kernel(i);
    }

private:
    Kernel m_kernel;
};

// A worker of the row passes that composes the same pixels of another image
// of the same size into the line: op(other pixel, line pixel).
template <class Image, class Op>
class KLFilterRowComposeWorker
{
public:
    KLFilterRowComposeWorker(const Image& other, const Op& op)
        : m_other(&other)
        , m_op(op)
    {
    }

    void operator()(int y, const std::vector<KLRGBA32i>& source, std::vector<KLRGBA32i>& destination, int offset)
    {
        std::copy_n(source.begin() + offset, destination.size(), destination.begin());
        m_otherLine.resize(destination.size());
        KLFilterJobLines::ReadRow(*m_other, y, m_first, m_otherLine);
        for (size_t i = 0; i < destination.size(); ++i)
            m_op(m_otherLine[i], destination[i]);
    }

    // The column of the lines' first pixel.
    void SetFirst(int first) { m_first = first; }

private:
    const Image* m_other;
    Op m_op;
    int m_first = 0;
    std::vector<KLRGBA32i> m_otherLine;
};

template <class Image, class Data>
class KLFilterLineJob : public KLFilterJobBase<Data>
{
    using Base = KLFilterJobBase<Data>;

public:
    using Base::Base;

protected:
    using Line = std::vector<KLRGBA32i>;

    Image& Target() { return *this->m_data.image; }
    bool HasImage() const { return this->m_data.image != nullptr; }
    QRect Bounds() const
    {
        return QRect(0, 0, KLFilterJobLines::Width(*this->m_data.image), KLFilterJobLines::Height(*this->m_data.image));
    }
    // The requested rectangle; a null (or otherwise invalid) one stands for
    // the whole image.
    QRect Requested() const { return this->m_data.rect.isValid() ? this->m_data.rect : Bounds(); }
    // The requested pixels that lie in the image; empty when it misses it.
    QRect Clipped() const { return Requested() & Bounds(); }

    // The span of the pixels first .. last of a line widened by reach on
    // each side, cut to a line of length pixels.
    static KLFilterLineSpan Span(int first, int last, int reach, int length)
    {
        return KLFilterLineSpan{first, last, std::max(0, first - reach), std::min(length - 1, last + reach)};
    }

    // The rows (or columns) lines.top() .. lines.bottom() (lines.left() ..
    // lines.right()) of image over span, which holds the columns (rows).
    // worker(line, source, destination, offset) fills destination, whose
    // element 0 is the pixel span.first, from source, whose element offset is
    // that pixel (source element 0 is span.from); each pool
    // thread works with its own copy of worker. Bands of lines are read and
    // computed together (each line reads only itself), then written in order
    // on this thread; a line is written only while the cancel flag is clear,
    // and each written line is one progress step. False when cancelled.
    template <class Worker>
    bool RowPass(Image& image, int firstRow, int count, const KLFilterLineSpan& span, const Worker& worker, int& step)
    {
        return RunPass(
            firstRow, count, span, worker, step,
            [&image](int y, int from, Line& line) { KLFilterJobLines::ReadRow(static_cast<const Image&>(image), y, from, line); },
            [&image](int y, int first, const Line& line) { KLFilterJobLines::WriteRow(image, y, first, line); });
    }

    template <class Worker>
    bool ColumnPass(Image& image, int firstColumn, int count, const KLFilterLineSpan& span, const Worker& worker,
                    int& step)
    {
        return RunPass(
            firstColumn, count, span, worker, step,
            [&image](int x, int from, Line& line) {
                KLFilterJobLines::ReadColumn(static_cast<const Image&>(image), x, from, line);
            },
            [&image](int x, int first, const Line& line) { KLFilterJobLines::WriteColumn(image, x, first, line); });
    }

    // A separable kernel (KLKernels1D.h) in place: along the rows of
    // rowArea over its columns, then along the columns of columnArea over its
    // rows, each line reading the kernel's reach beyond its ends as far as the
    // image goes. Both areas lie in the image; an empty one has no lines.
    // With KeepColour the kernel writes the alpha alone (KLFilterKernelWorker).
    template <class Kernel, bool KeepColour = false>
    bool SeparablePasses(Image& image, const Kernel& kernel, const QRect& rowArea, const QRect& columnArea, int& step)
    {
        const QRect bounds(0, 0, KLFilterJobLines::Width(image), KLFilterJobLines::Height(image));
        const KLFilterKernelWorker<Kernel, KeepColour> worker(kernel);
        if (!rowArea.isEmpty())
        {
            const KLFilterLineSpan span{rowArea.left(), rowArea.right(), std::max(0, rowArea.left() - kernel.Left()),
                                        std::min(bounds.right(), rowArea.right() + kernel.Right())};
            if (!RowPass(image, rowArea.top(), rowArea.height(), span, worker, step))
                return false;
        }
        if (columnArea.isEmpty())
            return true;
        const KLFilterLineSpan span{columnArea.top(), columnArea.bottom(), std::max(0, columnArea.top() - kernel.Left()),
                                    std::min(bounds.bottom(), columnArea.bottom() + kernel.Right())};
        return ColumnPass(image, columnArea.left(), columnArea.width(), span, worker, step);
    }

    // op(other pixel, target pixel) over the rows of area (inside both
    // images, which have one size), one progress step per row.
    template <class Op>
    bool ComposeRows(Image& target, const Image& other, const QRect& area, const Op& op, int& step)
    {
        if (area.isEmpty())
            return true;
        KLFilterRowComposeWorker<Image, Op> worker(other, op);
        worker.SetFirst(area.left());
        return RowPass(target, area.top(), area.height(), KLFilterLineSpan{area.left(), area.right(), area.left(), area.right()},
                       worker, step);
    }

    // The number of steps of VisitPixels over rect: the 128 x 128 tiles it
    // touches on a tiled image, its rows on a QImage.
    static int VisitSteps(const KLImage<KLRGBA32i, 128, 128>&, const QRect& rect)
    {
        if (rect.isEmpty())
            return 0;
        return (rect.bottom() / 128 - rect.top() / 128 + 1) * (rect.right() / 128 - rect.left() / 128 + 1);
    }
    static int VisitSteps(const QImage&, const QRect& rect) { return rect.isEmpty() ? 0 : rect.height(); }

    // op(x, y, pixel) on every pixel of rect (inside the image), with its
    // image coordinates. A tiled image goes tile by tile (tile rows from the
    // top, tiles from the left), each tile detached and written in place, its
    // rows shared out over the pool; a QImage row by row on this thread. One
    // progress step per tile or row, each after a look at the cancel flag.
    // False when cancelled.
    template <class Op>
    bool VisitPixels(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect, const Op& op, int& step)
    {
        if (rect.isEmpty())
            return true;
        for (int ty = rect.top() / 128; ty <= rect.bottom() / 128; ++ty)
        {
            for (int tx = rect.left() / 128; tx <= rect.right() / 128; ++tx)
            {
                if (this->IsCancelled())
                    return false;
                const QRect inTile = rect & QRect(tx * 128, ty * 128, 128, 128);
                auto* slot = image.GetTile(quint32(tx), quint32(ty));
                KLTileWriteLock lock(slot->data());
                auto* pixels = reinterpret_cast<KLRGBA32i*>(lock.Data());
                std::vector<int> rows(static_cast<size_t>(inTile.height()));
                std::iota(rows.begin(), rows.end(), inTile.top());
                KLParallelMap(rows, [&](int y) {
                    KLRGBA32i* row = pixels + (y - ty * 128) * 128;
                    for (int x = inTile.left(); x <= inTile.right(); ++x)
                        op(x, y, row[x - tx * 128]);
                });
                lock.Release();
                this->m_owner->SetProgressValue(++step);
            }
        }
        return true;
    }

    template <class Op>
    bool VisitPixels(QImage& image, const QRect& rect, const Op& op, int& step)
    {
        for (int y = rect.top(); !rect.isEmpty() && y <= rect.bottom(); ++y)
        {
            if (this->IsCancelled())
                return false;
            auto* row = reinterpret_cast<KLRGBA32i*>(image.scanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x)
                op(x, y, row[x]);
            this->m_owner->SetProgressValue(++step);
        }
        return true;
    }

private:
    // Lines per band: computed together on the pool before any is written.
    static constexpr int BandLines = 128;

    template <class Worker, class Read, class Write>
    bool RunPass(int firstLine, int count, const KLFilterLineSpan& span, const Worker& worker, int& step,
                 const Read& read, const Write& write)
    {
        const size_t length = size_t(span.last - span.first + 1);
        std::vector<Line> results;
        for (int start = 0; start < count; start += BandLines)
        {
            if (this->IsCancelled())
                return false;
            const int lines = std::min(BandLines, count - start);
            results.assign(size_t(lines), Line(length));
            const int groups = std::max(1, std::min(lines, QThreadPool::globalInstance()->maxThreadCount()));
            std::vector<int> tasks(static_cast<size_t>(groups));
            std::iota(tasks.begin(), tasks.end(), 0);
            KLParallelMap(tasks, [&](int g) {
                Worker own = worker;
                Line source(size_t(span.to - span.from + 1));
                for (int i = g; i < lines; i += groups)
                {
                    read(firstLine + start + i, span.from, source);
                    own(firstLine + start + i, source, results[size_t(i)], span.first - span.from);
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

