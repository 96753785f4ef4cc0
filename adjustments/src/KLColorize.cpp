/*
 * Supplies the colorize adjustment as a row for KLWidgetAdjustment, with a colour and an amount
 * read from the session's record.
 */
#include "KLColorize.h"

#include "KLAdjustmentConstants.h"
#include "KLColorModelTransformations.h"
#include "KLColorizeWidget.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using ColorizeRecord = KLWidgetAdjustmentRows::Record<KLColorizeWidget>;

KLColorizeTransformation ColorizeOf(const KLWidgetAdjustmentRows::Values& values)
{
    const KLColorizeWidget::Params params = ColorizeRecord::Read(values.value(Adjustment::SessionRecordRole));
    // QColor::rgba packs the colour into 8 bits per channel, alpha included, which is the form
    // handed to the pixel type.
    return KLColorizeTransformation(KLRGBA32i(params.color.rgba()), params.amount);
}

using ColorizeJobs = KLWidgetAdjustmentRows::Jobs<KLColorizeTransformation, &ColorizeOf>;

const KLWidgetAdjustmentRow& ColorizeRow()
{
    // Entry 11 brings a separator under key 10; the shortcut 0 means that Create sets none.
    static const KLWidgetAdjustmentRow row{
        {11, 10, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLColorizeWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), ColorizeRecord::Role(Adjustment::SessionRecordRole)},
        ColorizeJobs::ImageJob,
        ColorizeJobs::QImageJob};
    return row;
}
} // namespace

KLColorize::KLColorize()
    : KLWidgetAdjustment(tr("Colorize"), Adjustment::ColorizeID, ColorizeRow())
{
}
