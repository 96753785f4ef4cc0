#pragma once
// The server side of one batch run: takes the batch and the five exception
// policies, reads the batch and builds the list of input files on the pool,
// processes them one after the other in pool tasks, reports through its
// signals and obeys pause, resume, cancel and the answers to its questions.
// Its thread never waits for the pool's work.

#include "InputData.h"
#include "SaveResult.h"

#include "KLBatchMessage.h"
#include "KLBatchRoom.h"
#include "KLBatchServerLog.h"

#include <QtCore/QByteArray>
#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSharedPointer>

class KLBatchDocument;
class QThreadPool;
class ProcessFileShared;

class KLServerBatchSession : public QObject
{
    Q_OBJECT

public:
    enum State : int
    {
        New = 0,
        Building = 1,
        Processing = 2,
        Paused = 3,
        Cancelling = 5,
        Ended = 6,
        // The batch text is read, and the new run starts once a file of the
        // run before, cancelled, has stopped.
        Reading = 7
    };
    enum Request : int
    {
        RequestRun = 2,
        RequestPause = 3,
        RequestCancel = 5,
        RequestEnded = 6
    };

    // How the session's work stands beside other work of the process.
    enum class Standing
    {
        Even,
        // Queued before the work that is not.
        Ahead,
        // Its threads give way to the process's other threads when
        // processors are short (KLYieldThread): only in a pool of its own.
        Yielding
    };

    // Pool: where the session's work runs, the global pool when none. The
    // batches of its runs take room in batchRoom, as those of the client,
    // when it is given: a batch that does not fit there is refused before it
    // is read.
    explicit KLServerBatchSession(QObject* parent, QThreadPool* pool = nullptr, Standing standing = Standing::Even,
                                  QSharedPointer<KLBatchRoom> batchRoom = QSharedPointer<KLBatchRoom>(),
                                  const void* client = nullptr);
    ~KLServerBatchSession() override;

    // Messages 2, 3, 4, 5 and 16 to 20 of this session; data starts with the id.
    void HandleMessage(int number, const QByteArray& data);
    void Pause();
    void Resume();
    void Cancel();
    // Starts a run of the batch text that the data of a run message (16-bit
    // text as a QDataStream writes it) holds from textAt on; the pool reads
    // the text from there.
    void StartProcessing(const QByteArray& message, qint64 textAt);
    void StartOutputStructure();
    void ProcessNext();
    // The pool task: the run's input files with their output folders.
    QList<InputData> BuildOutputStructure() const;
    // The same walk over any batch document.
    static QList<InputData> BuildOutputStructure(const KLBatchDocument* document);
    // What in the document the file system would not take, a name longer
    // than NAME_MAX bytes or a path of PATH_MAX bytes or more (an input, the
    // output folder, or an output folder made for an input folder); empty
    // when it takes everything.
    static QString OverlongPath(const KLBatchDocument* document);
    // Waits for the reading, the structure task and the file task in work.
    void WaitForTasks();
    // Cancels the run and deletes the session (later, from the event loop)
    // once neither task is at work.
    void Release();

    int GetState() const { return m_state; }

signals:
    void Progress(int done);
    void FileInProgress(QString inputFileName, QString inputUID);
    void Progress(QString inputFileName, QString outputFileName);
    void ProgressError(QString inputFile, QString outputFile, int action, int errorCode);
    void LogMessage(QString message);
    void ProgressRangeChanged(int minimum, int maximum);
    void Respond(KLBatchMessage::Message message, QByteArray data);
    // A run was refused, for the reason (a line of the server's log), before
    // its client was told and its cancellation reported.
    void RunRefused(QString reason);

private slots:
    void OnProcessingFinished();
    void OnInputProcessingFinished();
    void OnInputReadyAt(int index);
    void OnDocumentRead();
    void OnProcessResultReadyAt(int index);
    void DeleteWhenIdle();

private:
    // A batch text read in the pool: its document, in a holder that the
    // session empties, none when the text is not a batch; its hold on the
    // batch room, in a holder that the session empties too (a hold left in
    // it goes with the reading's result); what in it the file system would
    // not take (OverlongPath), which for a large batch takes long to find as
    // well; for a batch that was not read as it would not fit in the room,
    // the bytes it would have taken; and what the run's file tasks share, its
    // background picture read, in a holder that the session empties, none
    // for a document that is not run.
    struct ReadBatch
    {
        QSharedPointer<QSharedPointer<KLBatchDocument>> document;
        QSharedPointer<KLBatchRoom::Claim> claim;
        QString overlong;
        // Why the text is no batch that can be read.
        QString readError;
        qint64 refusedBytes = 0;
        QSharedPointer<QSharedPointer<const ProcessFileShared>> fileShared;
    };
    void Answer(int question, int answer, bool remember);
    void SkipFailedFile();
    // Ends a run whose batch text did not read as a batch document, or
    // whose names the file system would not take, with the reason.
    void RefuseDocument(const QString& reason);
    // Ends a run that was refused, for the reason of the log line, and tells
    // the client the answer; its cancellation follows.
    void RefuseRun(const QString& reason, const QString& answer);
    // Ends the run whose work ran out of memory in the pool.
    void RefuseForMemory();
    // Starts the run whose batch has been read once no file task is at work.
    void StartWhenFilesStopped();
    void EndCancelled();
    void EndFinished();
    // Once a run has ended or the session is released: lets go of the run's
    // batch, which a session kept open would otherwise hold for nothing, and
    // gives its room back.
    void LetBatchGo();

    QFutureWatcher<SaveResult> m_processWatcher;
    QFutureWatcher<QList<InputData>> m_inputWatcher;
    // Reads the batch text into a document, which the session takes out of
    // the reading's result: the future keeps its result until the next run.
    QFutureWatcher<ReadBatch> m_readWatcher;
    QSharedPointer<KLBatchDocument> m_document;
    // What the run's file tasks share, made where the run's batch is read.
    QSharedPointer<const ProcessFileShared> m_fileShared;
    QList<InputData> m_allInputs;
    QList<InputData> m_queue;
    int m_state = New;
    int m_request = RequestRun;
    bool m_running = false;
    int m_inputPolicy = 2;
    int m_outputPolicy = 2;
    int m_processingPolicy = 2;
    int m_namingPolicy = 3;
    int m_currentNamingPolicy = 3;
    int m_writeToFormatPolicy = 2;
    // The question sent and not answered yet (16 to 20), 0 when none.
    int m_openQuestion = 0;
    QReadWriteLock m_cancelLock;
    bool m_cancelMark = false;
    bool m_released = false;
    QThreadPool* const m_pool;
    const Standing m_standing;
    const QSharedPointer<KLBatchRoom> m_batchRoom;
    const void* const m_client;
    // What the run's batch holds of the batch room.
    KLBatchRoom::Claim m_batchClaim;
    // The lines of the session's work count as those of the client that
    // started it.
    const KLBatchServerLog::Cause m_logCause = KLBatchServerLog::CurrentCause();
};
