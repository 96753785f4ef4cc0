/*
 * Sets up the threshold adjustment, whose pixel work is done by a KLThresholdRGB32 built from the
 * stored level. The row ties the widget, the stored record and the two jobs together, and the
 * constructor passes it to the histogram base class along with the calls made for the same widget
 * type.
 */
#include "KLThreshold.h"

#include "KLAdjustmentConstants.h"
#include "KLThresholdRGB32.h"
#include "KLThresholdWidget.h"
#include "private/KLHistogramAdjustmentCalls.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using ThresholdRecord = KLWidgetAdjustmentRows::Record<KLThresholdWidget>;
// Red, green and blue weigh 30, 59 and 11 percent.
using ThresholdTransformation = KLThresholdRGB32<30, 59, 11>;

// The stored level as it is: 0 and below make every pixel white.
ThresholdTransformation ThresholdOf(const KLWidgetAdjustmentRows::Values& values)
{
    // Serves both jobs, so a QImage and a tiled image take their level from the record in the same
    // way.
    return ThresholdTransformation(ThresholdRecord::Read(values.value(Adjustment::SessionRecordRole)).level);
}

using ThresholdJobs = KLWidgetAdjustmentRows::Jobs<ThresholdTransformation, &ThresholdOf>;

const KLWidgetAdjustmentRow& ThresholdRow()
{
    static const KLWidgetAdjustmentRow row{
        {22, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLThresholdWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), ThresholdRecord::Role(Adjustment::SessionRecordRole)},
        ThresholdJobs::ImageJob,
        ThresholdJobs::QImageJob};
    return row;
}
} // namespace

KLThreshold::KLThreshold()
    : KLHistogramAdjustment(tr("Threshold"), Adjustment::ThresholdID, ThresholdRow(),
                            KLHistogramAdjustmentCalls::Of<KLThresholdWidget>())
{
}
