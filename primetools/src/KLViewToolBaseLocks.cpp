// The locks of a view tool, kept by the shared lock bookkeeping under this
// base's log source.
#include "KLViewToolBase.h"

#include "KLViewToolBasePrivate.h"

bool KLViewToolBase::LockDocument()
{
    return d->locks.LockDocument(GetDocument());
}

bool KLViewToolBase::UnlockDocument()
{
    return d->locks.UnlockDocument();
}

bool KLViewToolBase::LockView()
{
    return d->locks.LockView(d->documentView, parent());
}

bool KLViewToolBase::UnlockView()
{
    return d->locks.UnlockView(d->documentView, parent());
}
