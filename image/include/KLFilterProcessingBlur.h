#pragma once
// Box blur and gaussian blur: a row pass and a column pass over the whole
// source, or over a working copy around the selection that is laid back
// through the selection mask. A gaussian preview may have the part the view
// shows done first.

#include "image_export.h"
#include "KLFilterProcessingBase.h"
#include "KLFilterProcessingInput.h"

#include <QtCore/QDataStream>
#include <QtCore/QMutex>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <functional>
#include <memory>

class IMAGE_EXPORT KLBoxBlurProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNBoxBlur 1.00000", then the radius.
    struct IMAGE_EXPORT Params
    {
        qint32 radius = 5; // half-width of the window in pixels

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct BlurData : KLFilterInput, Params
    {
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;

    // How far the blur of params carries a pixel beyond where it lies: the
    // radius, as the run bounds it.
    static int Spread(const Params& params);

    KLImage<KLRGBA32i, 128, 128> run(BlurData data);
};

class IMAGE_EXPORT KLGaussianBlurProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNGaussianBlur 1.00000", then the radius.
    struct IMAGE_EXPORT Params
    {
        double radius = 5.0; // standard deviation in pixels

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct BlurData : KLFilterInput, Params
    {
    };

    using Image = KLImage<KLRGBA32i, 128, 128>;
    using KLFilterProcessingBase::KLFilterProcessingBase;

    // How far the blur of params carries a pixel beyond where it lies: the
    // kernel's reach; none for a radius that leaves the pixels as they are.
    static int Spread(const Params& params);

    // Over the whole source (no selection), the part area (source pixels)
    // is blurred first: the source with that part blurred, exactly as the
    // whole run blurs it, goes to areaDone on the running thread before the
    // whole run starts. Nothing for an empty area or one covering the source.
    void SetFirstArea(const QRect& area, std::function<void(const Image&)> areaDone);
    // With a factor of 2 or more and a first area (it may cover the whole
    // source), a quick stand-in goes to areaDone before anything else: the
    // area's tiles of the source blurred at 1/factor of its resolution
    // (blocks of factor x factor pixels averaged, blurred with the sigma
    // divided by the factor, laid back interpolated between the blocks), for
    // a view to show until the exact result comes. Never the run's result.
    void SetReducedFactor(int factor);
    // How the view samples the layer (a scale below 1: the document of
    // documentSize shown reduced, the layer's pixel (0, 0) at layerOffset):
    // the stand-in is then worked out only at the pixels the view reads,
    // exactly as they are without it, every other pixel repeating one of
    // them (KLSampledLines.h). A scale of 1 or more (the default) reads all.
    void SetViewSampling(const QSize& documentSize, const QPoint& layerOffset, double scale);
    // The reduced source of a stand-in, kept by a caller that runs again and
    // again over one source (a dialog's slider steps): a later stand-in over
    // the same source pixels at the same factor takes its blocks from here
    // instead of reading the whole source again. Filled by the run that
    // makes it; the caller drops it when its source goes.
    struct ReducedSource
    {
        QMutex guard;
        Image source;
        QRect grown;
        int factor = 0;
        Image blocks;
    };
    void SetReducedSource(std::shared_ptr<ReducedSource> kept);
    // The factor for a stand-in of area at radius when the view shows it at
    // viewScale: 1 (none) while the exact area is quick enough to come first;
    // otherwise at least the pixels the view takes for one of its own, and
    // more while the work stays too large, up to a factor under which a
    // block is still small beside the blur.
    static int ReducedFactor(const QSize& area, double radius, double viewScale);

    Image run(BlurData data);

private:
    QRect m_firstArea;
    int m_reducedFactor = 1;
    QSize m_documentSize;
    QPoint m_layerOffset;
    double m_viewScale = 1.0;
    std::shared_ptr<ReducedSource> m_reducedSource;
    std::function<void(const Image&)> m_areaDone;
};

// A failed write logs; a failed read logs and leaves the default record.
IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLBoxBlurProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLBoxBlurProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLGaussianBlurProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLGaussianBlurProcessing::Params& params);
