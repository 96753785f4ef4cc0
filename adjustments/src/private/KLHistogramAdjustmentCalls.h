/*
 * Lets code that knows only a QWidget hand images to a settings widget's histogram and refresh it,
 * through a table of three functions that ignore a widget of any other class.
 */
#pragma once
// The histogram calls (KLHistogramAdjustment.h) of a settings widget class
// with AttachQImage, AttachRGB32iImage and UpdateHistogramm.

#include "KLHistogramAdjustment.h"

namespace KLHistogramAdjustmentCalls
{
template <class Widget>
const KLHistogramWidgetCalls& Of()
{
    // Each Widget class gets one table, built on first use and kept until the program ends.
    static const KLHistogramWidgetCalls calls{
        [](QWidget* widget, KLSharedImage<QImage>* image) {
            if (auto* typed = qobject_cast<Widget*>(widget))
                typed->AttachQImage(image);
        },
        [](QWidget* widget, KLSharedImage<KLHistogramWidgetCalls::Image>* image) {
            if (auto* typed = qobject_cast<Widget*>(widget))
                typed->AttachRGB32iImage(image);
        },
        [](QWidget* widget) {
            if (auto* typed = qobject_cast<Widget*>(widget))
                typed->UpdateHistogramm();
        }};
    return calls;
}
} // namespace KLHistogramAdjustmentCalls
