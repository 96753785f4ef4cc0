#pragma once
// The box blur job on a tiled image or a 32-bit QImage: every pixel of the
// processing rectangle A (the requested rectangle cut to the image, grown by
// the radius and cut again) becomes the truncated mean of the square of
// 2r + 1 pixels around it, each channel on its own, pixels beyond the image
// repeating its edge. A running sum along the rows of A grown once more by the
// radius, then along the columns of A: the cost per pixel does not depend on
// the radius. The extra rows are scratch for the caller, who keeps A. A null
// requested rectangle stands for the whole image; one that misses the image
// changes nothing.
//
// Progress: the range 0 .. rows + columns, then 1, 2, ... per line. Run is
// false when cancelled, or for a QImage of another format (left untouched).

#include "KLBlurAccumulators.h"
#include "private/KLFilterLineJob.h"

template <class Image>
struct KLBoxBlurJobData
{
    // Changed in place; not owned.
    Image* image = nullptr;
    QRect rect;
    // Half the window's width, 0 .. 999 (the filter bounds what it reads).
    int radius = 0;
};

// The running mean of the line passes: the window of destination pixel i
// holds the source pixels offset + i - r .. offset + i + r, each index clamped
// to the source (whose ends are the image's edges or lie r beyond the run).
class KLBoxBlurLineWorker
{
public:
    explicit KLBoxBlurLineWorker(int radius)
        : m_radius(KLBlurWindow::BoundedRadius(radius))
    {
    }

    void operator()(int, const std::vector<KLRGBA32i>& source, std::vector<KLRGBA32i>& destination, int offset)
    {
        const qint64 last = qint64(source.size()) - 1;
        const auto at = [&source, last](qint64 j) -> const KLRGBA32i& {
            return source[size_t(j < 0 ? 0 : (j > last ? last : j))];
        };
        KLRGBABlurAccumulator sum(m_radius);
        for (qint64 k = -m_radius; k <= m_radius; ++k)
            sum.Add(at(offset + k));
        sum.Finalize(destination[0]);
        for (size_t i = 1; i < destination.size(); ++i)
        {
            const qint64 centre = offset + qint64(i);
            sum.Subtract(at(centre - m_radius - 1));
            sum.Add(at(centre + m_radius));
            sum.Finalize(destination[i]);
        }
    }

private:
    int m_radius;
};

template <class Image>
class KLBoxBlurJob : public KLFilterLineJob<Image, KLBoxBlurJobData<Image>>
{
    using Base = KLFilterLineJob<Image, KLBoxBlurJobData<Image>>;

public:
    using Data = KLBoxBlurJobData<Image>;
    using Base::Base;

    QRect GetProcessingRect()
    {
        if (!this->HasImage())
            return QRect();
        return Grown(this->Clipped());
    }

    bool Run()
    {
        if (!this->HasImage() || !KLFilterJobLines::CanRun(this->Target()))
            return false;
        const QRect columns = GetProcessingRect();
        const QRect rows = Grown(columns);
        this->m_owner->SetRange(0, rows.height() + columns.width());
        int step = 0;
        const KLBoxBlurLineWorker worker(Radius());
        const QRect bounds = this->Bounds();
        if (!rows.isEmpty() &&
            !this->RowPass(this->Target(), rows.top(), rows.height(),
                           Base::Span(rows.left(), rows.right(), Radius() + 1, bounds.width()), worker, step))
            return false;
        if (!columns.isEmpty() &&
            !this->ColumnPass(this->Target(), columns.left(), columns.width(),
                              Base::Span(columns.top(), columns.bottom(), Radius() + 1, bounds.height()), worker,
                              step))
            return false;
        return !this->IsCancelled();
    }

private:
    int Radius() const { return std::max(0, std::min(this->m_data.radius, MaxRadius)); }

    // An empty area stays empty.
    QRect Grown(const QRect& area) const
    {
        if (area.isEmpty())
            return QRect();
        const int r = Radius();
        return area.adjusted(-r, -r, r, r) & this->Bounds();
    }

    static constexpr int MaxRadius = 999;
};
