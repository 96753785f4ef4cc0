#pragma once
// The state of an adjustment settings widget (KLAdjustmentWidget.h) beyond the
// operation widget's: its dialog form and the running preview's future.

#include "KLAdjustmentWidget.h"

#include <QtCore/QFutureInterface>

#include <memory>

namespace Ui
{
class AdjustmentDialogBase;
}

class KLAdjustmentWidgetPrivate
{
public:
    // Built in dialog mode only.
    std::unique_ptr<Ui::AdjustmentDialogBase> ui;
    // The running computation's future, the view's area it finishes first
    // and how the view samples it: set on the GUI thread before it starts, read by it alone, and
    // replaced only once it ended (one computation runs at a time).
    QFutureInterface<KLAdjustmentWidget::Image> running;
    QRect runningViewArea;
    KLOperationWidget::ViewSampling runningSampling;
};
