/*
 * Runs the client side of batch sessions: it sends commands to the server and turns the server's
 * messages into signals. CreateBatchSession registers an id, sends StartSession and enters the
 * session in the manager's map. From then on the id leads the data of every message, and
 * OnIncomingMessage uses it to find the session before DispatchToSession unpacks the remaining
 * fields. When a session is destroyed, the manager sends EndSession, drops the entry and releases
 * the id.
 */
#include "KLBatchManager.h"

#include "KLBatchManagerPrivate.h"
#include "KLPipeSession.h"

// The manager becomes the QObject parent, so a session that its user does not delete is destroyed
// along with the manager.
KLBatchManager::KLBatchSession::KLBatchSession(const QString& id, KLBatchManager* manager)
    : QObject(manager)
    , d(new KLBatchSessionPrivate{this, id, manager})
{
}

KLBatchManager::KLBatchSession::~KLBatchSession()
{
    delete d;
}

bool KLBatchManager::KLBatchSession::Process(const QString& document)
{
    const KLBatchManager* m = d->manager;
    // The order of the fields is part of the protocol and must match what the server reads.
    // Policies are cast to qint32 to fix their width in the stream. They are read at this moment,
    // so a later change in the manager does not alter this message.
    d->manager->d->SendToServer(KLBatchMessage::ProcessSession,
                                KLBatchManagerPrivate::MessageData(d->id, document, qint32(m->GetInputPolicy()),
                                                                   qint32(m->GetOutputPolicy()),
                                                                   qint32(m->GetProcessingPolicy()),
                                                                   qint32(m->GetNamingPolicy()),
                                                                   qint32(m->GetWriteToFormatPolicy())));
    // Says only that the request was passed on. Results and failures arrive later as signals.
    return true;
}

void KLBatchManager::KLBatchSession::Pause()
{
    // This is only a request: Paused is emitted once the server's SessionPaused message arrives.
    // Resume and Cancel work the same way.
    d->manager->d->SendToServer(KLBatchMessage::PauseSession, KLBatchManagerPrivate::MessageData(d->id));
}

void KLBatchManager::KLBatchSession::Resume()
{
    d->manager->d->SendToServer(KLBatchMessage::ResumeSession, KLBatchManagerPrivate::MessageData(d->id));
}

void KLBatchManager::KLBatchSession::Cancel()
{
    d->manager->d->SendToServer(KLBatchMessage::CancelSession, KLBatchManagerPrivate::MessageData(d->id));
}

void KLBatchManager::KLBatchSession::InputRespond(KLBatchManager::InputPolicy policy, bool remember)
{
    // An answer goes back under the same message code as the question, with the id, the chosen
    // policy and the remember flag. The other four Respond methods follow this pattern.
    d->manager->d->SendToServer(KLBatchMessage::InputQuestion,
                                KLBatchManagerPrivate::MessageData(d->id, qint32(policy), remember));
}

void KLBatchManager::KLBatchSession::OutputRespond(KLBatchManager::OutputPolicy policy, bool remember)
{
    d->manager->d->SendToServer(KLBatchMessage::OutputQuestion,
                                KLBatchManagerPrivate::MessageData(d->id, qint32(policy), remember));
}

void KLBatchManager::KLBatchSession::ProcessingRespond(KLBatchManager::ProcessingPolicy policy, bool remember)
{
    d->manager->d->SendToServer(KLBatchMessage::ProcessingQuestion,
                                KLBatchManagerPrivate::MessageData(d->id, qint32(policy), remember));
}

void KLBatchManager::KLBatchSession::NamingRespond(KLBatchManager::NamingPolicy policy, bool remember)
{
    d->manager->d->SendToServer(KLBatchMessage::NamingQuestion,
                                KLBatchManagerPrivate::MessageData(d->id, qint32(policy), remember));
}

void KLBatchManager::KLBatchSession::WriteToFormatRespond(KLBatchManager::WriteToFormatPolicy policy, bool remember)
{
    d->manager->d->SendToServer(KLBatchMessage::WriteToFormatQuestion,
                                KLBatchManagerPrivate::MessageData(d->id, qint32(policy), remember));
}

// DispatchToSession reaches the session's signals through methods like these, which keeps the
// stream format out of the session class.
void KLBatchManager::KLBatchSession::SessionPaused() { emit Paused(); }
void KLBatchManager::KLBatchSession::SessionResumed() { emit Resumed(); }
void KLBatchManager::KLBatchSession::SessionCancelled() { emit Cancelled(); }
void KLBatchManager::KLBatchSession::SessionAborted() { emit Aborted(); }
void KLBatchManager::KLBatchSession::SessionFinished() { emit Finished(); }
void KLBatchManager::KLBatchSession::SessionProgress(int done) { emit Progress(done); }
void KLBatchManager::KLBatchSession::SessionFileInProgress(const QString& inputFileName) { emit FileInProgress(inputFileName); }

// The overload with two file names reports a finished file through FileProcessed, while the one
// with an int reports overall progress.
void KLBatchManager::KLBatchSession::SessionProgress(const QString& inputFileName, const QString& outputFileName)
{
    emit FileProcessed(inputFileName, outputFileName);
}

void KLBatchManager::KLBatchSession::SessionError(const QString& inputFileName, const QString& outputFileName,
                                                  int action, int errorCode)
{
    emit ProcessError(inputFileName, outputFileName, action, errorCode);
}

