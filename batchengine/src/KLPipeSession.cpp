#include "KLPipeSession.h"

#include "KLLog.h"
#include "KLPipeSessionPrivate.h"
#include "KLPrivateFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

KLPipeSession::KLPipeSession(const QString& pipeName, QObject* parent)
    : QThread(parent)
    , m_private(new KLPipeSessionPrivate)
{
    start(QThread::InheritPriority);
    while (!isRunning())
        QThread::yieldCurrentThread();
    m_private->CreateClientSocket();
    Wire(true);
    m_private->moveToThread(this);
    // The first attempt runs in the session thread like every later one, so
    // the socket is only ever touched there.
    Reconnect(pipeName);
}

KLPipeSession::KLPipeSession(QLocalSocket* socket, QObject* parent)
    : QThread(parent)
    , m_private(new KLPipeSessionPrivate)
{
    start(QThread::InheritPriority);
    while (!isRunning())
        QThread::yieldCurrentThread();
    Wire(false);
    m_private->AdoptSocket(socket);
    m_private->moveToThread(this);
}

KLPipeSession::~KLPipeSession()
{
    QCoreApplication::removePostedEvents(m_private);
    if (m_private->thread() != QThread::currentThread())
        m_private->deleteLater();
    else
        delete m_private;
    m_private = nullptr;
    quit();
    wait();
}

void KLPipeSession::Wire(bool clientEnd)
{
    connect(m_private, &KLPipeSessionPrivate::SessionDown, this, &KLPipeSession::SessionDown, Qt::QueuedConnection);
    connect(m_private, &KLPipeSessionPrivate::SessionConnected, this, &KLPipeSession::SessionConnected,
            Qt::QueuedConnection);
    // The hold keeps the frame's bytes counted until the message has been
    // handled here.
    connect(
        m_private, &KLPipeSessionPrivate::IncomingMessage, this,
        [this](QString message, QByteArray data, KLPipeFrameHold) { emit IncomingMessage(message, data); },
        Qt::QueuedConnection);
    connect(this, &KLPipeSession::WriteMessage, m_private, &KLPipeSessionPrivate::Write, Qt::QueuedConnection);
    connect(this, &KLPipeSession::ReconnectToServer, m_private, &KLPipeSessionPrivate::Reconnect,
            Qt::QueuedConnection);
    connect(this, &KLPipeSession::RunUpdateReadTimer, m_private, &KLPipeSessionPrivate::OnRunTimer,
            Qt::QueuedConnection);
    if (clientEnd)
        connect(m_private, &KLPipeSessionPrivate::MessageSent, this, &KLPipeSession::MessageSent, Qt::QueuedConnection);
}

void KLPipeSession::run()
{
    exec();
}

void KLPipeSession::Send(const QString& message, const QByteArray& data)
{
    emit WriteMessage(message, data);
}

void KLPipeSession::Reconnect(const QString& pipeName)
{
    emit ReconnectToServer(pipeName, ++m_attempt);
}

void KLPipeSession::RunReadCycle()
{
    emit RunUpdateReadTimer();
}

bool KLPipeSession::IsConnected() const
{
    return m_private->IsConnected();
}

bool KLPipeSession::WasRefused() const
{
    return m_private->WasRefused();
}

bool KLPipeSession::WaitForConnected(int msecs)
{
    return m_private->WaitForAttempt(m_attempt, msecs);
}

QString KLPipeSession::SocketPath(const QString& pipeName)
{
    const QString folder = KLPrivateFolder::Prepare(QDir::tempPath());
    if (folder.isEmpty())
    {
        KL_LOG_ERROR("src\\KLPipeSession",
                     QStringLiteral("The folder of the pipes in %1 is not a private folder of this user.")
                         .arg(QDir::tempPath()));
        return QString();
    }
    return folder + QLatin1Char('/') + pipeName.mid(pipeName.lastIndexOf(QLatin1Char('\\')) + 1);
}
