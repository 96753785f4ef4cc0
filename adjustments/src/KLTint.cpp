/*
 * Sets up the tint adjustment, in which the stored type picks the transformation as well as its
 * settings. TintRow points at two instances of TintJob, one for each image type; each reads the
 * record, takes two tones and an amount from it and makes a job with the matching transformation.
 */
#include "KLTint.h"

#include "KLAdjustmentConstants.h"
#include "KLAverageTintRGB32.h"
#include "KLLevelsTransformations.h"
#include "KLTintWidget.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using TintRecord = KLWidgetAdjustmentRows::Record<KLTintWidget>;

// Null for a type outside Average..RGB.
template <class T>
VNAdjustmentJob* TintJob(const KLWidgetAdjustmentRows::Values& values, T* image, const QRect& rect)
{
    const KLTintWidget::Params params = TintRecord::Read(values.value(Adjustment::SessionRecordRole));
    const KLRGBA32i black(params.blackTone.rgba());
    const KLRGBA32i white(params.whiteTone.rgba());
    const int amount = params.amount;
    // The first three types share one template and differ in its weights, which add up to 1000 in
    // each case, as in 300 + 590 + 110. RGB uses a class without weights. A new type needs a case
    // here, or it gets no job.
    switch (params.type)
    {
    case KLTintWidget::Average:
        return KLWidgetAdjustmentRows::MakeJob(image, rect, KLAverageTintRGB32<333, 334, 333>(black, white, amount));
    case KLTintWidget::NTSC:
        return KLWidgetAdjustmentRows::MakeJob(image, rect, KLAverageTintRGB32<300, 590, 110>(black, white, amount));
    case KLTintWidget::LUMA:
        return KLWidgetAdjustmentRows::MakeJob(image, rect, KLAverageTintRGB32<212, 715, 73>(black, white, amount));
    case KLTintWidget::RGB:
        return KLWidgetAdjustmentRows::MakeJob(image, rect, KLTintRGB32(black, white, amount));
    }
    return nullptr;
}

const KLWidgetAdjustmentRow& TintRow()
{
    static const KLWidgetAdjustmentRow row{
        {12, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLTintWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), TintRecord::Role(Adjustment::SessionRecordRole)},
        &TintJob<KLWidgetAdjustmentRow::Image>,
        &TintJob<QImage>};
    return row;
}
} // namespace

KLTint::KLTint()
    : KLWidgetAdjustment(tr("Tint"), Adjustment::TintID, TintRow())
{
}
