#pragma once
// The view of one batch inside a sub-window of the document area: its inputs,
// style and output settings, and the run of the batch.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class KLBatchDocument;

class GUI_EXPORT KLBatchView : public QWidget
{
    Q_OBJECT
public:
    enum BatchState
    {
        Idle = 0,
        Processing = 1
    };

    explicit KLBatchView(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // The batch last set goes with the view.
    ~KLBatchView() override;

    BatchState GetCurrentState() const;
    KLBatchDocument* GetDocument() const;
    // False when nothing was written.
    bool Save();
    void SetDocument(KLBatchDocument* document);
    void StopProcessing();
    void SyncStyle();
    void UpdateStyle();

signals:
    void Close();

private:
    class Private;
    Private* d;
};
