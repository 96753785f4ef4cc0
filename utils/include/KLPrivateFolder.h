#pragma once

#include "utils_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Folders of one user below a folder that every user shares (the system's
// temporary folder): base + "/VarnexLabs-<uid>" and the levels below it. Every
// level is created with mode 0700 and accepted only when it is a real directory
// (not a link) owned by this user, so no one else can plant, swap or read the
// swap file, the undo data or the pipes' sockets kept there.
class UTILS_EXPORT KLPrivateFolder
{
public:
    // The path base + "/VarnexLabs-<uid>", base made absolute; nothing is made.
    static QString Path(const QString& base);
    // The folder base + "/VarnexLabs-<uid>" + "/" + each level, made where
    // missing; an empty string when the base is empty or a level cannot be
    // made or is not ours, and then problem says which level and why (what
    // lies there and whose it is), in words for the user.
    static QString Prepare(const QString& base, const QStringList& levels = QStringList(),
                           QString* problem = nullptr);
    // The folder of temporary files: base + "/VarnexLabs-<uid>/Varnex/tmp".
    static QString PrepareTemporary(const QString& base);
};
