/*
 * Describes the hue and saturation adjustment as one static row for KLWidgetAdjustment. The
 * widget's four parameters travel together as a single record under one session role, and the jobs
 * unpack that record to build their transformation.
 */
#include "KLHueSaturation.h"

#include "KLAdjustmentConstants.h"
#include "KLColorModelTransformations.h"
#include "KLHueSaturationWidget.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using HueSaturationRecord = KLWidgetAdjustmentRows::Record<KLHueSaturationWidget>;

KLHueSaturationTransformation HueSaturationOf(const KLWidgetAdjustmentRows::Values& values)
{
    // The role read here has to be the one the row registers with HueSaturationRecord::Role, or
    // the jobs would not see what the widget stored.
    const KLHueSaturationWidget::Params params = HueSaturationRecord::Read(values.value(Adjustment::SessionRecordRole));
    return KLHueSaturationTransformation(params.hue, params.saturation, params.lightness, params.colorize);
}

using HueSaturationJobs = KLWidgetAdjustmentRows::Jobs<KLHueSaturationTransformation, &HueSaturationOf>;

const KLWidgetAdjustmentRow& HueSaturationRow()
{
    // A function-local static is built once, even if several threads get here first.
    static const KLWidgetAdjustmentRow row{{5, 4, int(Qt::CTRL | Qt::Key_U), "%1"},
                                           &KLWidgetAdjustmentRows::CreateWidget<KLHueSaturationWidget>,
                                           {KLWidgetAdjustmentRows::MarkRole(),
                                            HueSaturationRecord::Role(Adjustment::SessionRecordRole)},
                                           HueSaturationJobs::ImageJob,
                                           HueSaturationJobs::QImageJob};
    return row;
}
} // namespace

KLHueSaturation::KLHueSaturation()
    : KLWidgetAdjustment(tr("Hue Saturation"), Adjustment::HueSaturationID, HueSaturationRow())
{
}
