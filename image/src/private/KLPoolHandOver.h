#pragma once
// What a thread wrote before it started a task on Qt's thread pool is ordered
// before the task by the pool's own lock. Qt is not built with
// ThreadSanitizer, which therefore cannot see that order: in that build it is
// stated here, released by the starter and acquired where the task begins; in
// every other build these do nothing.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

inline void KLPoolHandOverRelease(const void* token)
{
    __tsan_release(const_cast<void*>(token));
}

inline void KLPoolHandOverAcquire(const void* token)
{
    __tsan_acquire(const_cast<void*>(token));
}
#else
inline void KLPoolHandOverRelease(const void*)
{
}

inline void KLPoolHandOverAcquire(const void*)
{
}
#endif
