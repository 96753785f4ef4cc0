#include "KLServerBatchSession.h"

#include "KLBatchDocument.h"
#include "KLBatchFootprint.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchServerLog.h"
#include "KLHelperPool.h"
#include "KLPoolTask.h"
#include "ProcessFile.h"

#include <QtCore/QDataStream>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

namespace
{
// Deleted in its own thread; a last reference dropped elsewhere defers it.
void SessionDeleteDocument(KLBatchDocument* document)
{
    if (document->thread() == QThread::currentThread())
        delete document;
    else
        document->deleteLater();
}

// The batch text as a document of the session's thread, handed over in a
// holder that the session empties; none when the text is not a batch, and
// why in error.
QSharedPointer<QSharedPointer<KLBatchDocument>> SessionReadDocument(const QString& text, QThread* thread,
                                                                    QString* error)
{
    auto read = QSharedPointer<QSharedPointer<KLBatchDocument>>::create();
    QSharedPointer<KLBatchDocument> document(new KLBatchDocument(nullptr), SessionDeleteDocument);
    if (!document->Deserialize(text))
    {
        *error = document->GetReadError();
        return read;
    }
    document->moveToThread(thread);
    *read = document;
    return read;
}

// Queues the session's work in its pool, where it logs lines of its cause.
template <class Work>
auto SessionRun(const KLServerBatchSession* session, QThreadPool* pool, KLServerBatchSession::Standing standing,
                KLBatchServerLog::Cause cause, Work work)
{
    using Standing = KLServerBatchSession::Standing;
    QThread* owner = session->thread();
    return KLRunInPool(pool, standing == Standing::Ahead ? 1 : 0,
                       [owner, pool, standing, cause, work = std::move(work)] {
        // A wait for the work runs it in the waiting thread if no pool
        // thread has taken it yet; that thread keeps its share, and so do
        // the helpers it shares the work with.
        const bool yielding = standing == Standing::Yielding && QThread::currentThread() != owner;
        if (yielding)
            KLYieldThread();
        // The helpers that yielding work shares itself out with run in its
        // own pool and yield as its threads do, rather than in the global
        // pool beside the editor's work.
        const KLHelperPoolScope helpers(yielding ? KLHelperPool{pool, KLYieldThread} : KLCurrentHelperPool());
        const KLBatchServerLog::CauseScope scope(cause);
        return work();
    });
}

bool SessionRunsFiles(int state)
{
    return state == KLServerBatchSession::Processing || state == KLServerBatchSession::Paused
        || state == KLServerBatchSession::Cancelling;
}
} // namespace

KLServerBatchSession::KLServerBatchSession(QObject* parent, QThreadPool* pool, Standing standing,
                                           QSharedPointer<KLBatchRoom> batchRoom, const void* client)
    : QObject(parent)
    , m_processWatcher(this)
    , m_inputWatcher(this)
    , m_readWatcher(this)
    , m_pool(pool ? pool : QThreadPool::globalInstance())
    , m_standing(standing)
    , m_batchRoom(std::move(batchRoom))
    , m_client(client)
{
    connect(&m_processWatcher, &QFutureWatcher<SaveResult>::finished, this, &KLServerBatchSession::OnProcessingFinished);
    connect(&m_processWatcher, &QFutureWatcher<SaveResult>::resultReadyAt, this,
            &KLServerBatchSession::OnProcessResultReadyAt);
    connect(&m_inputWatcher, &QFutureWatcher<QList<InputData>>::resultReadyAt, this,
            &KLServerBatchSession::OnInputReadyAt);
    connect(&m_inputWatcher, &QFutureWatcher<QList<InputData>>::finished, this,
            &KLServerBatchSession::OnInputProcessingFinished);
    connect(&m_readWatcher, &QFutureWatcher<ReadBatch>::finished, this,
            &KLServerBatchSession::OnDocumentRead);
    // After the handlers above, so that a released session has ended its run.
    connect(&m_processWatcher, &QFutureWatcher<SaveResult>::finished, this, &KLServerBatchSession::DeleteWhenIdle);
    connect(&m_inputWatcher, &QFutureWatcher<QList<InputData>>::finished, this,
            &KLServerBatchSession::DeleteWhenIdle);
    connect(&m_readWatcher, &QFutureWatcher<ReadBatch>::finished, this,
            &KLServerBatchSession::DeleteWhenIdle);
}

