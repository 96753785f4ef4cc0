#pragma once
// The delayed progress dialog for work that runs elsewhere: whoever runs the
// work feeds the bar and ends the dialog (Accept, Reject or Done). It stays
// transparent under a wait cursor until the progress time-out has passed.

#include "gui_export.h"

#include "KLOperationProgressDlg.h"

class KLProgressMonitoringDlgPrivate;

class GUI_EXPORT KLProgressMonitoringDlg : public KLOperationProgressDlg
{
    Q_OBJECT
public:
    explicit KLProgressMonitoringDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLProgressMonitoringDlg() override;

    // Runs until someone ends the dialog and returns the result given; the
    // dialog is hidden afterwards.
    int Exec();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    KLProgressMonitoringDlgPrivate* const d;
};
