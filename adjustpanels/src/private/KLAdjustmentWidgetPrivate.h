#pragma once
// The state of an adjustment settings widget (KLAdjustmentWidget.h) beyond the
// operation widget's: its dialog form.

#include "KLAdjustmentWidget.h"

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
};
