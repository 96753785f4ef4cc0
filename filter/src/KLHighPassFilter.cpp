/*
 * Builds high pass jobs from the session's stored record, which the base class reads. Both
 * factories pass the mode and opacity on as stored, because the job itself limits the opacity to 0
 * .. 100 and treats an unknown mode as normal. They differ in the radius: the tiled image takes it
 * at full size, the QImage scaled to its own size.
 */
#include "KLHighPassFilter.h"

#include "KLHighPassJob.h"
#include "private/KLFilterBounds.h"
#include "private/KLFilterScaling.h"

namespace
{
const QString HighPassFilterID = QStringLiteral("{00000000-0000-0000-0000-000000000026}");
constexpr int HighPassFilterFlags = Filter::FlagDialog | Filter::FlagStyle | Filter::FlagBlur;
constexpr double HighPassQImageMinimum = 0.1;
constexpr double HighPassQImageMaximum = 250.0;
} // namespace

KLHighPassFilter::KLHighPassFilter()
    : KLRecordFilter(tr("High pass"), HighPassFilterID, HighPassFilterFlags, MenuPlace{11, 10, QKeySequence()})
{
}

KLHighPassFilter::~KLHighPassFilter() = default;

VNAdjustmentJob* KLHighPassFilter::CreateImageJob(const QString& session, Image& image, const QRect& rect, const QSize&)
{
    const KLHighPassProcessing::Params params = StoredRecord(session);
    return KLMakeFilterJob<KLHighPassJob<Image>>(
        {&image, rect, KLFilterBounds::Sigma(params.radius), params.mode, params.opacity});
}

VNAdjustmentJob* KLHighPassFilter::CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                         const QSize& fullSize)
{
    const KLHighPassProcessing::Params params = StoredRecord(session);
    // Rounded to whole pixels, at most 250, and 0.1 where that is not above 0.1.
    double radius = KLFilterScaling::Scaled(KLFilterBounds::Sigma(params.radius),
                                            KLFilterScaling::Factor(image.size(), fullSize), 0.0,
                                            HighPassQImageMaximum);
    // A scaled radius of 0.3 has been rounded to 0 here and becomes 0.1. The negated test would
    // also catch a NaN.
    if (!(radius > HighPassQImageMinimum))
        radius = HighPassQImageMinimum;
    return KLMakeFilterJob<KLHighPassJob<QImage>>({&image, rect, radius, params.mode, params.opacity});
}
