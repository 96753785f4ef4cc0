#pragma once
// The state of an adjustment settings widget (KLAdjustmentWidget.h).

#include "KLAdjustmentWidget.h"

#include <QtCore/QReadWriteLock>

#include <memory>

namespace Ui
{
class AdjustmentDialogBase;
}

class KLAdjustmentWidgetPrivate
{
public:
    using Image = KLAdjustmentWidget::Image;

    QReadWriteLock dataGuard;
    Image sourceImage;
    Image adjustedImage;
    Image selectionImage;
    QRect selectionBoundingRect;
    QPoint selectionOffset;
    bool processing = false;
    bool newData = false;
    QFutureWatcher<Image>* watcher = nullptr;
    int progressTimer = -1;
    int restartTimer = -1;
    int waitTimer = -1;
    bool progressShown = false;
    int progressMin = 0;
    int progressMax = 0;
    int progressValue = 0;
    bool dialog = false;
    // Built in dialog mode only.
    std::unique_ptr<Ui::AdjustmentDialogBase> ui;
    bool cancelProcessing = false;
};
