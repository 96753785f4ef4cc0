#pragma once
// The single-instance guard: an exclusive lock on "<key>.lock" in the per-user
// private folder. The kernel drops the lock when the process dies, so a crash
// never blocks the next start.

#include <QtCore/QString>

class KLSingleInstance
{
public:
    enum State
    {
        First,      // the lock is ours
        Second,     // another process holds it
        Unavailable // no lock file can be opened
    };

    KLSingleInstance();
    ~KLSingleInstance();

    State Acquire();
    void Release();
    // Why the last Acquire answered Unavailable, in words for the user: the
    // folder or lock file at fault, what lies there and whose it is.
    QString Problem() const;

    static const char* const Key;

private:
    int m_descriptor = -1;
    QString m_problem;
};
