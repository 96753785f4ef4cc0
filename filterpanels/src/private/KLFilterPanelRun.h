#pragma once
// The preview computation every filter settings widget runs: the processing
// input filled from the widget's source, selection and their geometry, and a
// processing object of the widget's data guard and stop flag (and whatever
// else its constructor takes) whose progress reaches the widget queued.

#include "KLFilterWidgetBase.h"

#include <utility>

namespace KLFilterPanelRun
{
// The source, the selection and their geometry into data.
template <class Data>
void FillInput(const KLFilterWidgetBase& widget, Data& data)
{
    data.source = widget.SourceImage();
    data.selection = widget.GetSelection();
    data.selectionOffset = widget.GetSelectionOffset();
    data.selectionRect = widget.GetSelectionBoundingRect();
}

template <class Processing, class Data, class... Extra>
KLFilterWidgetBase::Image Run(KLFilterWidgetBase* widget, QReadWriteLock& guard, bool& stop, Data data,
                              Extra&... extra)
{
    Processing processing(guard, stop, extra...);
    QObject::connect(&processing, &KLAdjustmentProcessing::RangeChanged, widget,
                     &KLFilterWidgetBase::ProgressRangeChanged, Qt::QueuedConnection);
    QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged, widget,
                     &KLFilterWidgetBase::ProgressValueChanged, Qt::QueuedConnection);
    return processing.run(std::move(data));
}
} // namespace KLFilterPanelRun
