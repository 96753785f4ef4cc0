#pragma once
// The server's log lines about what its clients do wrong. A client can repeat
// a wrong message as fast as the pipe carries it, each of them a line: of
// each kind of line (the place that logs it), a connection gets the first
// LinesPerInterval of an interval into the log, and the rest are counted and
// summed up in one line at the interval's end or when the connection goes.
// What a client sent is cut short in the lines (ClientText). The lines are
// client lines of the log (KLLog::ClientLines), which the log bounds.

#include "KLBatchServerLog.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

class QTimer;

class KLClientFaultLog : public QObject
{
    Q_OBJECT

public:
    explicit KLClientFaultLog(QObject* parent);
    // Sums up what has been counted.
    ~KLClientFaultLog() override;

    static constexpr int LinesPerInterval = 10;
    // In milliseconds.
    static constexpr int Interval = 5000;
    // What a client sent (a session id, a message name) as a line shows it:
    // at most most of its characters, and then how long it was.
    static constexpr int MaxClientText = 100;
    static QString ClientText(const QString& text, int most = MaxClientText);

    // One line of a kind for the connection; the kind is the line of the
    // source that logs it (see KL_LOG_CLIENT_FAULT), so one fault log serves
    // the lines of one source file.
    void Log(const void* connection, const char* date, const char* time, int line, const char* path,
             const QString& text);
    // Sums up what has been counted for a connection that goes, and forgets it.
    void Forget(const void* connection);

private:
    struct Kind
    {
        const char* date = nullptr;
        const char* time = nullptr;
        const char* path = nullptr;
        int logged = 0;
        qint64 left = 0;
        // The text of the last line left out.
        QString last;
        // Whom the lines are about: the summing-up line counts where they do.
        KLBatchServerLog::Cause cause = KLBatchServerLog::Cause::Server;
    };
    using Key = QPair<const void*, int>;
    void SumUp(const Key& key, const Kind& kind) const;
    void EndInterval();

    QHash<Key, Kind> m_kinds;
    QTimer* m_interval;
    QElapsedTimer m_intervalClock;
};

// KL_LOG_CLIENT_FAULT(log, connection, "src\\KLTaskManager", text): a line of
// log about the connection, written or counted.
#define KL_LOG_CLIENT_FAULT(log, connection, path, text) (log).Log(connection, __DATE__, __TIME__, __LINE__, path, text)
