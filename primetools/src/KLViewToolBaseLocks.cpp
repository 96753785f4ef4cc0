// The two locks of a view tool. Both are flags, not mutexes: the document
// lock is the document's own flag, the view lock bit 0 of the view handle's
// state word. The tool remembers what it locked and gives back exactly that,
// so a lock taken before a change of the active view never stays behind and
// never breaks the lock of another holder on the new view.
#include "KLViewToolBase.h"

#include "IDocumentView.h"
#include "KLLog.h"
#include "KLViewToolBasePrivate.h"

namespace
{
const char* const kViewToolLogSource = "src\\KLViewToolBase";
} // namespace

bool KLViewToolBase::LockDocument()
{
    if (d->documentLockHeld)
        return true;
    KLDocumentInterface* document = GetDocument();
    if (!document || document->GetLockState() || !document->Lock())
        return false;
    d->documentLockHeld = true;
    d->lockedDocument = document;
    return true;
}

bool KLViewToolBase::UnlockDocument()
{
    if (!d->documentLockHeld)
        return true;
    KLDocumentInterface* document = d->lockedDocument;
    if (!document || !document->GetLockState())
    {
        KL_LOG_ERROR(kViewToolLogSource, QStringLiteral("Document externally unlocked."));
    }
    else if (!document->Unlock())
    {
        KL_LOG_ERROR(kViewToolLogSource, QStringLiteral("Document unlock failed."));
        return false;
    }
    d->documentLockHeld = false;
    d->lockedDocument = nullptr;
    return true;
}

bool KLViewToolBase::LockView()
{
    if (d->viewLockHeld)
        return true;
    IDocumentView* handle = d->documentView;
    if (!handle || (handle->GetState() & 1) || !handle->Lock(parent()))
        return false;
    d->viewLockHeld = true;
    d->viewLockOnHandle = true;
    return true;
}

bool KLViewToolBase::UnlockView()
{
    if (!d->viewLockHeld)
        return true;
    IDocumentView* handle = d->documentView;
    if (!handle)
        return false;
    if (d->viewLockOnHandle && (handle->GetState() & 1))
    {
        if (!handle->Unlock(parent()))
            return false;
    }
    else
    {
        KL_LOG_ERROR(kViewToolLogSource, QStringLiteral("View externally unlocked."));
    }
    d->viewLockHeld = false;
    d->viewLockOnHandle = false;
    return true;
}
