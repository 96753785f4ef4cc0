/*
 * Tracks a tool's document lock and view lock so that each is taken once and given back once.
 * Locking again while a lock is held succeeds without touching anything, and so does unlocking
 * when none is held.
 */
#include "KLToolLockState.h"

#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"

KLToolLockState::KLToolLockState(const char* logSource)
    : m_logSource(logSource)
{
}

bool KLToolLockState::LockDocument(KLDocumentInterface* document)
{
    if (m_documentLockHeld)
        return true;
    // A document that is already locked belongs to another holder and is refused.
    if (!document || document->GetLockState() || !document->Lock())
        return false;
    m_documentLockHeld = true;
    m_lockedDocument = document;
    return true;
}

bool KLToolLockState::UnlockDocument()
{
    if (!m_documentLockHeld)
        return true;
    KLDocumentInterface* document = m_lockedDocument;
    // The lock is already gone, so this is logged and the record cleared as a success. A failed
    // Unlock keeps the record for another try.
    if (!document || !document->GetLockState())
    {
        KL_LOG_ERROR(m_logSource, QStringLiteral("Document externally unlocked."));
    }
    else if (!document->Unlock())
    {
        KL_LOG_ERROR(m_logSource, QStringLiteral("Document unlock failed."));
        return false;
    }
    m_documentLockHeld = false;
    m_lockedDocument = nullptr;
    return true;
}

bool KLToolLockState::LockView(IDocumentView* handle, QObject* owner)
{
    if (m_viewLockHeld)
        return true;
    if (!handle || (handle->GetState() & 1) || !handle->Lock(owner))
        return false;
    m_viewLockHeld = true;
    m_viewLockOnHandle = true;
    return true;
}

bool KLToolLockState::UnlockView(IDocumentView* handle, QObject* owner)
{
    if (!m_viewLockHeld)
        return true;
    if (!handle)
        return false;
    // After HandleChanged a set bit is another holder's, so the handle is left alone and just the
    // record is cleared.
    if (m_viewLockOnHandle && (handle->GetState() & 1))
    {
        if (!handle->Unlock(owner))
            return false;
    }
    else
    {
        KL_LOG_ERROR(m_logSource, QStringLiteral("View externally unlocked."));
    }
    m_viewLockHeld = false;
    m_viewLockOnHandle = false;
    return true;
}

void KLToolLockState::HandleChanged()
{
    m_viewLockOnHandle = false;
}

bool KLToolLockState::DocumentLockHeld() const
{
    return m_documentLockHeld;
}

bool KLToolLockState::ViewLockHeld() const
{
    return m_viewLockHeld;
}
