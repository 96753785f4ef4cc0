/*
 * Sets up the color temperature adjustment: the row names the widget, the roles and the two jobs,
 * and both jobs get their correction from TemperatureOf, which reads the stored record.
 * OnValueChangedFromUser passes a change on to the base class as a change of the record role.
 */
#include "KLTemperature.h"

#include "KLAdjustmentConstants.h"
#include "KLColorModelTransformations.h"
#include "KLTemperatureWidget.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using TemperatureRecord = KLWidgetAdjustmentRows::Record<KLTemperatureWidget>;
// The record's place among the row's roles.
constexpr int TemperatureRecordIndex = 1;

// In the correction's argument order: temperature, strength, tint.
KLTemperatureCorrection TemperatureOf(const KLWidgetAdjustmentRows::Values& values)
{
    const KLTemperatureWidget::Params params = TemperatureRecord::Read(values.value(Adjustment::SessionRecordRole));
    return KLTemperatureCorrection(params.temperature, params.strength, params.tint);
}

using TemperatureJobs = KLWidgetAdjustmentRows::Jobs<KLTemperatureCorrection, &TemperatureOf>;

const KLWidgetAdjustmentRow& TemperatureRow()
{
    static const KLWidgetAdjustmentRow row{
        {15, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLTemperatureWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), TemperatureRecord::Role(Adjustment::SessionRecordRole)},
        TemperatureJobs::ImageJob,
        TemperatureJobs::QImageJob};
    return row;
}
} // namespace

KLTemperature::KLTemperature()
    : KLWidgetAdjustment(tr("Color temperature"), Adjustment::TemperatureID, TemperatureRow())
{
}

void KLTemperature::OnValueChangedFromUser(QString sessionID)
{
    // Index 1 is the second entry of the role list in TemperatureRow, after the mark role;
    // reordering that list means changing the constant too.
    OnRoleChangedFromUser(TemperatureRecordIndex, sessionID);
}
