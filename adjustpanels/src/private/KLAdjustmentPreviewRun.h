#pragma once
// The one preview run of the settings widgets (KLAdjustmentWidget::StartPreview
// and RunPreview): a concrete widget copies its parameters into its data
// record on the GUI thread, and its Process builds its transformation and
// hands it to RunPreview on the pool thread.

#include "KLAdjustmentProcessingTemplate.h"
#include "KLAdjustmentWidget.h"

#include "KLParallelFor.h"

#include <QtCore/QFutureWatcher>

#include <algorithm>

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
    ReportReducedFirst(data, [&transformation](KLRGBA32i* pixels, int count) {
        T bound(transformation);
        bound.SetProcessingBuffer(pixels);
        // Blocks as large as a tile's share, for the same reason.
        constexpr int block = 1024;
        KLParallelFor((count + block - 1) / block, [&bound, count](int b) {
            KLTransformIndices(bound, b * block, std::min(count, (b + 1) * block));
        });
    });
    TakeViewAreaFirst(processing, data);
    return processing.Process(std::move(data));
}
