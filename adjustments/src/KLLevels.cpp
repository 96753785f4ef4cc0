#include "KLLevels.h"

#include "KLAdjustmentConstants.h"
#include "KLLevelsTransformations.h"
#include "KLLevelsWidget.h"
#include "private/KLHistogramAdjustmentCalls.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using LevelsRecord = KLWidgetAdjustmentRows::Record<KLLevelsWidget>;

// The stored record as it is: a damaged or missing one reads as the
// defaults, which change no pixel; channel and middles do not matter.
KLLevelsTransformation LevelsOf(const KLWidgetAdjustmentRows::Values& values)
{
    const KLLevelsWidget::Params params = LevelsRecord::Read(values.value(Adjustment::SessionRecordRole));
    return KLLevelsTransformation(params.input, params.output, params.gamma);
}

using LevelsJobs = KLWidgetAdjustmentRows::Jobs<KLLevelsTransformation, &LevelsOf>;

const KLWidgetAdjustmentRow& LevelsRow()
{
    static const KLWidgetAdjustmentRow row{
        {2, KLAdjustmentMenuEntry::NoSeparator, int(Qt::CTRL | Qt::Key_L), "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLLevelsWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), LevelsRecord::Role(Adjustment::SessionRecordRole)},
        LevelsJobs::ImageJob,
        LevelsJobs::QImageJob};
    return row;
}
} // namespace

KLLevels::KLLevels()
    : KLHistogramAdjustment(tr("Levels"), Adjustment::LevelsID, LevelsRow(),
                            KLHistogramAdjustmentCalls::Of<KLLevelsWidget>())
{
}
