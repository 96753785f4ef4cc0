#pragma once
// The view of one batch inside a sub-window of the document area: its inputs,
// style and output settings, and the run of the batch. It has two pages that
// take turns: the settings of the batch and, while it runs, its progress with
// a console, a preview of the file in progress and the run's buttons.

#include "gui_export.h"

#include <QtCore/QItemSelection>
#include <QtWidgets/QWidget>

class QAction;
class KLBatchDocument;
class KLStyleGroup;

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
    // The batch last set goes with the view; a running batch is not cancelled.
    ~KLBatchView() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Processing while the processing page shows a session's run.
    BatchState GetCurrentState() const;
    KLBatchDocument* GetDocument() const;
    // False when nothing was written.
    bool Save();
    // The view owns the document from here on; null leaves it without one.
    void SetDocument(KLBatchDocument* document);
    // Asks the running session to cancel; does not wait.
    void StopProcessing();
    // The effect stack into the document's style.
    void SyncStyle();
    // The document's style into the effect stack.
    void UpdateStyle();

signals:
    void Close();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnInputActionRegistered(QAction* pAction, int index);
    void OnInputActionUnregistered(QAction* pAction);
    void OnDocumentNameChanged(const QString& name);
    void OnInputThumbnailReady(void* key);
    void OnInputSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnInputDataChanged();
    void OnInputRemove();
    void OnInputRefresh();
    void OnNewGroupRegistered(const QString& id);
    void OnNewStyleRegistered(const QString& id);
    void OnStyleUnregistered(const QString& id);
    void OnGroupUnregistered(const QString& id);
    void OnGroupIndexChanged(int index);
    void OnStyleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnEffectSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnStyleNameChanged(const QString& newName);
    void OnStyleGroupChanged(KLStyleGroup* pNewGroup);
    void OnAddEffect();
    void OnRemoveEffect();
    void OnCurrentStyleChanged();
    void OnBatchSave();
    void OnBatchSaveAs();
    void OnBatchLoad();
    void OnBatchClear();
    void OnRun();
    void OnFinished();
    void OnPaused();
    void OnResumed();
    void OnCancelled();
    void OnAborted();
    void OnProcessingClose();
    void OnProcessingPause();
    void OnProcessingStop();
    void OnProcessingResume();
    void OnProgressRangeChanged(int minimum, int maximum);
    void OnProgress(int value);
    void OnFileInProgress(const QString& path);
    void OnFileProcessed(const QString& inputFileName, const QString& outputFileName);
    void OnLogMessage(const QString& text);
    void OnProcessError(const QString& inputFileName, const QString& outputFileName, int action, int errorCode);
    void OnOutputPathChanged();
    void OnDocumentStateChanged(int state);
    void OnInputRowsRemoved();
    void OnInputRowsInserted();
    void OnInputQuestion();
    void OnOutputQuestion();
    void OnProcessingQuestion();
    void OnNamingQuestion();
    void OnWriteToFormatQuestion();
    void OnPreviewHasLoaded(const QImage& img);
    void OnOutputTransformationChanged();
    void OnOutputCropChanged();
    void OnSettingsTransformationChanged();
    void OnSettingsCropChanged();

private:
    class Private;
    Private* d;
};
