#pragma once
// The batch view's private part: the two forms, the run and its session, the
// batch log, batch files, the style and effect panel and the input panel.

#include "KLBatchManager.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchView.h"
#include "KLSharedImage.h"

#include "ui_BatchDocument.h"
#include "ui_BatchProcessinContent.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

class QStandardItemModel;
class KLBatchDocument;
class KLBatchPreview;
class KLStyle;
class KLStyleGroup;
class KLStyleProxy;

class KLBatchView::Private
{
public:
    // The id of the style behind the "<Current style>" entry.
    static const char* const CurrentStyleId;
    // Item data role of the group and style ids.
    static const int IdRole = Qt::UserRole + 1;

    explicit Private(KLBatchView* owner);
    ~Private();

    // Construction steps (view.cpp, inputs.cpp, styles.cpp).
    void BuildPages();
    void SetUpInputPanel();
    void SetUpStylePanel();
    void ConnectButtons();
    void Release();

    // The run (view.cpp).
    void Run();
    void ConnectSession();
    void StartProcessing();
    void ShowProcessingPage();
    void ShowSettingsPage();
    void Stop();
    void EndRun(bool terminated, bool aborted);
    void PreviewOutputSettings(KLBatchPreview* preview) const;
    // The processing preview's label names the file whose picture it shows,
    // cut in the middle to the preview's width.
    void ShowProcessingName(const QString& path);
    void AppendConsole(const QString& text);
    enum Question
    {
        InputQuestion,
        OutputQuestion,
        ProcessingQuestion,
        NamingQuestion,
        WriteToFormatQuestion
    };
    // The policy values that the answers Retry, Overwrite, Skip and Stop of a
    // question send; -1 where the question does not offer the answer.
    struct Answers
    {
        int retry;
        int overwrite;
        int skip;
        int stop;
    };
    static Answers AnswersOf(Question question);
    void Ask(Question question);
    void CountError(int action, const QString& inputFile, const QString& outputFile, int errorCode);

    // The batch log (log.cpp).
    QString MakeLogFileName();
    void OpenLog();
    void AddLogRecord(const QStringList& fields);
    void CloseLog(bool terminated);

    // Batch files (files.cpp).
    QString GetBatchFolder() const;
    bool SaveBatch();
    bool SaveBatchAs();
    void LoadBatch();
    bool WriteBatch(const QString& path);
    void MarkModified();

    // Style and effect panel (styles.cpp).
    void FillGroups();
    void AppendGroupEntry(KLStyleGroup* group);
    void DisconnectListedStyles();
    void ConnectStyle(KLStyle* style, bool on);
    void AppendStyleRow(KLStyle* style);
    int FindStyleRow(const QString& id) const;
    void SaveCurrentStyle();
    void SelectStyleRow(int row);
    void SetEffectWidget(QWidget* widget);
    void ConnectStyleSelection(bool on);
    void ConnectEffectsProxy(bool on);

    // Input panel (inputs.cpp).
    void RebuildInputButtons(const QList<QAction*>& actions);
    void RemoveSelectedInput();
    void RefreshInputs(bool ignoreModificationTime);
    QModelIndex FindVisibleInputIndex(void* key) const;
    void UpdateInputCount();
    void UpdateRunButton();
    void ConnectDocument(bool on);

    KLBatchView* m_pOwner;
    KLBatchDocument* m_pDocument = nullptr;
    Ui::BatchDocument m_settings;
    Ui::BatchProcessinContent m_processing;
    int m_repaintTimer = -1;
    QStandardItemModel* m_pStylesModel = nullptr;
    KLStyleProxy* m_pEffectsProxy = nullptr;
    KLStyleProxy* m_pProcessingProxy = nullptr;
    KLStyle* m_pCurrentStyle = nullptr;
    bool m_currentStyleEdited = false;
    KLBatchManager::KLBatchSession* m_pSession = nullptr;
    bool m_running = false;
    QWidget* m_pSettingsPage = nullptr;
    QWidget* m_pProcessingPage = nullptr;
    int m_startTimer = -1;
    // Why the server's pipe has no socket, as the console last told it.
    QString m_shownPipeProblem;
    QString m_inputFile;
    QString m_outputFile;
    int m_errorCode = 0;
    QFile m_logFile;
    int m_logRecords = 0;
    QDateTime m_startTime;
    QDateTime m_finishTime;
    int m_pendingErrors = 0;
    int m_errors = 0;
    int m_processed = 0;
    KLSharedImage<QImage> m_previewImage;
};
