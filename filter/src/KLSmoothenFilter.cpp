/*
 * Builds smoothen jobs from the session's stored record, with the same job template as sharpening
 * but a box kernel. The full size plays no part in either factory.
 */
#include "KLSmoothenFilter.h"

#include "KLSharpenJob.h"

namespace
{
const QString SmoothenFilterID = QStringLiteral("{00000000-0000-0000-0000-000000000010}");
constexpr int SmoothenFilterFlags = Filter::FlagDialog | Filter::FlagStyle | Filter::FlagBlur;
} // namespace

KLSmoothenFilter::KLSmoothenFilter()
    : KLRecordFilter(tr("Smoothen"), SmoothenFilterID, SmoothenFilterFlags, MenuPlace{8, 7, QKeySequence()})
{
}

KLSmoothenFilter::~KLSmoothenFilter() = default;

VNAdjustmentJob* KLSmoothenFilter::CreateImageJob(const QString& session, Image& image, const QRect& rect, const QSize&)
{
    // The record's radius goes in as the kernel's strength; a larger value does not widen the
    // three taps.
    return KLMakeFilterJob<KLSmoothenJob<Image>>({&image, rect, StoredRecord(session).radius});
}

VNAdjustmentJob* KLSmoothenFilter::CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                         const QSize&)
{
    // Previews take the full-size amount.
    return KLMakeFilterJob<KLSmoothenJob<QImage>>({&image, rect, StoredRecord(session).radius});
}
