#pragma once
// The one preview run of the settings widgets (KLAdjustmentWidget::StartPreview
// and RunPreview): a concrete widget copies its parameters into its data
// record on the GUI thread, and its Process builds its transformation and
// hands it to RunPreview on the pool thread.

#include "KLAdjustmentProcessingTemplate.h"
#include "KLAdjustmentWidget.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>

template <class Widget, class Data>
void KLAdjustmentWidget::StartPreview(QFutureWatcher<Image>* watcher, Image (Widget::*process)(Data), Data data)
{
    FillPreviewData(data);
    watcher->setFuture(QtConcurrent::run(static_cast<Widget*>(this), process, std::move(data)));
}

template <class T>
KLAdjustmentWidget::Image KLAdjustmentWidget::RunPreview(const T& transformation, KLAdjustmentProcessing::JobData data)
{
    KLAdjustmentProcessingTemplate<T> processing(GetDataGuard(), GetNewData(), transformation);
    ConnectPreviewProgress(processing);
    return processing.Process(std::move(data));
}
