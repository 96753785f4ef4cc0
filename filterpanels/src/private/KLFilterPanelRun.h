#pragma once
// The preview computation every filter settings widget runs: the processing
// input filled from the widget's source, selection and their geometry (grown
// where the filter spreads pixels), and a
// processing object of the widget's data guard and stop flag (and whatever
// else its constructor takes) whose progress reaches the widget queued.

#include "KLFilterWidgetBase.h"

#include <utility>

namespace KLFilterPanelRun
{
// The source, the selection and their geometry into data, the selection's
// place on the rectangle the computation being started covers (the widget's
// JobRect, which it returns). A filter that spreads pixels grows the source
// to that rectangle on its computation's thread (Grown); for the others it is
// the source's own.
template <class Data>
QRect FillInput(const KLFilterWidgetBase& widget, Data& data)
{
    const QRect area = widget.JobRect();
    data.source = widget.SourceImage();
    data.selection = widget.GetSelection();
    data.selectionOffset = widget.GetSelectionOffset() - area.topLeft();
    data.selectionRect = widget.GetSelectionBoundingRect();
    return area;
}

// data with its source on a transparent image of area (source pixels).
template <class Data>
Data Grown(Data data, const QRect& area)
{
    data.source = KLOperationWidget::GrownSource(data.source, area);
    return data;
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
