#pragma once
// How the layers panel's operations meet exceptions while they build and push
// their commands: a std::exception is logged and ends the operation, any
// other exception is logged and thrown on. Whatever the operation still owns
// (commands, their data, locks, cursors) is released by its holders on the
// way out.

#include "KLLog.h"

#include <exception>

namespace LayersWidgetGuard
{
constexpr char LogPath[] = "src\\layerswidget";

// Runs body; true when it ended normally. onException runs after a logged
// std::exception, onUnknown after any other logged exception, before it is
// thrown on.
template <class Body, class OnException, class OnUnknown>
bool Run(Body&& body, OnException&& onException, OnUnknown&& onUnknown)
{
    try
    {
        body();
        return true;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(LogPath, e);
        onException();
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(LogPath);
        onUnknown();
        throw;
    }
}

template <class Body>
bool Run(Body&& body)
{
    return Run(body, [] {}, [] {});
}
} // namespace LayersWidgetGuard
