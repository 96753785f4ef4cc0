/*
 * Describes gamma correction as one static row for KLWidgetAdjustment, so the class itself adds
 * only its title and identifier. The row ties a single session value, 1.0 by default, to the
 * widget's GammaChanged signal and to the functions that read and write the widget. The jobs build
 * their transformation from that same stored value.
 */
#include "KLGammaCorrection.h"

#include "KLAdjustmentConstants.h"
#include "KLGammaCorrectionWidget.h"
#include "KLToneTransformations.h"
#include "private/KLWidgetAdjustmentRows.h"

namespace
{
constexpr int GammaRole = 1;

// 1.0 when absent; a value that is no number reads as 0, which the
// transformation takes as 0.01.
double GammaOf(const QVariant& value)
{
    return value.isValid() ? value.toReal() : 1.0;
}

// A widget of another class gives an invalid QVariant, which GammaOf later reads as 1.0.
QVariant GammaFromWidget(QWidget* widget)
{
    auto* gamma = qobject_cast<KLGammaCorrectionWidget*>(widget);
    return gamma ? QVariant(gamma->GetGamma()) : QVariant();
}

void GammaToWidget(QWidget* widget, const QVariant& value)
{
    if (auto* gamma = qobject_cast<KLGammaCorrectionWidget*>(widget))
        gamma->SetGamma(GammaOf(value));
}

KLGammaCorrectionTransformation GammaTransformationOf(const KLWidgetAdjustmentRows::Values& values)
{
    return KLGammaCorrectionTransformation(GammaOf(values.value(GammaRole)));
}

using GammaJobs = KLWidgetAdjustmentRows::Jobs<KLGammaCorrectionTransformation, &GammaTransformationOf>;

const KLWidgetAdjustmentRow& GammaCorrectionRow()
{
    // Built on the first call and then shared, so the reference handed to the base class stays
    // valid.
    static const KLWidgetAdjustmentRow row{
        {8, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLGammaCorrectionWidget>,
        {{GammaRole, QVariant(1.0), SIGNAL(GammaChanged()), &GammaFromWidget, &GammaToWidget},
         KLWidgetAdjustmentRows::MarkRole()},
        GammaJobs::ImageJob,
        GammaJobs::QImageJob};
    return row;
}
} // namespace

KLGammaCorrection::KLGammaCorrection()
    : KLWidgetAdjustment(tr("Gamma Correction"), Adjustment::GammaCorrectionID, GammaCorrectionRow())
{
}