KLServerBatchSession::~KLServerBatchSession()
{
    {
        QWriteLocker lock(&m_cancelLock);
        m_cancelMark = true;
    }
    WaitForTasks();
}

void KLServerBatchSession::WaitForTasks()
{
    m_readWatcher.waitForFinished();
    m_inputWatcher.waitForFinished();
    m_processWatcher.waitForFinished();
}

void KLServerBatchSession::Release()
{
    m_released = true;
    Cancel();
    // Given back while the client's connection is there to count it.
    LetBatchGo();
    DeleteWhenIdle();
}

void KLServerBatchSession::LetBatchGo()
{
    // The structure task reads the document while it runs; a file task
    // keeps a reference of its own.
    if (!m_inputWatcher.isRunning())
    {
        m_document.reset();
        m_fileShared.reset();
        m_allInputs.clear();
        m_queue.clear();
    }
    m_batchClaim = KLBatchRoom::Claim();
}

void KLServerBatchSession::DeleteWhenIdle()
{
    // The file task reads the cancel mark and lock of this object while it
    // runs.
    if (m_released && !m_readWatcher.isRunning() && !m_inputWatcher.isRunning() && !m_processWatcher.isRunning())
        deleteLater();
}

void KLServerBatchSession::HandleMessage(int number, const QByteArray& data)
{
    QDataStream stream(data);
    QString id;
    stream >> id;
    switch (number)
    {
    case KLBatchMessage::PauseSession:
        Pause();
        break;
    case KLBatchMessage::ResumeSession:
        Resume();
        break;
    case KLBatchMessage::CancelSession:
        Cancel();
        break;
    case KLBatchMessage::ProcessSession:
    {
        // The text is passed over here and read on the pool with the batch:
        // a large one takes long to copy out, and the memory to hold it.
        const qint64 textAt = stream.device()->pos();
        quint32 textBytes = 0;
        stream >> textBytes;
        if (textBytes != 0xffffffffu)
            stream.skipRawData(int(qMin<quint32>(textBytes, quint32(data.size()))));
        qint32 input = 0, output = 0, processing = 0, naming = 0, writeToFormat = 0;
        stream >> input >> output >> processing >> naming >> writeToFormat;
        m_inputPolicy = input;
        m_outputPolicy = output;
        m_processingPolicy = processing;
        m_namingPolicy = naming;
        m_currentNamingPolicy = naming;
        m_writeToFormatPolicy = writeToFormat;
        StartProcessing(data, textAt);
        break;
    }
    case KLBatchMessage::InputQuestion:
    case KLBatchMessage::OutputQuestion:
    case KLBatchMessage::ProcessingQuestion:
    case KLBatchMessage::NamingQuestion:
    case KLBatchMessage::WriteToFormatQuestion:
    {
        qint32 answer = 0;
        bool remember = false;
        stream >> answer >> remember;
        Answer(number, answer, remember);
        break;
    }
    default:
        break;
    }
}

void KLServerBatchSession::Answer(int question, int answer, bool remember)
{
    // An answer counts only for the question that is waiting for it.
    if (question != m_openQuestion)
        return;
    switch (question)
    {
    case KLBatchMessage::InputQuestion:
    case KLBatchMessage::OutputQuestion:
    case KLBatchMessage::ProcessingQuestion:
    {
        if (remember)
        {
            int& policy = question == KLBatchMessage::InputQuestion    ? m_inputPolicy
                : question == KLBatchMessage::OutputQuestion           ? m_outputPolicy
                                                                       : m_processingPolicy;
            policy = answer;
        }
        if (answer == 0)
        {
            SkipFailedFile();
            Resume();
        }
        else if (answer == 1)
            Cancel();
        else if (answer == 2)
            Resume();
        break;
    }
    case KLBatchMessage::NamingQuestion:
        if (remember)
            m_namingPolicy = answer;
        if (answer == 0)
        {
            m_currentNamingPolicy = 0;
            Resume();
        }
        else if (answer == 1)
        {
            SkipFailedFile();
            Resume();
        }
        else if (answer == 2)
            Cancel();
        else if (answer == 3)
            Resume();
        break;
    case KLBatchMessage::WriteToFormatQuestion:
        if (remember)
            m_writeToFormatPolicy = answer;
        if (answer == 0)
            Resume();
        else
            Cancel();
        break;
    default:
        break;
    }
}

