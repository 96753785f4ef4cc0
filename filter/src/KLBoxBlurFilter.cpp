/*
 * Builds box blur jobs from a session's stored record for a tiled image or a QImage. The two
 * overrides differ only in how they ask the image its size, then share one template that scales
 * the radius and makes the job. The job gets the image's address, so the image must outlive it.
 */
#include "KLBoxBlurFilter.h"

#include "KLBoxBlurJob.h"
#include "private/KLFilterScaling.h"

namespace
{
const QString BoxBlurFilterID = QStringLiteral("{00000000-0000-0000-0000-000000000020}");
constexpr int BoxBlurFilterFlags = Filter::FlagDialog | Filter::FlagStyle | Filter::FlagBlur;
constexpr int BoxBlurMaxRadius = 999;

// The stored radius scaled to the image, on both image kinds.
template <class T>
VNAdjustmentJob* MakeBoxBlurJob(T& image, const QRect& rect, const QSize& size, const QSize& fullSize,
                                const KLBoxBlurProcessing::Params& params)
{
    // The result stays within 0 .. 999, the job's own bounds; at 0 the window is the pixel alone.
    const int radius =
        KLFilterScaling::ScaledInt(params.radius, KLFilterScaling::Factor(size, fullSize), 0, BoxBlurMaxRadius);
    return KLMakeFilterJob<KLBoxBlurJob<T>>({&image, rect, radius});
}
} // namespace

KLBoxBlurFilter::KLBoxBlurFilter()
    : KLRecordFilter(tr("Box blur"), BoxBlurFilterID, BoxBlurFilterFlags, MenuPlace{2, -1, QKeySequence()})
{
}

KLBoxBlurFilter::~KLBoxBlurFilter() = default;

VNAdjustmentJob* KLBoxBlurFilter::CreateImageJob(const QString& session, Image& image, const QRect& rect, const QSize& fullSize)
{
    return MakeBoxBlurJob(image, rect, image.GetSize(), fullSize, StoredRecord(session));
}

VNAdjustmentJob* KLBoxBlurFilter::CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                         const QSize& fullSize)
{
    return MakeBoxBlurJob(image, rect, image.size(), fullSize, StoredRecord(session));
}
