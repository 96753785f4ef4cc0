#pragma once
// The jobs of the adjustments: one fixed pixel transformation applied in place
// to an area of a tiled image or of a 32-bit QImage, on the thread that runs
// the job, with progress per tile or row and a cancel that another thread may
// ask at any time; it takes effect before the next tile or row.

#include "KLImage"
#include "KLPixelTypes.h"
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
        : progress(receiver)
        , data(jobData)
    {
    }

    QRect GetRect() const { return data.rect; }

    // False when cancelled before the whole area was done, or for an image of
    // a pixel format the work cannot take.
    bool Run()
    {
        if (!data.image || !KLAdjustmentJobWork::CanRun(*data.image))
            return false;
        if constexpr (std::is_same<T, QImage>::value)
            return RunRows();
        else
            return RunTiles();
    }

    void Cancel()
    {
        QWriteLocker locker(&lock);
        cancelled = true;
    }

private:
    bool IsCancelled()
    {
        QReadLocker locker(&lock);
        return cancelled;
    }

    QRect Clip(const QRect& bounds) const { return data.rect & bounds; }

    bool RunTiles()
    {
        T& image = *data.image;
        const QRect clip = Clip(QRect(0, 0, image.GetWidth(), image.GetHeight()));
        const int firstColumn = clip.isEmpty() ? 0 : clip.left() / 128;
        const int firstRow = clip.isEmpty() ? 0 : clip.top() / 128;
        const int columns = clip.isEmpty() ? 0 : clip.right() / 128 - firstColumn + 1;
        const int rows = clip.isEmpty() ? 0 : clip.bottom() / 128 - firstRow + 1;
        const int count = columns * rows;
        progress->SetRange(0, count);
        for (int i = 0; i < count; ++i)
        {
            if (IsCancelled())
                return false;
            const int tx = firstColumn + i % columns;
            const int ty = firstRow + i / columns;
            RunTile(image, tx, ty, clip);
            progress->SetProgressValue(i + 1);
        }
        return !IsCancelled();
    }

    void RunTile(T& image, int tx, int ty, const QRect& clip)
    {
        auto* slot = image.GetTile(quint32(tx), quint32(ty));
        if (!slot)
            return;
        // data() gives the tile a copy of its own when another image shares it.
        KLTileWriteLock tileLock(slot->data());
        auto* pixels = reinterpret_cast<KLRGBA32i*>(tileLock.Data());
        if (!pixels)
            return;
        const int top = qMax(clip.top() - 128 * ty, 0);
        const int bottom = qMin(clip.bottom() - 128 * ty, 127);
        const int left = qMax(clip.left() - 128 * tx, 0);
        const int right = qMin(clip.right() - 128 * tx, 127);
        for (int y = top; y <= bottom; ++y)
        {
            KLRGBA32i* row = pixels + y * 128;
            for (int x = left; x <= right; ++x)
                data.transformation(row[x]);
        }
    }

    bool RunRows()
    {
        QImage& image = *data.image;
        const QRect clip = Clip(image.rect());
        const int count = clip.isEmpty() ? 0 : clip.height();
        progress->SetRange(0, count);
        for (int i = 0; i < count; ++i)
        {
            if (IsCancelled())
                return false;
            auto* row = reinterpret_cast<KLRGBA32i*>(image.scanLine(clip.top() + i));
            for (int x = clip.left(); x <= clip.right(); ++x)
                data.transformation(row[x]);
            progress->SetProgressValue(i + 1);
        }
        return !IsCancelled();
    }

    QReadWriteLock lock;
    bool cancelled = false;
    VNAdjustmentJob* progress;
    Data data;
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
