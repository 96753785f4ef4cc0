#pragma once
// How long the settings widgets of the image operations let a computation run
// before they show progress: the application's progress time-out, unless a
// test has set another.

#include "gui_export.h"

namespace KLOperationWidgetTiming
{
GUI_EXPORT int ProgressTimeout();
// A negative value returns to the application's time-out.
GUI_EXPORT void SetProgressTimeout(int milliseconds);
} // namespace KLOperationWidgetTiming
