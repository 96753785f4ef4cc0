#pragma once

#include <QtCore/QString>

// The per-user folder of temporary files below the shared temporary folder:
// base + "/VarnexLabs-<uid>/Varnex/tmp". Every level is created with mode 0700
// and must be a real directory (not a link) owned by this user, so that no one
// else can plant, swap or read the files in it.
class KLSwapFolderPrivate
{
public:
    // Returns the folder's absolute path, or an empty string when a level cannot
    // be created or belongs to someone else.
    static QString Prepare(const QString& base);
};
