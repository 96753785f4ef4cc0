/*
 * Supplies the black and white adjustment as a row for KLWidgetAdjustment, which does the session
 * and menu work. A job reads the record from the session values and turns it into a
 * transformation.
 */
#include "KLBlackAndWhite.h"

#include "KLAdjustmentConstants.h"
#include "KLBlackAndWhiteWidget.h"
#include "KLToneTransformations.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
using BlackAndWhiteRecord = KLWidgetAdjustmentRows::Record<KLBlackAndWhiteWidget>;

// Type 4 grades by CIE lightness; the record gives the weights of its type.
KLBlackAndWhiteTransformation BlackAndWhiteOf(const KLWidgetAdjustmentRows::Values& values)
{
    const KLBlackAndWhiteWidget::Params params =
        BlackAndWhiteRecord::Read(values.value(Adjustment::SessionRecordRole));
    // Mode 4 makes the first argument true, any other mode false; the three weights are passed in
    // both cases.
    return KLBlackAndWhiteTransformation(params.mode == 4, params.GetR(), params.GetG(), params.GetB());
}

using BlackAndWhiteJobs = KLWidgetAdjustmentRows::Jobs<KLBlackAndWhiteTransformation, &BlackAndWhiteOf>;

const KLWidgetAdjustmentRow& BlackAndWhiteRow()
{
    // Built on the first call and kept until the program ends, because the base class holds only a
    // reference to it.
    static const KLWidgetAdjustmentRow row{
        {17, 16, int(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_B), "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLBlackAndWhiteWidget>,
        {KLWidgetAdjustmentRows::MarkRole(), BlackAndWhiteRecord::Role(Adjustment::SessionRecordRole)},
        BlackAndWhiteJobs::ImageJob,
        BlackAndWhiteJobs::QImageJob};
    return row;
}
} // namespace

KLBlackAndWhite::KLBlackAndWhite()
    : KLWidgetAdjustment(tr("Black & White"), Adjustment::BlackAndWhiteID, BlackAndWhiteRow())
{
}
