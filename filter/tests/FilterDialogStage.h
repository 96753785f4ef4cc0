#pragma once
// The stage of the filter dialog tests (ImageOperationTestSupport.h) with the
// "Filter" menu, a gaussian blur filter whose dialog may hold a gated widget,
// and the closing of modal boxes when they turn up.

#include "FilterTestSupport.h"
#include "ImageOperationTestSupport.h"
#include "KLFilterConstants.h"
#include "KLFilterWidget.h"
#include "KLGaussianBlurFilter.h"
#include "KLHighPassFilter.h"

#include <memory>

namespace FilterTest
{
class DialogStage : public ImageOperationTest::DialogStage
{
public:
    DialogStage()
        : ImageOperationTest::DialogStage(VNMenuManager::FilterMenu, QStringLiteral("Filter"), &Pattern)
    {
    }
};

// A filter widget whose computation fills the source with its marker once the
// gate lets it through (or throws, when asked); told to stop, it returns at once.
class GatedFilterWidget : public ImageOperationTest::GateWidgetOf<KLFilterWidget>
{
public:
    GatedFilterWidget()
        : GateWidgetOf(true, QStringLiteral("Gated"))
    {
        marker = 0xFF00FF00u;
    }

    void StartWatching(QFutureWatcher<Image>* watcher) override { StartGate(watcher); }
};

// The gaussian blur filter with the gated widget in its dialog.
class GatedGaussianBlurFilter : public KLGaussianBlurFilter
{
public:
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override
    {
        if (session != Filter::BaseSessionID)
            return KLGaussianBlurFilter::CreateSessionWidget(session);
        gated = new GatedFilterWidget;
        SetSessionWidget(session, gated);
        return gated;
    }
    GatedFilterWidget* gated = nullptr;
};

template <class T>
std::unique_ptr<T> DialogFilter()
{
    auto filter = std::make_unique<T>();
    filter->CreateMenuAction();
    filter->CreateBaseSession();
    return filter;
}

using ImageOperationTest::ModalCloser;
// What a filter's processing makes of input with the values its settings
// widget shows: the reference a dialog's result is compared with.
template <class Processing, class Widget, class Data>
Image RunWithWidgetValues(const KLFilterInput& input, QWidget* widget)
{
    QReadWriteLock guard;
    bool stop = false;
    Data data;
    static_cast<KLFilterInput&>(data) = input;
    using Params = decltype(qobject_cast<Widget*>(widget)->GetValue());
    static_cast<Params&>(data) = qobject_cast<Widget*>(widget)->GetValue();
    return Processing(guard, stop).run(data);
}

// The same for the high pass, whose processing keeps a blur cache.
inline Image RunHighPassWithWidgetValues(const KLFilterInput& input, QWidget* widget)
{
    QReadWriteLock guard;
    QReadWriteLock cacheLock;
    bool stop = false;
    double cachedRadius = -1.0;
    Image cached;
    KLHighPassProcessing::HighPassData data;
    static_cast<KLFilterInput&>(data) = input;
    static_cast<KLHighPassProcessing::Params&>(data) = qobject_cast<KLHighPassWidget*>(widget)->GetValue();
    return KLHighPassProcessing(guard, stop, cacheLock, cachedRadius, cached).run(data);
}
} // namespace FilterTest
