#pragma once
// The main thread's time for the messages of other processes' connections:
// they take turns, one message each, one message a pass of the event loop.
// The editor's messages are handled as they come, so that whatever others
// send, they wait for one of others' messages at most, and no connection's
// messages keep the others' waiting.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

class KLPipeSession;

class KLConnectionTurns : public QObject
{
    Q_OBJECT

public:
    explicit KLConnectionTurns(QObject* parent);

    // Paces the connection's messages and gives it turns from now on.
    void Add(KLPipeSession* connection);
    // The connection takes no more turns.
    void Remove(KLPipeSession* connection);

private:
    void Wake(KLPipeSession* connection);
    void TakeTurn();

    QSet<KLPipeSession*> m_connections;
    // The connections whose messages wait, the next turn's first.
    QList<KLPipeSession*> m_waiting;
    bool m_turnDue = false;
};
