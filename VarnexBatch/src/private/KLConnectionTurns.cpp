/*
 * Serves the connections in rotation, one message a turn. A connection whose HandleNextMessage
 * returns true goes to the back of the queue, and each turn is a queued call, so other events run
 * in between.
 */
#include "KLConnectionTurns.h"

#include "KLPipeSession.h"

KLConnectionTurns::KLConnectionTurns(QObject* parent)
    : QObject(parent)
{
}

void KLConnectionTurns::Add(KLPipeSession* connection)
{
    connection->PaceMessages();
    m_connections.insert(connection);
    connect(connection, &KLPipeSession::MessagesWaiting, this, [this, connection] { Wake(connection); });
}

void KLConnectionTurns::Remove(KLPipeSession* connection)
{
    disconnect(connection, nullptr, this, nullptr);
    m_connections.remove(connection);
    m_waiting.removeAll(connection);
}

void KLConnectionTurns::Wake(KLPipeSession* connection)
{
    // A connection stands in the queue once, however often it signals.
    if (!m_waiting.contains(connection))
        m_waiting.append(connection);
    if (m_turnDue)
        return;
    // The turn comes after the events already posted, the editor's messages
    // among them.
    m_turnDue = true;
    QMetaObject::invokeMethod(this, &KLConnectionTurns::TakeTurn, Qt::QueuedConnection);
}

void KLConnectionTurns::TakeTurn()
{
    // Cleared first, so that a Wake during or after the handling can post the next turn.
    m_turnDue = false;
    if (m_waiting.isEmpty())
        return;
    KLPipeSession* connection = m_waiting.takeFirst();
    // Handling the message may remove the connection.
    if (connection->HandleNextMessage() && m_connections.contains(connection))
        Wake(connection);
    else if (!m_waiting.isEmpty())
        Wake(m_waiting.first());
}
