/*
 * Builds sharpen jobs from the session's stored record. The tiled image and the QImage get the
 * same amount, and neither factory uses the full size.
 */
#include "KLSharpenFilter.h"

#include "KLSharpenJob.h"

namespace
{
const QString SharpenFilterID = QStringLiteral("{00000000-0000-0000-0000-000000000011}");
constexpr int SharpenFilterFlags = Filter::FlagDialog | Filter::FlagStyle | Filter::FlagBlur;
} // namespace

KLSharpenFilter::KLSharpenFilter()
    : KLRecordFilter(tr("Sharpen"), SharpenFilterID, SharpenFilterFlags, MenuPlace{9, -1, QKeySequence()})
{
}

KLSharpenFilter::~KLSharpenFilter() = default;

VNAdjustmentJob* KLSharpenFilter::CreateImageJob(const QString& session, Image& image, const QRect& rect, const QSize&)
{
    // The record's radius is used as the kernel's strength, not its width: the job reaches one
    // pixel to each side whatever the value.
    return KLMakeFilterJob<KLSharpenJob<Image>>({&image, rect, StoredRecord(session).radius});
}

VNAdjustmentJob* KLSharpenFilter::CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                         const QSize&)
{
    // Previews take the full-size amount.
    return KLMakeFilterJob<KLSharpenJob<QImage>>({&image, rect, StoredRecord(session).radius});
}
