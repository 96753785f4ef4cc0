#pragma once
// The notification of a settings widget after a user change, in its fixed
// order: AboutUserParamsChanged(), the widget's own ValueChanged(), then
// DataChanged(), which schedules the preview.

#include "KLAdjustmentWidget.h"

namespace KLAdjustmentNotify
{
template <class Widget>
void Notify(Widget& widget)
{
    emit widget.AboutUserParamsChanged();
    emit widget.ValueChanged();
    emit widget.DataChanged();
}
} // namespace KLAdjustmentNotify
