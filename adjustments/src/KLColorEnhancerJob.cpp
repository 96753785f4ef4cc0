#include "KLColorEnhancerJob.h"

#include "KLHistogrammCalculator.h"
#include "KLLevelsTransformations.h"

#include <QtCore/QtGlobal>

namespace
{
// The four histograms of the count pass. The pass runs on the job's own
// thread, so the counts need no lock (the shared calculator locks per pixel).
struct EnhancerJobCounts
{
    int red[256] = {};
    int green[256] = {};
    int blue[256] = {};
    int combined[256] = {};

    void operator()(const KLRGBA32i& pixel)
    {
        ++red[pixel.r];
        ++green[pixel.g];
        ++blue[pixel.b];
        ++combined[pixel.r];
        ++combined[pixel.g];
        ++combined[pixel.b];
    }
};

// (common 100 + affected (own - common)) / 100 in 64 bits, so that a stored
// affected near the int limits cannot overflow; a level lies within 0..255.
int EnhancerJobLevel(int common, int own, int affected)
{
    const qint64 level = (qint64(common) * 100 + qint64(affected) * (qint64(own) - common)) / 100;
    return int(qBound<qint64>(0, level, 255));
}
} // namespace

template <class T>
KLColorEnhancerJob<T>::KLColorEnhancerJob(const Data& data, VNAdjustmentJob* receiver)
    : m_area(data.image, data.rect, receiver)
    , m_amount(data.amount)
    , m_affected(data.affected)
{
}

template <class T>
bool KLColorEnhancerJob<T>::Run()
{
    if (!m_area.CanRun())
        return false;
    const int steps = m_area.Steps();
    m_area.SetRange(2 * steps);

    EnhancerJobCounts counts;
    if (!m_area.template Pass<false>(0, counts))
        return false;

    const std::vector<int> common = KLHistogrammCalculator::Threshold(counts.combined);
    const int* channels[3] = {counts.red, counts.green, counts.blue};
    int input[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const int output[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const double gamma[4] = {1.0, 1.0, 1.0, 1.0};
    for (int c = 0; c < 3; ++c)
    {
        const std::vector<int> own = KLHistogrammCalculator::Threshold(channels[c]);
        input[c + 1][0] = EnhancerJobLevel(common[0], own[0], m_affected);
        input[c + 1][1] = EnhancerJobLevel(common[1], own[1], m_affected);
    }
    KLColorEnhancerTransformation enhancer;
    enhancer.SetLevels(KLLevelsTransformation(input, output, gamma));
    enhancer.SetAmountData(m_amount);
    return m_area.template Pass<true>(steps, enhancer);
}

template class KLColorEnhancerJob<KLImage<KLRGBA32i, 128, 128>>;
template class KLColorEnhancerJob<QImage>;
