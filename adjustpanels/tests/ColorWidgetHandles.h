#pragma once
// The seven colour settings widgets behind one handle, so that a test table
// can name a widget by a word: the widget (in dialog mode), its record as
// bytes both ways, and the order of its three change signals.

#include "ColorAdjustmentSupport.h"
#include "HistogramWidgetFixture.h"
#include "KLBlackAndWhiteWidget.h"
#include "KLColorEnhancerWidget.h"
#include "KLColorizeWidget.h"
#include "KLPhotoFilterWidget.h"
#include "KLTemperatureWidget.h"
#include "KLThresholdWidget.h"
#include "KLTintWidget.h"

#include <functional>
#include <memory>

namespace ColorAdjustmentTest
{
struct WidgetHandle
{
    std::shared_ptr<KLAdjustmentWidget> widget;
    std::shared_ptr<QObject> recorder;
    // The recorded signal names ("about", "value", "data") since the last call.
    std::function<QStringList()> take;
    std::function<QByteArray()> value;
    std::function<void(const QByteArray&)> set;
    std::function<QByteArray()> defaults;
};

template <class Widget>
WidgetHandle MakeHandle(bool dialog)
{
    WidgetHandle handle;
    auto widget = std::make_shared<Widget>(dialog);
    auto recorder = std::make_shared<HistogramWidgetTest::Order<Widget>>(*widget);
    handle.widget = widget;
    handle.recorder = recorder;
    Widget* raw = widget.get();
    auto* order = recorder.get();
    handle.take = [order] { return order->Take(); };
    handle.value = [raw] { return BytesOf(raw->GetValue()); };
    handle.set = [raw](const QByteArray& bytes) { raw->SetValue(RecordOf<typename Widget::Params>(bytes)); };
    handle.defaults = [] { return BytesOf(typename Widget::Params()); };
    return handle;
}

// "tint", "photo filter", "colorize", "black and white", "threshold",
// "colour enhancer", "temperature".
inline WidgetHandle HandleOf(const QString& kind, bool dialog = true)
{
    if (kind == QLatin1String("tint"))
        return MakeHandle<KLTintWidget>(dialog);
    if (kind == QLatin1String("photo filter"))
        return MakeHandle<KLPhotoFilterWidget>(dialog);
    if (kind == QLatin1String("colorize"))
        return MakeHandle<KLColorizeWidget>(dialog);
    if (kind == QLatin1String("black and white"))
        return MakeHandle<KLBlackAndWhiteWidget>(dialog);
    if (kind == QLatin1String("threshold"))
        return MakeHandle<KLThresholdWidget>(dialog);
    if (kind == QLatin1String("colour enhancer"))
        return MakeHandle<KLColorEnhancerWidget>(dialog);
    return MakeHandle<KLTemperatureWidget>(dialog);
}

// n times the three change signals in their order.
inline QStringList Notified(int n)
{
    QStringList order;
    for (int i = 0; i < n; ++i)
        order << QStringLiteral("about") << QStringLiteral("value") << QStringLiteral("data");
    return order;
}
} // namespace ColorAdjustmentTest
