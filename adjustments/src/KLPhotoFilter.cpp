/*
 * Sets up the photo filter adjustment from a table row and a function that turns the stored record
 * into a pixel transformation. The constructor hands the row to the base class; the row's two
 * jobs, one for each image type, are built around that same function, so both derive color and
 * density from one record.
 */
#include "KLPhotoFilter.h"

#include "KLAdjustmentConstants.h"
#include "KLLevelsTransformations.h"
#include "KLPhotoFilterWidget.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using PhotoFilterRecord = KLWidgetAdjustmentRows::Record<KLPhotoFilterWidget>;

// The density is taken within 0..100 by the transformation.
KLPhotoFilterTransformation PhotoFilterOf(const KLWidgetAdjustmentRows::Values& values)
{
    const KLPhotoFilterWidget::Params params = PhotoFilterRecord::Read(values.value(Adjustment::SessionRecordRole));
    return KLPhotoFilterTransformation(KLRGBA32i(params.color.rgba()), params.density);
}

using PhotoFilterJobs = KLWidgetAdjustmentRows::Jobs<KLPhotoFilterTransformation, &PhotoFilterOf>;

const KLWidgetAdjustmentRow& PhotoFilterRow()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const KLWidgetAdjustmentRow row{
        {14, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLPhotoFilterWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), PhotoFilterRecord::Role(Adjustment::SessionRecordRole)},
        PhotoFilterJobs::ImageJob,
        PhotoFilterJobs::QImageJob};
    return row;
}
} // namespace

KLPhotoFilter::KLPhotoFilter()
    : KLWidgetAdjustment(tr("Photo filter"), Adjustment::PhotoFilterID, PhotoFilterRow())
{
}