void KLServerBatchSession::SkipFailedFile()
{
    if (!m_queue.isEmpty())
        m_queue.removeFirst();
}

void KLServerBatchSession::StartProcessing(const QByteArray& message, qint64 textAt)
{
    if (m_state != New && m_state != Ended)
        return;
    m_state = Reading;
    m_request = RequestRun;
    m_openQuestion = 0;
    // Every run reads its batch into a fresh document, so a text that does not
    // parse runs on nothing rather than on the previous batch. A large text
    // takes long to read: the pool reads it.
    m_document.reset();
    m_fileShared.reset();
    QThread* thread = this->thread();
    m_readWatcher.setFuture(SessionRun(
        this, m_pool, m_standing, m_logCause, [message, textAt, thread, room = m_batchRoom, client = m_client] {
            ReadBatch read;
            QString text;
            QDataStream stream(message);
            stream.device()->seek(textAt);
            stream >> text;
            // A batch takes its room before it is read, so that one that
            // would not fit takes nothing.
            read.claim = QSharedPointer<KLBatchRoom::Claim>::create();
            const qint64 bytes = room ? KLBatchFootprint::HeldBytes(text) : 0;
            if (room && !room->Take(client, bytes, *read.claim))
            {
                read.refusedBytes = bytes;
                return read;
            }
            read.document = SessionReadDocument(text, thread, &read.readError);
            // Nothing else touches the document until the read has been
            // reported.
            if (*read.document)
                read.overlong = OverlongPath(read.document->data());
            // A background picture takes as long to read as a large file,
            // here rather than where the clients are answered, and for
            // another client within its room.
            read.fileShared = QSharedPointer<QSharedPointer<const ProcessFileShared>>::create();
            const KLBatchOutputSettings* settings = *read.document ? (*read.document)->GetOutputSettings() : nullptr;
            if (settings && read.overlong.isEmpty())
                *read.fileShared = QSharedPointer<const ProcessFileShared>::create(settings, room, client);
            return read;
        }));
}

void KLServerBatchSession::OnDocumentRead()
{
    if (m_state != Reading || m_released)
        return;
    if (m_readWatcher.future().resultCount() == 0)
    {
        RefuseForMemory();
        return;
    }
    const ReadBatch read = m_readWatcher.result();
    if (!read.document)
    {
        RefuseRun(QStringLiteral("its batch, %1 bytes once read, does not fit in the room of other clients' batches.")
                      .arg(read.refusedBytes),
                  tr("The batch server holds too many batches of other clients; this run was not started."));
        return;
    }
    m_document.swap(*read.document);
    m_batchClaim = std::move(*read.claim);
    m_fileShared.swap(*read.fileShared);
    if (!m_document)
    {
        RefuseDocument(tr("The batch cannot be read: %1").arg(read.readError));
        return;
    }
    if (!read.overlong.isEmpty())
    {
        RefuseDocument(tr("The batch cannot be read: %1 is longer than the file system allows.").arg(read.overlong));
        return;
    }
    if (m_fileShared && m_fileShared->RefusedBytes() > 0)
    {
        RefuseRun(QStringLiteral("its background picture, %1 bytes once read, does not fit in the room of other "
                                 "clients' batches.")
                      .arg(m_fileShared->RefusedBytes()),
                  tr("The batch server has no room for the background picture of this batch beside other clients' "
                     "batches; this run was not started."));
        return;
    }
    StartWhenFilesStopped();
}

