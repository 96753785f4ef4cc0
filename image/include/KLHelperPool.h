#pragma once
// The pool over which work shares itself out from the calling thread, with
// what each of its tasks does first: the global pool, unless the thread's
// owner has set another for the work that the thread runs, so that the
// helpers of work that runs below a program's own (other clients' work in the
// batch server) run below it too rather than at the program's priority.

#include "image_export.h"

class QThreadPool;

struct KLHelperPool
{
    QThreadPool* pool = nullptr;
    // Called first in every helper task on the pool; none when null.
    void (*prepare)() = nullptr;
};

// The calling thread's pool for helpers: the one set last, else the global
// pool.
IMAGE_EXPORT KLHelperPool KLCurrentHelperPool();

// Sets the calling thread's pool for helpers while it lives.
class IMAGE_EXPORT KLHelperPoolScope
{
public:
    explicit KLHelperPoolScope(const KLHelperPool& pool);
    ~KLHelperPoolScope();
    KLHelperPoolScope(const KLHelperPoolScope&) = delete;
    KLHelperPoolScope& operator=(const KLHelperPoolScope&) = delete;

private:
    const KLHelperPool m_previous;
};
