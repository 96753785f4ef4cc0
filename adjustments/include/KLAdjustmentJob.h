#pragma once
// The jobs of the adjustments: one fixed pixel transformation applied in place
// to an area of a tiled image or of a 32-bit QImage, on the thread that runs
// the job, with progress per tile or row and a cancel that another thread may
// ask at any time; it takes effect before the next tile or row.

#include "KLImage"
#include "KLPixelTypes.h"
#include "KLTileLock.h"
#include "VNAdjustmentJob.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QRect>
#include <QtGui/QImage>

#include <type_traits>

namespace KLAdjustmentJobWork
{
// Whether Run can work on the image: 32 bits a pixel in the byte order blue,
// green, red, alpha. The tiled image always can.
bool CanRun(const QImage& image);
inline bool CanRun(const KLImage<KLRGBA32i, 128, 128>&)
{
    return true;
}
} // namespace KLAdjustmentJobWork

// The area of a job and its run: the rect clipped to the image, worked in
// steps of one tile (tiled image) or one row (QImage), with the cancel flag
// checked before each step under the job's lock and the progress reported
// after it. A pass hands every pixel of the clipped rect to a visitor.
template <class T>
class KLAdjustmentJobArea
{
public:
    KLAdjustmentJobArea(T* image, const QRect& rect, VNAdjustmentJob* receiver)
        : m_image(image)
        , m_rect(rect)
        , m_progress(receiver)
    {
    }

    KLAdjustmentJobArea(const KLAdjustmentJobArea&) = delete;
    KLAdjustmentJobArea& operator=(const KLAdjustmentJobArea&) = delete;

    QRect GetRect() const { return m_rect; }

    // Whether the image is there and of a pixel format the work can take.
    bool CanRun() const { return m_image && KLAdjustmentJobWork::CanRun(*m_image); }

    // The tiles or rows that the clipped rect touches.
    int Steps() const
    {
        const QRect clip = Clip();
        if (clip.isEmpty())
            return 0;
        if constexpr (std::is_same<T, QImage>::value)
            return clip.height();
        else
            return (clip.right() / 128 - clip.left() / 128 + 1) * (clip.bottom() / 128 - clip.top() / 128 + 1);
    }

    void SetRange(int maximum) { m_progress->SetRange(0, maximum); }

    // One step per tile or row, reported as offset + its number from 1.
    // Writing, visit(KLRGBA32i&) may change the pixel (a shared tile is copied
    // first); reading, visit(const KLRGBA32i&) only sees it. False when the
    // cancel flag stopped the pass or is set at its end.
    template <bool Write, class Visit>
    bool Pass(int offset, Visit& visit)
    {
        const QRect clip = Clip();
        const int count = Steps();
        for (int i = 0; i < count; ++i)
        {
            if (IsCancelled())
                return false;
            if constexpr (std::is_same<T, QImage>::value)
                VisitRow<Write>(clip, clip.top() + i, visit);
            else
                VisitTile<Write>(clip, i, visit);
            m_progress->SetProgressValue(offset + i + 1);
        }
        return !IsCancelled();
    }

    void Cancel()
    {
        QWriteLocker locker(&m_lock);
        m_cancelled = true;
    }

    bool IsCancelled()
    {
        QReadLocker locker(&m_lock);
        return m_cancelled;
    }

private:
    QRect Clip() const
    {
        if (!m_image)
            return QRect();
        if constexpr (std::is_same<T, QImage>::value)
            return m_rect & m_image->rect();
        else
            return m_rect & QRect(0, 0, int(m_image->GetWidth()), int(m_image->GetHeight()));
    }

    template <bool Write, class Visit>
    void VisitRow(const QRect& clip, int y, Visit& visit)
    {
        using Pixel = std::conditional_t<Write, KLRGBA32i, const KLRGBA32i>;
        Pixel* row = nullptr;
        if constexpr (Write)
            row = reinterpret_cast<KLRGBA32i*>(m_image->scanLine(y));
        else
            row = reinterpret_cast<const KLRGBA32i*>(m_image->constScanLine(y));
        for (int x = clip.left(); x <= clip.right(); ++x)
            visit(row[x]);
    }

    template <bool Write, class Visit>
    void VisitTile(const QRect& clip, int step, Visit& visit)
    {
        const int firstColumn = clip.left() / 128;
        const int columns = clip.right() / 128 - firstColumn + 1;
        const int tx = firstColumn + step % columns;
        const int ty = clip.top() / 128 + step / columns;
        auto* slot = m_image->GetTile(quint32(tx), quint32(ty));
        if (!slot)
            return;
        using Pixel = std::conditional_t<Write, KLRGBA32i, const KLRGBA32i>;
        using Lock = std::conditional_t<Write, KLTileWriteLock, KLTileReadLock>;
        Lock tileLock;
        // data() gives the tile a copy of its own when another image shares it.
        if constexpr (Write)
            tileLock.Attach(slot->data());
        else
            tileLock.Attach(slot->constData());
        auto* pixels = reinterpret_cast<Pixel*>(tileLock.Data());
        if (!pixels)
            return;
        const int top = qMax(clip.top() - 128 * ty, 0);
        const int bottom = qMin(clip.bottom() - 128 * ty, 127);
        const int left = qMax(clip.left() - 128 * tx, 0);
        const int right = qMin(clip.right() - 128 * tx, 127);
        for (int y = top; y <= bottom; ++y)
        {
            Pixel* row = pixels + y * 128;
            for (int x = left; x <= right; ++x)
                visit(row[x]);
        }
    }

    T* m_image;
    QRect m_rect;
    VNAdjustmentJob* m_progress;
    QReadWriteLock m_lock;
    bool m_cancelled = false;
};

template <class T, class Transformation>
class KLAdjustmentJobImplementation
{
public:
    struct Data
    {
        // Changed in place; not owned.
        T* image;
        // In the image's pixel coordinates.
        QRect rect;
        Transformation transformation;
    };

    KLAdjustmentJobImplementation(const Data& jobData, VNAdjustmentJob* receiver)
        : m_area(jobData.image, jobData.rect, receiver)
        , m_transformation(jobData.transformation)
    {
    }

    QRect GetRect() const { return m_area.GetRect(); }

    // False when cancelled before the whole area was done, or for an image of
    // a pixel format the work cannot take.
    bool Run()
    {
        if (!m_area.CanRun())
            return false;
        m_area.SetRange(m_area.Steps());
        return m_area.template Pass<true>(0, m_transformation);
    }

    void Cancel() { m_area.Cancel(); }

private:
    KLAdjustmentJobArea<T> m_area;
    Transformation m_transformation;
};

template <class Impl, class Data>
class KLImageAdjustmentJob : public VNAdjustmentJob
{
public:
    explicit KLImageAdjustmentJob(const Data& data, QObject* parent = nullptr)
        : VNAdjustmentJob(parent)
        , m_impl(data, this)
    {
    }

    QRect GetProcessingRect() override { return m_impl.GetRect(); }
    bool Run() override { return m_impl.Run(); }
    bool Stop() override { return Cancel(); }
    bool Cancel() override
    {
        m_impl.Cancel();
        return true;
    }

private:
    Impl m_impl;
};

// The job of one transformation over an image type.
template <class T, class Transformation>
using KLAdjustmentJobOf =
    KLImageAdjustmentJob<KLAdjustmentJobImplementation<T, Transformation>,
                         typename KLAdjustmentJobImplementation<T, Transformation>::Data>;
