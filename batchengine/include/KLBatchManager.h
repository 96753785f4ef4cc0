#pragma once

#include "batchengine_export.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>

class QAction;
class QMimeData;
class KLBatchInputModel;
class KLBatchManagerPrivate;
class KLBatchSessionPrivate;

// The editor's single point of contact with batch processing: it runs the batch
// server program, keeps a pipe session to it, routes the server's reports to
// the batch sessions, keeps the exception policies and the registry of batch
// input actions and handlers.
class BATCHENGINE_EXPORT KLBatchManager : public QObject
{
    Q_OBJECT

public:
    enum InputPolicy : int
    {
        InputSkip = 0,
        InputStop = 1,
        InputAsk = 2
    };
    enum OutputPolicy : int
    {
        OutputSkip = 0,
        OutputStop = 1,
        OutputAsk = 2
    };
    enum ProcessingPolicy : int
    {
        ProcessingSkip = 0,
        ProcessingStop = 1,
        ProcessingAsk = 2
    };
    enum NamingPolicy : int
    {
        NamingOverwrite = 0,
        NamingSkip = 1,
        NamingStop = 2,
        NamingAsk = 3
    };
    enum WriteToFormatPolicy : int
    {
        WriteToFormatSkip = 0,
        WriteToFormatStop = 1,
        WriteToFormatAsk = 2
    };

    class KLBatchSession;
    class KLInputUpdateHandler;
    class KLInputDnDHandler;

    static void InitInstance(const QString& userDataFolder);
    static KLBatchManager* Instance();
    static void ReleaseInstance();
    // Tells whatever server answers on the batch pipe to quit; with wait, also
    // waits for the manager's own server process and kills it after 30 s.
    static void KillExistingBatchProcess(bool wait);
    // For tests: the server program to start instead of the one beside the
    // editor, and the reconnect interval in milliseconds. An empty program
    // restores the defaults.
    static void SetServerProgramForTesting(const QString& program, int reconnectInterval);

    InputPolicy GetInputPolicy() const;
    OutputPolicy GetOutputPolicy() const;
    ProcessingPolicy GetProcessingPolicy() const;
    NamingPolicy GetNamingPolicy() const;
    WriteToFormatPolicy GetWriteToFormatPolicy() const;
    void SetInputPolicy(InputPolicy policy);
    void SetOutputPolicy(OutputPolicy policy);
    void SetProcessingPolicy(ProcessingPolicy policy);
    void SetNamingPolicy(NamingPolicy policy);
    void SetWriteToFormatPolicy(WriteToFormatPolicy policy);

    // Null while the pipe is not connected to the server that the manager
    // started, unless that server has just started and awaits its first
    // connection: the session's messages then wait for it, and a server
    // lost meanwhile aborts the session.
    KLBatchSession* CreateBatchSession();
    bool IsAllowToCraeteSession() const;
    // Why the pipe to the server has no place for its socket, in words for
    // the user; empty when it has one.
    QString PipeProblem() const;

    void RegisterInputAction(QAction* action, int index);
    void UnregisterInputAction(QAction* action);
    QList<QAction*> GetInputActions() const;
    void RegisterInputUpdateHandler(KLInputUpdateHandler* handler);
    void UnregisterInputHandler();
    KLInputUpdateHandler* InputUpdateHandler() const;
    void RegisterDragAndDropHandler(KLInputDnDHandler* handler);
    void UnregisterDragAndDropHandler();
    KLInputDnDHandler* InputDragAndDropHandler() const;

signals:
    void InputActionRegistered(QAction* action, int index);
    void InputActionUnregistered(QAction* action);
    void InputPolicyChanged(KLBatchManager::InputPolicy policy);
    void OutputPolicyChanged(KLBatchManager::OutputPolicy policy);
    void ProcessingPolicyChanged(KLBatchManager::ProcessingPolicy policy);
    void NamingPolicyChanged(KLBatchManager::NamingPolicy policy);
    void WriteToFormatChanged(KLBatchManager::WriteToFormatPolicy policy);

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnInputActionDestroyed(QObject* object);
    void OnBatchSessionDestroyed(QObject* object);
    void OnIncomingMessage(QString msgName, QByteArray data);
    void OnServerError(QProcess::ProcessError error);
    void OnServerFinished(int exitCode);
    void OnPipeDown();
    void OnInputUpdateHandlerDestroyed(QObject* object);
    void OnDnDHandlerDestroyed(QObject* object);

private:
    explicit KLBatchManager(const QString& userDataFolder);
    ~KLBatchManager() override;

