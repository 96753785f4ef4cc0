#pragma once
// How long the settings widgets of the image operations let a computation run
// before they show progress: the application's progress time-out, unless a
// test has set another.

#include "gui_export.h"

namespace KLOperationWidgetTiming
{
GUI_EXPORT int ProgressTimeout();
// How long a preview computes before its progress strip wakes: a preview is
// watched as it comes, so no longer than 300 ms, nor than the time-out above.
GUI_EXPORT int PreviewProgressTimeout();
// A negative value returns to the application's time-out.
GUI_EXPORT void SetProgressTimeout(int milliseconds);
} // namespace KLOperationWidgetTiming
