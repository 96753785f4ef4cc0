#pragma once
// The processing of a tiled image by an index-driven pixel transformation T
// (KLIterativeTransformations.h, KLIterativeAdjustmentTransformation.h) on the
// global thread pool: the whole image, or only the area of a selection, where
// every pixel moves towards its transformed value by the selection's weight.
// Progress goes out through the KLAdjustmentProcessing signals: one step a
// tile, then one a blended row. The caller owns a guard and a cancel flag:
// it sets the flag under the guard's write lock, and the run looks at it
// under the read lock between two tiles or two rows.
//
// Process is meant to be started once with QtConcurrent::run on an object
// that outlives it; its result is the record's source, transformed.
//
// A preview may name the area the user sees (SetFirstArea): over the whole
// image, the tiles it touches go first, so that the view's part is ready long
// before the rest; the pixels of every tile are the same whatever the order.

#include "KLAdjustmentJobData.h"
#include "image_export.h"

#include <QtCore/QReadWriteLock>

#include <functional>
#include <type_traits>
#include <vector>

// The walk over tiles and rows, shared by every T; the template only binds a
// tile's pixels to its transformation and runs it over a range of indices.
class IMAGE_EXPORT KLAdjustmentTileProcessing : public KLAdjustmentProcessing
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr int TilePixels = 128 * 128;

    ~KLAdjustmentTileProcessing() override;

    // The tiles that area (source pixels) touches are transformed first; when
    // tiles outside it remain, areaDone gets the image with the area's tiles
    // done on the running thread before they start. Taken only by a run over
    // the whole image (no selection); an empty area changes nothing.
    void SetFirstArea(const QRect& area, std::function<void(const Image&)> areaDone);

protected:
    KLAdjustmentTileProcessing(QReadWriteLock& guard, bool& cancel);

    Image Run(JobData data);

    // Called on the running thread before the pixels of one tile are spread
    // over the pool.
    virtual void BindTile(KLRGBA32i* pixels) = 0;
    // Called from the pool's threads, each range of indices once.
    virtual void TransformPixels(int first, int end) const = 0;

private:
    bool IsCancelled() const;
    void TransformTile(Image& image, quint32 column, quint32 row);
    void RunWhole(Image& image);
    void RunSelection(JobData& data);

    QReadWriteLock& m_guard;
    bool& m_cancel;
    QRect m_firstArea;
    std::function<void(const Image&)> m_areaDone;
};

// Indices first .. end - 1 of the buffer bound to an index-driven
// transformation, by its range call (first, end) when it has one.
template <class T>
void KLTransformIndices(const T& transformation, int first, int end)
{
    if constexpr (std::is_invocable_v<const T&, int, int>)
        transformation(first, end);
    else
        for (int i = first; i < end; ++i)
            transformation(i);
}

template <class T>
class KLAdjustmentProcessingTemplate : public KLAdjustmentTileProcessing
{
public:
    // The cancel flag is left as it is: the caller clears it before the run.
    KLAdjustmentProcessingTemplate(QReadWriteLock& guard, bool& cancel, const T& transformation)
        : KLAdjustmentTileProcessing(guard, cancel)
        , m_transformation(transformation)
    {
    }

    Image Process(JobData data) { return Run(std::move(data)); }

private:
    void BindTile(KLRGBA32i* pixels) override { m_transformation.SetProcessingBuffer(pixels); }
    void TransformPixels(int first, int end) const override { KLTransformIndices(m_transformation, first, end); }

    T m_transformation;
};
