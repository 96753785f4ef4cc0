#pragma once
// The two locks a tool may hold. Both are flags, not mutexes: the document
// lock is the document's own flag, the view lock bit 0 of the view handle's
// state word. The holder remembers what it locked and gives back exactly
// that, so a lock taken before a change of the active view never stays
// behind and never breaks the lock of another holder on the new view. The
// view tool base and the menu tool base share this bookkeeping; each names
// its own log source.

#include <QtCore/QPointer>

class IDocumentView;
class KLDocumentInterface;
class QObject;

class KLToolLockState
{
public:
    explicit KLToolLockState(const char* logSource);

    bool LockDocument(KLDocumentInterface* document);
    bool UnlockDocument();
    bool LockView(IDocumentView* handle, QObject* owner);
    bool UnlockView(IDocumentView* handle, QObject* owner);
    // The handle was handed over: a view lock taken before is no longer there.
    void HandleChanged();

    bool DocumentLockHeld() const;
    bool ViewLockHeld() const;

private:
    const char* const m_logSource;
    bool m_viewLockHeld = false;
    bool m_documentLockHeld = false;
    QPointer<KLDocumentInterface> m_lockedDocument;
    // The view lock was taken on the handle as it is now. A hand-over of the
    // handle ends that: the container clears the lock when it re-targets the
    // handle, and a bit set afterwards belongs to another holder.
    bool m_viewLockOnHandle = false;
};
