#include "KLFilterProcessingNoise.h"

#include "KLFilterProcessingPasses.h"
#include "private/KLFilterGeometry.h"
#include "private/KLFilterOverComposition.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <random>

namespace
{
std::atomic<qint64> noiseTestStart{-1};

// Four fresh draws per pixel, red, green, blue, alpha, each channel from its
// own distribution (a normal distribution keeps the second value of its pair
// for its next draw): uniform over 0 .. 255, or normal with mean and standard
// deviation 255 truncated and cut to 0 .. 255.
class NoiseDraw
{
public:
    NoiseDraw(quint32 start, bool gaussian) : m_engine(start), m_gaussian(gaussian) {}

    void operator()(KLRGBA32i& pixel)
    {
        pixel.r = Draw(0);
        pixel.g = Draw(1);
        pixel.b = Draw(2);
        pixel.a = Draw(3);
    }

private:
    quint8 Draw(int channel)
    {
        if (!m_gaussian)
            return quint8(m_uniform[channel](m_engine));
        const double value = m_normal[channel](m_engine);
        return quint8(std::clamp(int(std::clamp(value, -1.0, 256.0)), 0, 255));
    }

    std::mt19937 m_engine;
    bool m_gaussian;
    std::uniform_int_distribution<int> m_uniform[4] = {std::uniform_int_distribution<int>(0, 255),
                                                       std::uniform_int_distribution<int>(0, 255),
                                                       std::uniform_int_distribution<int>(0, 255),
                                                       std::uniform_int_distribution<int>(0, 255)};
    std::normal_distribution<double> m_normal[4] = {
        std::normal_distribution<double>(255.0, 255.0), std::normal_distribution<double>(255.0, 255.0),
        std::normal_distribution<double>(255.0, 255.0), std::normal_distribution<double>(255.0, 255.0)};
};

using NoisePass = KLInPlaceTilePass<NoiseDraw>;

quint32 NoiseRandomStart()
{
    const qint64 start = noiseTestStart.load();
    return start >= 0 ? quint32(start) : quint32(std::time(nullptr));
}
} // namespace

KLAddNoiseProcessing::KLAddNoiseProcessing(QReadWriteLock& dataGuard, bool& cancel, QReadWriteLock& noiseLock,
                                           KLImage<KLRGBA32i, 128, 128>& uniformNoise,
                                           KLImage<KLRGBA32i, 128, 128>& gaussianNoise)
    : KLFilterProcessingBase(dataGuard, cancel)
    , m_noiseLock(noiseLock)
    , m_uniformNoise(uniformNoise)
    , m_gaussianNoise(gaussianNoise)
{
}

void KLAddNoiseProcessing::SetTestRandomStart(qint64 start)
{
    noiseTestStart.store(start);
}

KLImage<KLRGBA32i, 128, 128> KLAddNoiseProcessing::run(AddNoiseData data)
{
    using Image = KLFilterInput::Image;
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    Image& source = data.source;
    const bool gaussian = data.distribution != 0;
    Image& cache = gaussian ? m_gaussianNoise : m_uniformNoise;

    // The noise image covers the work area: the whole source, or the part of
    // the selected rectangle that lies on both the selection and the source
    // (a rectangle reaching off them would only draw noise never used).
    Image noise;
    KLOverPlacement place;
    place.layer = &noise;
    place.source = &source;
    QSize size = source.GetSize();
    if (data.selectionRect.isValid())
    {
        const QPoint offset(KLFilterGeometry::Coordinate(data.selectionOffset.x()),
                            KLFilterGeometry::Coordinate(data.selectionOffset.y()));
        const QRect part = data.selectionRect & data.selection.GetRect() & source.GetRect().translated(-offset);
        size = part.isEmpty() ? QSize(0, 0) : part.size();
        place.selection = &data.selection;
        place.selectionRect = part;
        place.sourceRect = part.translated(offset);
    }
    // Every pixel is drawn: a blank image rather than a copy of the source.
    noise = Image(unsigned(size.width()), unsigned(size.height()));

    bool cached = false;
    {
        QWriteLocker locker(&m_noiseLock);
        if (cache.GetSize() == size)
        {
            noise = cache;
            cached = true;
        }
    }
    const int rows = place.RowCount();
    if (cached)
    {
        loop.SetRange(rows);
    }
    else
    {
        const int tiles = NoisePass::StepCount(&noise, noise.GetRect());
        loop.SetRange(tiles + rows);
        NoisePass pass(&noise, noise.GetRect(), NoiseDraw(NoiseRandomStart(), gaussian));
        loop.Run(pass, tiles);
        if (pass.AtEnd())
        {
            QWriteLocker locker(&m_noiseLock);
            cache = noise;
        }
    }

    const unsigned opacity = KLFilterGeometry::Opacity(data.amount);
    if (data.keepAlpha)
        KLRunOverComposition<KLBlend::KLSourceOver<1>>(loop, place, opacity, rows);
    else
        KLRunOverComposition<KLBlend::KLSourceOver<0>>(loop, place, opacity, rows);
    return source;
}
