#pragma once
// A long operation: Process runs on the global thread pool while the caller
// waits in the modal progress dialog, which stays transparent until the
// application's progress time-out has passed.

#include "gui_export.h"

#include "KLOperationProgressDlg.h"

class KLOperationProgressPrivate;

class GUI_EXPORT KLOperationProgress : public KLOperationProgressDlg
{
    Q_OBJECT
public:
    explicit KLOperationProgress(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Waits for the work.
    ~KLOperationProgress() override;

    // 1 when the work finished, 0 when the dialog was cancelled; after a
    // cancel the work may still run until WaitForFinished.
    int Execute();
    // Blocks until Process has returned.
    void WaitForFinished();

    // The work, run on a pool thread; whatever it throws is logged. A
    // subclass whose Process reads its own members must call WaitForFinished
    // in its own destructor: this destructor runs after those members died.
    virtual void Process() = 0;

signals:
    void ChangeRange(int minValue, int maxValue);
    void ChangedValue(int value);

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnFinished();
    void OnDialogFinished(int result);

private:
    KLOperationProgressPrivate* const d;
};
