/*
 * Supplies the exposure adjustment as a row for KLWidgetAdjustment. Exposure and offset are two
 * plain numbers in roles of their own, not one record, so each has its own pair of functions to
 * and from the widget.
 */
#include "KLExposure.h"

#include "KLAdjustmentConstants.h"
#include "KLExposureWidget.h"
#include "KLToneTransformations.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
// These numbers are the keys of the stored values; role 0 is taken by the session mark.
constexpr int ExposureRole = 1;
constexpr int ExposureOffsetRole = 2;

QVariant ExposureFromWidget(QWidget* widget)
{
    // A null or foreign widget yields an invalid QVariant instead of a number.
    auto* exposure = qobject_cast<KLExposureWidget*>(widget);
    return exposure ? QVariant(exposure->GetExposure()) : QVariant();
}

void ExposureToWidget(QWidget* widget, const QVariant& value)
{
    // An invalid value converts to 0.0, so a session without this role shows exposure 0.
    if (auto* exposure = qobject_cast<KLExposureWidget*>(widget))
        exposure->SetExposure(value.toDouble());
}

QVariant ExposureOffsetFromWidget(QWidget* widget)
{
    auto* exposure = qobject_cast<KLExposureWidget*>(widget);
    return exposure ? QVariant(exposure->GetOffset()) : QVariant();
}

void ExposureOffsetToWidget(QWidget* widget, const QVariant& value)
{
    if (auto* exposure = qobject_cast<KLExposureWidget*>(widget))
        exposure->SetOffset(value.toDouble());
}

// Each value 0 when absent or no number.
KLExposureTransformation ExposureTransformationOf(const KLWidgetAdjustmentRows::Values& values)
{
    return KLExposureTransformation(values.value(ExposureRole).toDouble(), values.value(ExposureOffsetRole).toDouble());
}

using ExposureJobs = KLWidgetAdjustmentRows::Jobs<KLExposureTransformation, &ExposureTransformationOf>;

const KLWidgetAdjustmentRow& ExposureRow()
{
    // Each role names its own signal, so moving the offset stores role 2 and leaves role 1 alone.
    // The SIGNAL texts are matched only at run time: a renamed widget signal would still compile,
    // but its changes would no longer be stored.
    static const KLWidgetAdjustmentRow row{
        {9, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLExposureWidget>,
        {KLWidgetAdjustmentRows::MarkRole(),
         {ExposureRole, QVariant(0.0), SIGNAL(ExposureChanged()), &ExposureFromWidget, &ExposureToWidget},
         {ExposureOffsetRole, QVariant(0.0), SIGNAL(OffsetChanged()), &ExposureOffsetFromWidget,
          &ExposureOffsetToWidget}},
        ExposureJobs::ImageJob,
        ExposureJobs::QImageJob};
    return row;
}
} // namespace

KLExposure::KLExposure()
    : KLWidgetAdjustment(tr("Exposure"), Adjustment::ExposureID, ExposureRow())
{
}