void KLServerBatchSession::StartWhenFilesStopped()
{
    // A file of a cancelled run may still be at work: one file task at a
    // time, and it stays cancelled until it has stopped.
    if (m_state != Reading || m_released || !m_document || m_processWatcher.isRunning())
        return;
    {
        QWriteLocker lock(&m_cancelLock);
        m_cancelMark = false;
    }
    StartOutputStructure();
    emit LogMessage(tr("Start building output structure..."));
}

void KLServerBatchSession::RefuseDocument(const QString& reason)
{
    // A text that is no batch is not run as an empty batch would be: the
    // client hears that its batch could not be read, and the run ends
    // cancelled rather than finished.
    emit LogMessage(reason);
    emit ProgressError(QString(), QString(), 2, KLBatchMessage::EmptyBatchDocument);
    EndCancelled();
}

void KLServerBatchSession::RefuseRun(const QString& reason, const QString& answer)
{
    m_queue.clear();
    emit RunRefused(reason);
    emit LogMessage(answer);
    EndCancelled();
}

void KLServerBatchSession::RefuseForMemory()
{
    RefuseRun(QStringLiteral("the server ran out of memory for its work."),
              tr("The batch server ran out of memory for this batch; this run was stopped."));
}

void KLServerBatchSession::StartOutputStructure()
{
    m_inputWatcher.waitForFinished();
    m_allInputs.clear();
    m_inputWatcher.setFuture(
        SessionRun(this, m_pool, m_standing, m_logCause, [this] { return BuildOutputStructure(); }));
    m_state = Building;
}

void KLServerBatchSession::OnInputReadyAt(int index)
{
    m_allInputs = m_inputWatcher.resultAt(index);
}

void KLServerBatchSession::OnInputProcessingFinished()
{
    if (m_state != Building)
        return;
    if (m_inputWatcher.future().resultCount() == 0)
    {
        RefuseForMemory();
        return;
    }
    m_queue = m_allInputs;
    emit LogMessage(tr("Output structure built OK."));
    emit LogMessage(tr("Start image processing..."));
    if (m_request == RequestPause)
    {
        m_state = Paused;
        m_request = RequestRun;
        emit Respond(KLBatchMessage::SessionPaused, QByteArray());
    }
    else if (m_request == RequestCancel)
    {
        m_state = Ended;
        m_request = RequestEnded;
        LetBatchGo();
        emit Respond(KLBatchMessage::SessionCancelled, QByteArray());
    }
    else
        ProcessNext();
}

void KLServerBatchSession::ProcessNext()
{
    if (m_queue.size() == m_allInputs.size())
        emit ProgressRangeChanged(0, m_allInputs.size());
    if (m_queue.isEmpty())
    {
        EndFinished();
        return;
    }
    const InputData input = m_queue.takeFirst();
    m_running = true;
    const ProcessFile task(m_document.data(), m_allInputs.size() - m_queue.size() - 1, m_inputPolicy, m_outputPolicy,
                           m_processingPolicy, m_currentNamingPolicy, m_writeToFormatPolicy, &m_cancelLock,
                           &m_cancelMark, m_fileShared);
    // The task keeps the document alive while it works.
    m_processWatcher.setFuture(
        SessionRun(this, m_pool, m_standing, m_logCause, [task, input, document = m_document] { return task(input); }));
    m_currentNamingPolicy = m_namingPolicy;
    emit FileInProgress(input.inputPath, input.inputUID);
    m_state = Processing;
}

