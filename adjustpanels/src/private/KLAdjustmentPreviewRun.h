#pragma once
// The one preview run of the settings widgets (KLAdjustmentWidget::StartPreview
// and RunPreview): a concrete widget copies its parameters into its data
// record on the GUI thread, and its Process builds its transformation and
// hands it to RunPreview on the pool thread.

#include "KLAdjustmentProcessingTemplate.h"
#include "KLAdjustmentWidget.h"

#include <QtCore/QFutureWatcher>

template <class Widget, class Data>
void KLAdjustmentWidget::StartPreview(QFutureWatcher<Image>* watcher, Image (Widget::*process)(Data), Data data)
{
    FillPreviewData(data);
    Widget* widget = static_cast<Widget*>(this);
    StartStaged(watcher, [widget, process, data]() { return (widget->*process)(data); });
}

template <class T>
KLAdjustmentWidget::Image KLAdjustmentWidget::RunPreview(const T& transformation, KLAdjustmentProcessing::JobData data)
{
    KLAdjustmentProcessingTemplate<T> processing(GetDataGuard(), GetNewData(), transformation);
    ConnectPreviewProgress(processing);
    TakeViewAreaFirst(processing, data);
    return processing.Process(std::move(data));
}
