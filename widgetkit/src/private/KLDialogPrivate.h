#pragma once

#include <QtCore/QPoint>

class QEventLoop;

class KLDialogPrivate
{
public:
    int result = 0;
    QEventLoop* runningLoop = nullptr;
    // The place computed as the dialog was shown, kept until the window
    // system has placed the window once.
    bool placing = false;
    QPoint placedAt;
};
