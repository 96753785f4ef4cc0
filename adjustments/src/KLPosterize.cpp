#include "KLPosterize.h"

#include "KLAdjustmentConstants.h"
#include "KLPosterizeWidget.h"
#include "KLToneTransformations.h"
#include "private/KLWidgetAdjustmentRows.h"

#include <QtCore/QtGlobal>

namespace
{
constexpr int PosterizeRole = 1;

// 2 when absent; a value that is no number reads as 0.
int PosterizeLevelsOf(const QVariant& value)
{
    return value.isValid() ? value.toInt() : 2;
}

QVariant PosterizeFromWidget(QWidget* widget)
{
    auto* posterize = qobject_cast<KLPosterizeWidget*>(widget);
    return posterize ? QVariant(posterize->GetPosterize()) : QVariant();
}

void PosterizeToWidget(QWidget* widget, const QVariant& value)
{
    if (auto* posterize = qobject_cast<KLPosterizeWidget*>(widget))
        posterize->SetPosterize(PosterizeLevelsOf(value));
}

// A stored count reaches the jobs as the widget would show it: the
// transformation has no levels below 2 and keeps its level indices in bytes.
KLPosterizeTransformation PosterizeTransformationOf(const KLWidgetAdjustmentRows::Values& values)
{
    return KLPosterizeTransformation(qBound(2, PosterizeLevelsOf(values.value(PosterizeRole)), 255));
}

using PosterizeJobs = KLWidgetAdjustmentRows::Jobs<KLPosterizeTransformation, &PosterizeTransformationOf>;

const KLWidgetAdjustmentRow& PosterizeRow()
{
    static const KLWidgetAdjustmentRow row{
        {21, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        &KLWidgetAdjustmentRows::CreateWidget<KLPosterizeWidget>,
        {{PosterizeRole, QVariant(4), SIGNAL(PosterizeChanged()), &PosterizeFromWidget, &PosterizeToWidget},
         KLWidgetAdjustmentRows::MarkRole()},
        PosterizeJobs::ImageJob,
        PosterizeJobs::QImageJob};
    return row;
}
} // namespace

KLPosterize::KLPosterize()
    : KLWidgetAdjustment(tr("Posterize"), Adjustment::PosterizeID, PosterizeRow())
{
}
