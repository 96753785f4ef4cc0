#pragma once
// The settings page of what a batch does by itself on five kinds of trouble
// (ask, stop, skip, and overwrite for name conflicts). The batch manager owns
// the policies; the page shows them and writes them on Accept.

#include "KLBatchManager.h"
#include "gui_export.h"

#include <QtWidgets/QWidget>

class GUI_EXPORT KLBatchExceptionPolicies : public QWidget
{
    Q_OBJECT
public:
    explicit KLBatchExceptionPolicies(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLBatchExceptionPolicies() override;

public slots:
    // Writes the five selected policies to the batch manager.
    void Accept();
    // Shows the batch manager's policies again.
    void Reject();

private slots:
    void OnInputPolicyChanged(KLBatchManager::InputPolicy policy);
    void OnOutputPolicyChanged(KLBatchManager::OutputPolicy policy);
    void OnProcessingPolicyChanged(KLBatchManager::ProcessingPolicy policy);
    void OnNamingPolicyChanged(KLBatchManager::NamingPolicy policy);
    void OnWriteToFormatPolicyChanged(KLBatchManager::WriteToFormatPolicy policy);

private:
    class Private;
    Private* d;
};
