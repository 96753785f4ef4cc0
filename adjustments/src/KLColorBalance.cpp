/*
 * Supplies the colour balance adjustment as a row for KLWidgetAdjustment. The widget's record is
 * stored whole in one role, and a job takes from it the values that its transformation needs.
 */
#include "KLColorBalance.h"

#include "KLAdjustmentConstants.h"
#include "KLColorBalanceWidget.h"
#include "KLToneTransformations.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using ColorBalanceRecord = KLWidgetAdjustmentRows::Record<KLColorBalanceWidget>;

// Only the nine shifts enter the pixels; the tone range and the flag do not.
KLColorBalanceTransformation ColorBalanceOf(const KLWidgetAdjustmentRows::Values& values)
{
    const KLColorBalanceWidget::Params params = ColorBalanceRecord::Read(values.value(Adjustment::SessionRecordRole));
    // The order of the arguments matters: red, green and blue shifts, named after the pairs
    // cyan-red, magenta-green and yellow-blue.
    return KLColorBalanceTransformation(params.cyanRed, params.magentaGreen, params.yellowBlue);
}

using ColorBalanceJobs = KLWidgetAdjustmentRows::Jobs<KLColorBalanceTransformation, &ColorBalanceOf>;

const KLWidgetAdjustmentRow& ColorBalanceRow()
{
    // A new session stores its roles in the order listed, so the mark goes in before the record.
    // The static row outlives the adjustment, whose base class refers to it.
    static const KLWidgetAdjustmentRow row{{6, KLAdjustmentMenuEntry::NoSeparator, int(Qt::CTRL | Qt::Key_B), "%1"},
                                           &KLWidgetAdjustmentRows::CreateWidget<KLColorBalanceWidget>,
                                           {KLWidgetAdjustmentRows::MarkRole(),
                                            ColorBalanceRecord::Role(Adjustment::SessionRecordRole)},
                                           ColorBalanceJobs::ImageJob,
                                           ColorBalanceJobs::QImageJob};
    return row;
}
} // namespace

KLColorBalance::KLColorBalance()
    : KLWidgetAdjustment(tr("Color Balance"), Adjustment::ColorBalanceID, ColorBalanceRow())
{
}
