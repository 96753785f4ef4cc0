/*
 * Per-dialog state: the result, an event loop pointer and the window placer.
 */
#pragma once

#include "KLWindowPlacement.h"

class QEventLoop;

class KLDialogPrivate
{
public:
    int result = 0;
    QEventLoop* runningLoop = nullptr;
    KLWindowPlacement placement;
};
