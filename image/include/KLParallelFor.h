#pragma once
// Work shared out over the thread pool for the caller's helpers
// (KLHelperPool), the global one unless its thread set another, by a caller
// that may itself be running on one of the pool's threads.

#include "image_export.h"

#include <functional>

// Calls work(i) exactly once for every i in 0 .. count - 1 and returns when
// all calls are done; work runs on several threads at once, for different i.
// The calling thread always takes part; helpers are queued on the pool and
// join as its threads free, and those still queued once the caller has
// taken the last index are taken back, never waited for: a caller that holds
// a pool thread (or every one of them) still finishes, alone if need be. An
// exception from work leaves the indices not yet begun undone and is thrown
// again here once every helper that started has returned.
IMAGE_EXPORT void KLParallelFor(int count, const std::function<void(int)>& work);

// work(item) for every item of a random-access sequence, as KLParallelFor.
template <class Sequence, class Work>
void KLParallelMap(const Sequence& items, const Work& work)
{
    KLParallelFor(int(items.size()), [&items, &work](int i) { work(items[size_t(i)]); });
}
