#pragma once

class QEventLoop;

class KLDialogPrivate
{
public:
    int result = 0;
    QEventLoop* runningLoop = nullptr;
};
