#pragma once

#include <QtCore/QFutureWatcher>

class KLOperationProgressDlg;

namespace Ui
{
class OperationProgress;
}

class KLOperationProgressDlgPrivate
{
public:
    Ui::OperationProgress* form = nullptr;
    bool autoAccept = true;
};

class KLOperationProgressPrivate
{
public:
    int startTimer = -1;
    int waitTimer = -1;
    // Whether the start timer set the application's wait cursor.
    bool waitCursor = false;
    QFutureWatcher<void>* watcher = nullptr;
};
