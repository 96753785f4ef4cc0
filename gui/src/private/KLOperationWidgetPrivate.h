#pragma once
// The state of an image operation's settings widget (KLOperationWidget.h).

#include "KLOperationWidget.h"

#include <QtCore/QReadWriteLock>

class KLOperationWidgetPrivate
{
public:
    using Image = KLOperationWidget::Image;

    QReadWriteLock dataGuard;
    Image sourceImage;
    Image selection;
    QRect selectionBoundingRect;
    QPoint selectionOffset;
    QRect viewArea;
    QRect growthLimit;
    // The rectangles of the computation being started and of the last
    // finished result.
    QRect jobRect;
    QRect resultRect;
    KLOperationWidget::ViewSampling viewSampling;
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
    // The dialog frame's parts, in dialog mode only.
    QProgressBar* progress = nullptr;
    QWidget* content = nullptr;
};
