#pragma once
// Support for the settings widget tests (ImageOperationTestSupport.h) over the
// adjustment widgets: the tile store for one test, a shorter progress time-out
// while a test runs, a widget whose computation waits at a gate (and stops
// when told to, as the real ones do), and the closing of the modal progress
// dialog when it turns up.

#include "ImageOperationTestSupport.h"
#include "KLAdjustmentWidget.h"
#include "private/KLAdjustmentWidgetTiming.h"

using AdjustmentWidgetFixture = ImageOperationTest::WidgetFixture;

class GateWidget : public ImageOperationTest::GateWidgetOf<KLAdjustmentWidget>
{
public:
    explicit GateWidget(bool dialog)
        : GateWidgetOf(dialog, QStringLiteral("Gate"))
    {
    }

    void StartJobWatching(QFutureWatcher<Image>* watcher) override { StartGate(watcher); }
};

using ProgressDialogCloser = ImageOperationTest::ProgressCloser<GateWidget>;
