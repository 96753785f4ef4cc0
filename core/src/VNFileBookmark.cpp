/*
 * Holds a grant on a path for as long as the object lives or until it is given another path. The
 * path and copy constructors and the assignment go through Acquire(), so each copy takes a grant
 * of its own.
 */
#include "VNFileBookmark.h"

#include "VNFileBookmark_p.h"

#include "VNFileBookmarkStore.h"

VNFileBookmark::VNFileBookmark()
    : d(new VNFileBookmarkPrivate)
{
}

VNFileBookmark::VNFileBookmark(const QString& path)
    : VNFileBookmark()
{
    Acquire(path);
}

VNFileBookmark::VNFileBookmark(const VNFileBookmark& other)
    : VNFileBookmark()
{
    Acquire(other.d->path);
}

VNFileBookmark::~VNFileBookmark()
{
    Release();
    delete d;
}

VNFileBookmark& VNFileBookmark::operator=(const VNFileBookmark& other)
{
    if (&other != this)
        Acquire(other.d->path);
    return *this;
}

void VNFileBookmark::Acquire(const QString& path)
{
    if (d->held && d->path == path)
        return;
    // Has to come before d->path changes, because Release() gives the grant back under the old
    // path.
    Release();
    if (!path.isEmpty())
    {
        VNFileBookmarkStore::TakeGrant(path);
        d->held = true;
    }
    d->path = path;
}

void VNFileBookmark::Release()
{
    if (!d->held)
        return;
    VNFileBookmarkStore::GiveGrantBack(d->path);
    d->held = false;
}

void VNFileBookmark::AddBookmark(const QString& path)
{
    VNFileBookmarkStore::RecordBookmark(path);
}
