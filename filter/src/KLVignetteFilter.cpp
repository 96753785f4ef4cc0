/*
 * Builds vignette jobs from a session's stored record and repeats the last accepted filter. Both
 * job makers end in one template helper, so tiled images and QImages differ only in the radius:
 * the first takes it as stored, the second scales it to the image's width.
 */
#include "KLVignetteFilter.h"

#include "KLVignetteJob.h"

#include <QtCore/QPointer>
#include "private/KLFilterScaling.h"

namespace
{
const QString VignetteFilterID = QStringLiteral("{00000000-0000-0000-0000-000000000027}");
constexpr int VignetteFilterFlags = Filter::FlagDialog | Filter::FlagStyle | Filter::FlagBlur;
constexpr int VignetteQImageMinimum = 1;
constexpr int VignetteQImageMaximum = 9999;

template <class T>
VNAdjustmentJob* MakeVignetteJob(T& image, const QRect& rect, int radius, const KLVignetteProcessing::Params& params)
{
    return KLMakeFilterJob<KLVignetteJob<T>>({&image, rect, radius, params.amount, int(params.curve), params.color});
}
} // namespace

KLVignetteFilter::KLVignetteFilter()
    : KLRecordFilter(tr("Vignette"), VignetteFilterID, VignetteFilterFlags, MenuPlace{12, -1, QKeySequence()})
{
}

KLVignetteFilter::~KLVignetteFilter() = default;

VNAdjustmentJob* KLVignetteFilter::CreateImageJob(const QString& session, Image& image, const QRect& rect, const QSize&)
{
    const KLVignetteProcessing::Params params = StoredRecord(session);
    return MakeVignetteJob(image, rect, params.radius, params);
}

VNAdjustmentJob* KLVignetteFilter::CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                         const QSize& fullSize)
{
    const KLVignetteProcessing::Params params = StoredRecord(session);
    // With a stored radius of 300, a 1000 pixel wide image and a 4000 pixel wide original, 300 x
    // 0.25 + 0.5 is cut to 75. A radius of 1 would give 0 and is raised to 1.
    const int radius = KLFilterScaling::ScaledInt(params.radius, KLFilterScaling::Factor(image.size(), fullSize),
                                                  VignetteQImageMinimum, VignetteQImageMaximum);
    return MakeVignetteJob(image, rect, radius, params);
}

void KLVignetteFilter::ApplyLast()
{
    QPointer<KLVignetteWidget> widget = qobject_cast<KLVignetteWidget*>(GetSessionWidget(Filter::BaseSessionID));
    if (widget)
        widget->UnsetResetFlag();
    KLRecordFilter::ApplyLast();
    // Tested again because the guarded pointer turns null if the base call destroyed the widget.
    if (widget)
        widget->SetResetFlag();
}
