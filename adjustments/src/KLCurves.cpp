#include "KLCurves.h"

#include "KLAdjustmentConstants.h"
#include "KLCurvesTransformation.h"
#include "KLCurvesWidget.h"
#include "private/KLHistogramAdjustmentCalls.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using CurvesRecord = KLWidgetAdjustmentRows::Record<KLCurvesWidget>;

// The stored curves as they are: a damaged or missing record reads as the
// defaults, which change no pixel; the channel does not matter.
KLCurvesTransformation CurvesOf(const KLWidgetAdjustmentRows::Values& values)
{
    const KLCurvesWidget::Params params = CurvesRecord::Read(values.value(Adjustment::SessionRecordRole));
    return KLCurvesTransformation(params.curves);
}

using CurvesJobs = KLWidgetAdjustmentRows::Jobs<KLCurvesTransformation, &CurvesOf>;

const KLWidgetAdjustmentRow& CurvesRow()
{
    static const KLWidgetAdjustmentRow row{
        {3, KLAdjustmentMenuEntry::NoSeparator, int(Qt::CTRL | Qt::Key_M), "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLCurvesWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), CurvesRecord::Role(Adjustment::SessionRecordRole)},
        CurvesJobs::ImageJob,
        CurvesJobs::QImageJob};
    return row;
}
} // namespace

KLCurves::KLCurves()
    : KLHistogramAdjustment(tr("Curves"), Adjustment::CurvesID, CurvesRow(),
                            KLHistogramAdjustmentCalls::Of<KLCurvesWidget>())
{
}
