/*
 * Supplies the brightness and contrast adjustment as a row for KLWidgetAdjustment. Its jobs do not
 * run the transformation on the pixels directly but through a tone table made from it.
 */
#include "KLBrightnessContrast.h"

#include "KLAdjustmentConstants.h"
#include "KLAdjustmentToneTable.h"
#include "KLBrightnessContrastWidget.h"
#include "KLToneTransformations.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using BrightnessContrastRecord = KLWidgetAdjustmentRows::Record<KLBrightnessContrastWidget>;
// The transformation computes in doubles per pixel; its table gives the same
// bytes for a lookup per channel.
using BrightnessContrastTable = KLAdjustmentToneTable<KLBrightnessContrastTransformation>;

// Brightness and contrast are fixed once the table is made, so a changed record needs a new table,
// which comes with the next job.
BrightnessContrastTable BrightnessContrastOf(const KLWidgetAdjustmentRows::Values& values)
{
    const KLBrightnessContrastWidget::Params params =
        BrightnessContrastRecord::Read(values.value(Adjustment::SessionRecordRole));
    return BrightnessContrastTable(KLBrightnessContrastTransformation(params.brightness, params.contrast));
}

using BrightnessContrastJobs = KLWidgetAdjustmentRows::Jobs<BrightnessContrastTable, &BrightnessContrastOf>;

const KLWidgetAdjustmentRow& BrightnessContrastRow()
{
    // Entry 7 has no separator of its own. Its format ends in two spaces, which Create keeps in
    // the menu text, so code that compares the text with the plain name finds a difference.
    static const KLWidgetAdjustmentRow row{
        {7, KLAdjustmentMenuEntry::NoSeparator, int(Qt::CTRL | Qt::ALT | Qt::Key_Minus), "%1  "},
        &KLWidgetAdjustmentRows::CreateWidget<KLBrightnessContrastWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), BrightnessContrastRecord::Role(Adjustment::SessionRecordRole)},
        BrightnessContrastJobs::ImageJob,
        BrightnessContrastJobs::QImageJob};
    return row;
}
} // namespace

KLBrightnessContrast::KLBrightnessContrast()
    : KLWidgetAdjustment(tr("Brightness Contrast"), Adjustment::BrightnessContrastID, BrightnessContrastRow())
{
}
