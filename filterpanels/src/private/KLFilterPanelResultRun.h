#pragma once
// The preview computation of the widgets whose processing gives more than the
// layer image (the shadows' offsets and inner mask, the refined selection's
// place): a processing object of the widget's data guard and stop flag whose
// progress reaches the widget queued, and its whole result.

#include "KLFilterWidgetBase.h"

#include <utility>

namespace KLFilterPanelResultRun
{
template <class Processing, class Data>
auto Run(KLFilterWidgetBase* widget, QReadWriteLock& guard, bool& stop, Data data)
{
    Processing processing(guard, stop);
    QObject::connect(&processing, &KLAdjustmentProcessing::RangeChanged, widget,
                     &KLFilterWidgetBase::ProgressRangeChanged, Qt::QueuedConnection);
    QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged, widget,
                     &KLFilterWidgetBase::ProgressValueChanged, Qt::QueuedConnection);
    return processing.run(std::move(data));
}
} // namespace KLFilterPanelResultRun
