#pragma once
// The room that the batches of other clients than the editor take in the
// server while their runs hold them: a bound for all of them and, inside it,
// a share for each connection. A session's parsed batch takes two to three
// times the bytes of the batch's message, and a run that never ends (paused,
// or waiting for an answer) would hold it for as long as its client likes:
// past the room, a run is refused. Once the room is empty again after
// batches of some size have gone, the heap's free memory goes back to the
// system, which the server's heap would otherwise keep for reuse. Used from
// the server's main thread only.

#include <QtCore/QHash>
#include <QtCore/QtGlobal>

class KLBatchRoom
{
public:
    KLBatchRoom(qint64 total, qint64 share);

    // Counts the bytes of a batch of the connection; false, counting
    // nothing, when the connection or all connections would pass their bound.
    bool Take(const void* connection, qint64 bytes);
    void Give(const void* connection, qint64 bytes);
    qint64 Held() const { return m_held; }

private:
    const qint64 m_total;
    const qint64 m_share;
    qint64 m_held = 0;
    // What has been given back since the heap last went back to the system.
    qint64 m_given = 0;
    QHash<const void*, qint64> m_connections;
};
