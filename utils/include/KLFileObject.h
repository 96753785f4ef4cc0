#pragma once

#include "utils_export.h"

#include <QtCore/QString>

// What lies at a path, in words for a log line or a message: its kind and its
// owner, the link itself for a symbolic link.
class UTILS_EXPORT KLFileObject
{
public:
    // "a symbolic link owned by root (uid 0)", "a folder owned by uid 4242";
    // empty when nothing lies there or it cannot be looked at.
    static QString Describe(const QString& path);
};
