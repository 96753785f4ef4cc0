/*
 * Limits repeated lines by counting them per connection and source line. The first line logged
 * while nothing is counted starts a single timer for all kinds; its end sums up what was left out
 * and empties the table, so the next line starts a new interval.
 */
#include "KLClientFaultLog.h"

#include "KLLog.h"

#include <QtCore/QTimer>

KLClientFaultLog::KLClientFaultLog(QObject* parent)
    : QObject(parent)
    , m_interval(new QTimer(this))
{
    m_interval->setSingleShot(true);
    m_interval->setInterval(Interval);
    connect(m_interval, &QTimer::timeout, this, &KLClientFaultLog::EndInterval);
}

KLClientFaultLog::~KLClientFaultLog()
{
    EndInterval();
}

QString KLClientFaultLog::ClientText(const QString& text, int most)
{
    // With most at 100, a text of 250 gives its first 100 code units and "... (250 characters)";
    // if the 100th opens a surrogate pair, 99 are kept.
    if (text.size() <= most)
        return text;
    // A character of two code units stays whole or goes whole.
    const int kept = text.at(most - 1).isHighSurrogate() ? most - 1 : most;
    return text.left(kept) + QStringLiteral("... (%1 characters)").arg(text.size());
}

void KLClientFaultLog::Log(const void* connection, const char* date, const char* time, int line, const char* path,
                           const QString& text)
{
    if (m_kinds.isEmpty())
    {
        m_interval->start();
        m_intervalClock.start();
    }
    Kind& kind = m_kinds[Key(connection, line)];
    kind.cause = KLBatchServerLog::CurrentCause();
    if (kind.logged < LinesPerInterval)
    {
        ++kind.logged;
        KLLog::Client(date, time, line, path, text);
        return;
    }
    // Only the pointers are kept until the summing up, so they must stay valid that long, as the
    // literals of the macro do.
    kind.date = date;
    kind.time = time;
    kind.path = path;
    ++kind.left;
    kind.last = text;
}

void KLClientFaultLog::Forget(const void* connection)
{
    for (auto it = m_kinds.begin(); it != m_kinds.end();)
    {
        if (it.key().first != connection)
        {
            ++it;
            continue;
        }
        // Summed up before the erase, which destroys the key and the counts.
        SumUp(it.key(), it.value());
        it = m_kinds.erase(it);
    }
}

void KLClientFaultLog::SumUp(const Key& key, const Kind& kind) const
{
    if (kind.left == 0)
        return;
    // Summed up at the interval's end or when the connection goes, outside
    // the work for the client: the line takes the cause of the lines it sums.
    const KLBatchServerLog::CauseScope scope(kind.cause);
    KLLog::Client(kind.date, kind.time, key.second, kind.path,
                  QStringLiteral("%1 more lines like this from the same connection in %2 ms, the last of them: %3")
                      .arg(QString::number(kind.left), QString::number(m_intervalClock.elapsed()), kind.last));
}

void KLClientFaultLog::EndInterval()
{
    for (auto it = m_kinds.cbegin(); it != m_kinds.cend(); ++it)
        SumUp(it.key(), it.value());
    m_kinds.clear();
    // Needed when the call comes from the destructor, with the timer perhaps still running.
    m_interval->stop();
}