void KLBatchManager::KLBatchSession::SessionLog(const QString& log) { emit LogMessage(log); }
void KLBatchManager::KLBatchSession::SessionProgressRange(int minimum, int maximum) { emit ProgressRange(minimum, maximum); }
void KLBatchManager::KLBatchSession::SessionInputQuestion() { emit InputQuestion(); }
void KLBatchManager::KLBatchSession::SessionOutputQuestion() { emit OutputQuestion(); }
void KLBatchManager::KLBatchSession::SessionProcessingQuestion() { emit ProcessingQuestion(); }
void KLBatchManager::KLBatchSession::SessionNamingQuestion() { emit NamingQuestion(); }
void KLBatchManager::KLBatchSession::SessionWriteToFormatQuestion() { emit WriteToFormatQuestion(); }

KLBatchManager::KLBatchSession* KLBatchManager::CreateBatchSession()
{
    // A batch asked for while the server starts waits for its connection.
    if (!d->IsServed() && !d->AwaitsConnection())
        return nullptr;
    const QString id = d->ids.CreateAndRegisterID();
    // Sent before the caller gets the session, so StartSession precedes any command given through
    // it.
    d->SendToServer(KLBatchMessage::StartSession, KLBatchManagerPrivate::MessageData(id));
    KLBatchSession* session = new KLBatchSession(id, this);
    d->sessions.insert(id, session);
    // This connection keeps the map free of dangling pointers when a session is deleted from
    // outside.
    connect(session, &QObject::destroyed, this, &KLBatchManager::OnBatchSessionDestroyed);
    return session;
}

bool KLBatchManager::IsAllowToCraeteSession() const
{
    // CreateBatchSession does not check this itself; a caller that wants one session at a time has
    // to ask first.
    return d->sessions.isEmpty();
}

QString KLBatchManager::PipeProblem() const
{
    QString problem;
    // Called only for its explanation; the path it returns is not used. The result stays empty
    // unless SocketPath writes a problem.
    KLPipeSession::SocketPath(KLBatchManagerPrivate::PipeName(), &problem);
    return problem;
}

void KLBatchManager::OnBatchSessionDestroyed(QObject* object)
{
    for (auto it = d->sessions.begin(); it != d->sessions.end(); ++it)
    {
        // By the time destroyed is emitted only the QObject part is left, and the session's own d
        // is gone. So the pointers are merely compared, and the id comes from the map's key.
        if (static_cast<QObject*>(it.value()) != object)
            continue;
        // Copied, because erasing the entry below would leave a reference to its key dangling.
        const QString id = it.key();
        // The entry goes whether or not a pipe is there to hear of it.
        d->SendToServer(KLBatchMessage::EndSession, KLBatchManagerPrivate::MessageData(id));
        d->sessions.erase(it);
        // Released last, so the id cannot be given to a new session while the old one is still in
        // the map. The iterator is invalid after the erase, hence the return.
        d->ids.UnregisterID(id);
        return;
    }
}

void KLBatchManager::OnIncomingMessage(QString msgName, QByteArray data)
{
    const KLBatchMessage::Message message = KLBatchMessage::FromName(msgName);
    // Relies on the order of the enum: a message meant for a session must lie between these two
    // values, or it is dropped here.
    if (message < KLBatchMessage::SessionFinished || message > KLBatchMessage::WriteToFormatQuestion)
        return;
    QDataStream stream(data);
    QString id;
    // Reading the id first leaves the stream at the message's own fields, where DispatchToSession
    // expects it.
    stream >> id;
    // An unknown id yields null, for instance when a message arrives after its session was
    // destroyed.
    KLBatchSession* session = d->sessions.value(id);
    if (!session)
        return;
    d->DispatchToSession(message, stream, session);
}

void KLBatchManagerPrivate::DispatchToSession(KLBatchMessage::Message message, QDataStream& stream,
                                              KLBatchManager::KLBatchSession* session)
{
    // Shared by the cases below, each of which must read its fields in the order the server wrote
    // them. If the data ends early, QDataStream yields empty strings and zeros, and the signal is
    // still emitted.
    QString first;
    QString second;
    qint32 a = 0;
    qint32 b = 0;
    switch (message)
    {
    case KLBatchMessage::SessionFinished:
        session->SessionFinished();
        break;
    case KLBatchMessage::SessionProgress:
        stream >> a;
        session->SessionProgress(int(a));
        break;
    case KLBatchMessage::SessionFileInProgress:
        // The server's input id follows; it is not needed here.
        stream >> first;
        session->SessionFileInProgress(first);
        break;
    case KLBatchMessage::SessionFileProcessed:
        stream >> first >> second;
        session->SessionProgress(first, second);
        break;
    case KLBatchMessage::SessionLog:
        stream >> first;
        session->SessionLog(first);
        break;
    case KLBatchMessage::SessionProgressRange:
        stream >> a >> b;
        session->SessionProgressRange(int(a), int(b));
        break;
    case KLBatchMessage::SessionPaused:
        session->SessionPaused();
        break;
    case KLBatchMessage::SessionResumed:
        session->SessionResumed();
        break;
    case KLBatchMessage::SessionCancelled:
        session->SessionCancelled();
        break;
    case KLBatchMessage::SessionError:
        // Input file, output file, action and error code, in that order.
        stream >> first >> second >> a >> b;
        session->SessionError(first, second, int(a), int(b));
        break;
    case KLBatchMessage::InputQuestion:
        session->SessionInputQuestion();
        break;
    case KLBatchMessage::OutputQuestion:
        session->SessionOutputQuestion();
        break;
    case KLBatchMessage::ProcessingQuestion:
        session->SessionProcessingQuestion();
        break;
    case KLBatchMessage::NamingQuestion:
        session->SessionNamingQuestion();
        break;
    case KLBatchMessage::WriteToFormatQuestion:
        session->SessionWriteToFormatQuestion();
        break;
    default:
        break;
    }
}
