#pragma once

#include "KLDialogPlacement.h"

class QEventLoop;

class KLDialogPrivate
{
public:
    int result = 0;
    QEventLoop* runningLoop = nullptr;
    KLDialogPlacement placement;
};