void KLServerBatchSession::OnProcessResultReadyAt(int index)
{
    if (!SessionRunsFiles(m_state))
        return;
    const SaveResult result = m_processWatcher.resultAt(index);
    if (!result.warning.isEmpty())
        emit LogMessage(result.warning);
    emit Progress(m_allInputs.size() - m_queue.size());
    if (result.errorCode == KLBatchMessage::NoError)
    {
        // A file stopped by a cancel was not written: it is not reported as
        // done.
        if (result.action != 2)
            emit Progress(result.inputPath, result.output);
        return;
    }
    emit ProgressError(result.inputPath, result.output, result.action, result.errorCode);
    int policy = -1;
    int stop = 1;
    int ask = 2;
    int question = 0;
    switch (result.errorCode)
    {
    case KLBatchMessage::EmptyBatchDocument:
        Cancel();
        return;
    case KLBatchMessage::UnsupportedInputFormat:
    case KLBatchMessage::ReadFileError:
        policy = m_inputPolicy;
        question = KLBatchMessage::InputQuestion;
        break;
    case KLBatchMessage::UnsupportedOutputFormat:
        policy = m_writeToFormatPolicy;
        question = KLBatchMessage::WriteToFormatQuestion;
        break;
    case KLBatchMessage::WriteOutputFormatError:
    case KLBatchMessage::ReadOutputSettingsError:
        policy = m_outputPolicy;
        question = KLBatchMessage::OutputQuestion;
        break;
    case KLBatchMessage::NoAdjustmentManager:
    case KLBatchMessage::NoAdjustment:
    case KLBatchMessage::ApplyAdjustmentError:
    case KLBatchMessage::ImageTooLarge:
        policy = m_processingPolicy;
        question = KLBatchMessage::ProcessingQuestion;
        break;
    case KLBatchMessage::FileNameExists:
        policy = m_namingPolicy;
        stop = 2;
        ask = 3;
        question = KLBatchMessage::NamingQuestion;
        break;
    default:
        return;
    }
    if (policy == stop)
    {
        if (!m_queue.isEmpty())
            Cancel();
    }
    else if (policy == ask)
    {
        Pause();
        if (result.errorCode != KLBatchMessage::UnsupportedOutputFormat)
            m_queue.prepend(InputData{result.inputPath, result.outputFolder, result.inputUID});
        m_openQuestion = question;
        emit Respond(KLBatchMessage::Message(question), QByteArray());
    }
}

void KLServerBatchSession::OnProcessingFinished()
{
    m_running = false;
    StartWhenFilesStopped();
    if (!SessionRunsFiles(m_state))
        return;
    if (m_processWatcher.future().resultCount() == 0)
    {
        RefuseForMemory();
        return;
    }
    if (m_queue.isEmpty())
    {
        if (m_state == Cancelling)
        {
            EndCancelled();
            return;
        }
        if (m_state == Paused)
            emit Respond(KLBatchMessage::SessionPaused, QByteArray());
        EndFinished();
        return;
    }
    if (m_state == Paused)
        emit Respond(KLBatchMessage::SessionPaused, QByteArray());
    else if (m_state == Cancelling)
    {
        m_queue.clear();
        EndCancelled();
    }
    else
        ProcessNext();
}

void KLServerBatchSession::Pause()
{
    if (m_state == Reading || m_state == Building)
        m_request = RequestPause;
    else if (m_state == Processing)
    {
        m_state = Paused;
        m_request = RequestRun;
    }
}

void KLServerBatchSession::Resume()
{
    if (m_state == Reading || m_state == Building)
    {
        if (m_request == RequestPause)
            m_request = RequestRun;
        return;
    }
    if (m_state != Paused || m_request != RequestRun)
        return;
    m_openQuestion = 0;
    if (m_running)
        m_state = Processing;
    else
        ProcessNext();
    if (m_state == Processing)
        emit Respond(KLBatchMessage::SessionResumed, QByteArray());
}

void KLServerBatchSession::Cancel()
{
    {
        QWriteLocker lock(&m_cancelLock);
        m_cancelMark = true;
    }
    if (m_state == Reading || m_state == Building)
        m_request = RequestCancel;
    else if (m_state == Processing)
    {
        m_state = Cancelling;
        m_request = RequestCancel;
    }
    else if (m_state == Paused)
    {
        m_queue.clear();
        EndCancelled();
    }
}

void KLServerBatchSession::EndCancelled()
{
    m_state = Ended;
    m_request = RequestEnded;
    m_openQuestion = 0;
    LetBatchGo();
    emit LogMessage(tr("Processing cancelled."));
    emit Respond(KLBatchMessage::SessionCancelled, QByteArray());
}

void KLServerBatchSession::EndFinished()
{
    emit LogMessage(tr("Processing finished."));
    m_state = Ended;
    m_request = RequestEnded;
    m_openQuestion = 0;
    LetBatchGo();
    emit Respond(KLBatchMessage::SessionFinished, QByteArray());
}
