#pragma once
// Support for the filter settings widget tests (ImageOperationTestSupport.h):
// the tile store for one test, a shorter progress time-out while a test runs,
// a widget whose computation waits at a gate (and stops when told to, as the
// real ones do, or throws when asked), and the closing of the modal progress
// dialog when it turns up.

#include "ImageOperationTestSupport.h"
#include "KLFilterWidget.h"

using FilterWidgetFixture = ImageOperationTest::WidgetFixture;

class GateFilterWidget : public ImageOperationTest::GateWidgetOf<KLFilterWidget>
{
public:
    explicit GateFilterWidget(bool dialog)
        : GateWidgetOf(dialog, QStringLiteral("Gate"))
    {
    }

    void StartWatching(QFutureWatcher<Image>* watcher) override { StartGate(watcher); }
};

using FilterProgressCloser = ImageOperationTest::ProgressCloser<GateFilterWidget>;
