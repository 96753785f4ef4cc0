#pragma once
// The state of a filter settings widget (KLFilterWidgetBase.h).

#include "KLFilterWidgetBase.h"

#include <QtCore/QReadWriteLock>

#include <memory>

namespace Ui
{
class FilterDialogBase;
}

class KLFilterWidgetBasePrivate
{
public:
    using Image = KLFilterWidgetBase::Image;

    QReadWriteLock dataGuard;
    Image sourceImage;
    Image selection;
    Image mask;
    QRect selectionBoundingRect;
    QPoint selectionOffset;
    QPoint maskOffset;
    bool maskType = false;
    bool processing = false;
    bool newData = false;
    bool cancelProcessing = false;
    int progressTimer = -1;
    int restartTimer = -1;
    // -2 while the wait runs its progress dialog: a wait asked meanwhile is
    // answered as pending.
    int waitTimer = -1;
    bool progressShown = false;
    int progressMin = 0;
    int progressMax = 0;
    int progressValue = 0;
    bool dialog = false;
    // Built in dialog mode only.
    std::unique_ptr<Ui::FilterDialogBase> frame;
};