    friend class KLBatchManagerPrivate;
    friend class KLBatchSession;
    KLBatchManagerPrivate* const d;
};

// The editor-side handle of one batch run in the server.
class BATCHENGINE_EXPORT KLBatchManager::KLBatchSession : public QObject
{
    Q_OBJECT

public:
    ~KLBatchSession() override;

    // Sends the batch document's XML text with the manager's five policies;
    // always true.
    bool Process(const QString& document);
    void Pause();
    void Resume();
    void Cancel();
    void InputRespond(KLBatchManager::InputPolicy policy, bool remember);
    void OutputRespond(KLBatchManager::OutputPolicy policy, bool remember);
    void ProcessingRespond(KLBatchManager::ProcessingPolicy policy, bool remember);
    void NamingRespond(KLBatchManager::NamingPolicy policy, bool remember);
    void WriteToFormatRespond(KLBatchManager::WriteToFormatPolicy policy, bool remember);

signals:
    void Paused();
    void Resumed();
    void Cancelled();
    void Aborted();
    void Finished();
    void Progress(int done);
    void FileInProgress(QString inputFileName);
    void FileProcessed(QString inputFileName, QString outputFileName);
    void ProcessError(QString inputFileName, QString outputFileName, int action, int errorCode);
    void LogMessage(QString log);
    void ProgressRange(int minimum, int maximum);
    void InputQuestion();
    void OutputQuestion();
    void ProcessingQuestion();
    void NamingQuestion();
    void WriteToFormatQuestion();

private:
    KLBatchSession(const QString& id, KLBatchManager* manager);

    void SessionPaused();
    void SessionResumed();
    void SessionCancelled();
    void SessionAborted();
    void SessionFinished();
    void SessionProgress(int done);
    void SessionFileInProgress(const QString& inputFileName);
    void SessionProgress(const QString& inputFileName, const QString& outputFileName);
    void SessionError(const QString& inputFileName, const QString& outputFileName, int action, int errorCode);
    void SessionLog(const QString& log);
    void SessionProgressRange(int minimum, int maximum);
    void SessionInputQuestion();
    void SessionOutputQuestion();
    void SessionProcessingQuestion();
    void SessionNamingQuestion();
    void SessionWriteToFormatQuestion();

    friend class KLBatchManager;
    friend class KLBatchManagerPrivate;
    KLBatchSessionPrivate* const d;
};

// Brings one entry of a batch's input list up to date; offered by the tool that
// knows how files are read.
class BATCHENGINE_EXPORT KLBatchManager::KLInputUpdateHandler : public QObject
{
    Q_OBJECT

public:
    explicit KLInputUpdateHandler(QObject* parent);

public slots:
    void Update(KLBatchInputModel* pModel, const QModelIndex& id, bool ignoreModificationTime);

protected:
    virtual void UpdateImpl(KLBatchInputModel* pModel, const QModelIndex& id, bool ignoreModificationTime) = 0;
};

// Takes dropped files and folders into a batch's input list.
class BATCHENGINE_EXPORT KLBatchManager::KLInputDnDHandler : public QObject
{
    Q_OBJECT

public:
    explicit KLInputDnDHandler(QObject* parent);

    bool IsAccept(const QMimeData& data) const;
    void DropData(KLBatchInputModel* pModel, const QMimeData& data);

protected:
    virtual bool IsAcceptImpl(const QMimeData& data) const = 0;
    virtual void DropDataImpl(KLBatchInputModel* pModel, const QMimeData& data) = 0;
};

Q_DECLARE_METATYPE(KLBatchManager::InputPolicy)
Q_DECLARE_METATYPE(KLBatchManager::OutputPolicy)
Q_DECLARE_METATYPE(KLBatchManager::ProcessingPolicy)
Q_DECLARE_METATYPE(KLBatchManager::NamingPolicy)
Q_DECLARE_METATYPE(KLBatchManager::WriteToFormatPolicy)
