#pragma once

#include <QtCore/QString>

// The per-user private folder below the shared temporary folder,
// QDir::tempPath() + "/VarnexLabs-<uid>", where the pipes' sockets live. It is
// created with mode 0700; an existing one is accepted only when it is a real
// directory (not a link) owned by this user with exactly that mode, so no other
// user can take a pipe's name or reach its socket.
class KLUserRuntimeFolder
{
public:
    // The folder's absolute path, or an empty string (logged) when it cannot be
    // made or is refused.
    static QString Path();
};
