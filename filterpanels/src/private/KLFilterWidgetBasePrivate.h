#pragma once
// The state of a filter settings widget (KLFilterWidgetBase.h) beyond the
// operation widget's: its dialog frame and the layer's mask.

#include "KLFilterWidgetBase.h"

#include <memory>

namespace Ui
{
class FilterDialogBase;
}

class KLFilterWidgetBasePrivate
{
public:
    using Image = KLFilterWidgetBase::Image;

    Image mask;
    QPoint maskOffset;
    bool maskType = false;
    // Built in dialog mode only.
    std::unique_ptr<Ui::FilterDialogBase> frame;
};
