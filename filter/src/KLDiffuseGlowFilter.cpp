/*
 * Builds diffuse glow jobs from a session's stored record, through one template for tiled images
 * and QImages. Only the radius is a length in pixels, so only it is scaled to the image's size.
 * The job works on the caller's image by address, so that image must outlive it.
 */
#include "KLDiffuseGlowFilter.h"

#include "KLDiffuseGlowJob.h"
#include "private/KLFilterScaling.h"

namespace
{
const QString DiffuseGlowFilterID = QStringLiteral("{00000000-0000-0000-0000-000000000028}");
constexpr int DiffuseGlowFilterFlags = Filter::FlagDialog | Filter::FlagStyle | Filter::FlagBlur;
// The radius is the gaussian's standard deviation, which must stay above 0 even on a much reduced
// image.
constexpr int GlowMinRadius = 1;
constexpr int GlowMaxRadius = 250;

// The stored radius scaled to the image, on both image kinds; the other
// values as stored.
template <class T>
VNAdjustmentJob* MakeDiffuseGlowJob(T& image, const QRect& rect, const QSize& size, const QSize& fullSize,
                                    const KLDiffuseGlowProcessing::Params& params)
{
    const int radius = KLFilterScaling::ScaledInt(params.radius, KLFilterScaling::Factor(size, fullSize),
                                                  GlowMinRadius, GlowMaxRadius);
    // The values follow the field order of KLDiffuseGlowJobData; opacity, radius and level are
    // ints there, so a swap would still compile.
    return KLMakeFilterJob<KLDiffuseGlowJob<T>>(
        {&image, rect, int(params.order), params.opacity, radius, params.level, params.glowColor});
}
} // namespace

KLDiffuseGlowFilter::KLDiffuseGlowFilter()
    : KLRecordFilter(tr("Diffuse glow"), DiffuseGlowFilterID, DiffuseGlowFilterFlags, MenuPlace{13, -1, QKeySequence()})
{
}

KLDiffuseGlowFilter::~KLDiffuseGlowFilter() = default;

VNAdjustmentJob* KLDiffuseGlowFilter::CreateImageJob(const QString& session, Image& image, const QRect& rect, const QSize& fullSize)
{
    return MakeDiffuseGlowJob(image, rect, image.GetSize(), fullSize, StoredRecord(session));
}

VNAdjustmentJob* KLDiffuseGlowFilter::CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                         const QSize& fullSize)
{
    return MakeDiffuseGlowJob(image, rect, image.size(), fullSize, StoredRecord(session));
}
