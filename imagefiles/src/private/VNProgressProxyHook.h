#pragma once
// Who sees each progress proxy as a job makes it: nobody, unless a test has
// put a watcher in place that must act between the job's reports (holding a
// job at one report until its cancel has arrived, whatever the machine's load).

#include <functional>

class VNProgressProxy;

namespace VNProgressProxyHook
{
using Watcher = std::function<void(VNProgressProxy* proxy)>;

// Replaces the watcher of every proxy made from now on; it is called on the
// thread that makes the proxy, before the proxy reports anything. An empty
// watcher ends the watching.
void SetWatcher(const Watcher& watcher);
void Made(VNProgressProxy* proxy);
} // namespace VNProgressProxyHook
