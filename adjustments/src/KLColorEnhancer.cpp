/*
 * Supplies the colour enhancer as a row for KLWidgetAdjustment. It brings its own job functions,
 * since its job must count the whole area before it can change a pixel.
 */
#include "KLColorEnhancer.h"

#include "KLAdjustmentConstants.h"
#include "KLColorEnhancerJob.h"
#include "KLColorEnhancerWidget.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using EnhancerRecord = KLWidgetAdjustmentRows::Record<KLColorEnhancerWidget>;

// One body serves both image kinds; the row below names the two instances.
template <class T>
VNAdjustmentJob* EnhancerJob(const KLWidgetAdjustmentRows::Values& values, T* image, const QRect& rect)
{
    const KLColorEnhancerWidget::Params params = EnhancerRecord::Read(values.value(Adjustment::SessionRecordRole));
    return new KLColorEnhancerJobOf<T>(
        typename KLColorEnhancerJob<T>::Data{image, rect, params.amount, params.affected});
}

const KLWidgetAdjustmentRow& EnhancerRow()
{
    static const KLWidgetAdjustmentRow row{
        {13, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLColorEnhancerWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), EnhancerRecord::Role(Adjustment::SessionRecordRole)},
        &EnhancerJob<KLWidgetAdjustmentRow::Image>,
        &EnhancerJob<QImage>};
    return row;
}
} // namespace

KLColorEnhancer::KLColorEnhancer()
    : KLWidgetAdjustment(tr("Color enhancer"), Adjustment::ColorEnhancerID, EnhancerRow())
{
}

int KLColorEnhancer::GetFlags()
{
    // Replaces the base class's flags and leaves out the adjustment layer, so the enhancer is
    // offered for the dialog and for styles only.
    return Adjustment::FlagDialog | Adjustment::FlagStyle;
}
