#pragma once
// Holds on to one file or folder path, and to the platform's access grant for
// it while it holds the path. Each copy holds its own grant. This platform
// needs no grants: a bookmark only remembers its path and whether it holds it.

#include "core_export.h"

#include <QtCore/QString>

class VNFileBookmarkPrivate;

class CORE_EXPORT VNFileBookmark
{
public:
    VNFileBookmark();
    VNFileBookmark(const QString& path);
    VNFileBookmark(const VNFileBookmark& other);
    ~VNFileBookmark();
    VNFileBookmark& operator=(const VNFileBookmark& other);

    // Holds the path (giving back a grant held for another one); an empty path
    // leaves the bookmark empty and not held.
    void Acquire(const QString& path);
    // Gives the grant back and keeps the path.
    void Release();
    // Records a bookmark for the path in the platform's store.
    static void AddBookmark(const QString& path);

private:
    VNFileBookmarkPrivate* d;
};
