/*
 * Scoped lockers that take a document's layer, channel or selection lock on construction and give
 * it back on destruction. Unlock and Relock open a gap within that scope, and m_held records
 * whether the lock is currently taken. Layer and channel lockers pass their work to
 * KLDocumentLockerOps, whose first template flag is true for channels and whose second is true for
 * writing. Selection lockers call the document's own lock methods.
 */
#include "KLDocumentLockers.h"

#include "KLDocumentLockerOps.h"

// The locks are chosen once, here, and kept in m_locks. Unlock, Relock and the destructor work on
// that same set, so what is given back is what was taken.
KLDocumentLayerLockerForRead::KLDocumentLayerLockerForRead(const KLDocumentInterface* document, uint index)
    : m_document(document)
    , m_index(index)
    , m_locks(KLDocumentLockerOps<false, false>::Choose(document, index))
{
    KLDocumentLockerOps<false, false>::Take(m_document, m_index, m_locks, m_held);
}

KLDocumentLayerLockerForRead::~KLDocumentLayerLockerForRead()
{
    KLDocumentLockerOps<false, false>::GiveBack(m_document, m_index, m_locks, m_held);
}

void KLDocumentLayerLockerForRead::Unlock()
{
    KLDocumentLockerOps<false, false>::GiveBack(m_document, m_index, m_locks, m_held);
}

void KLDocumentLayerLockerForRead::Relock()
{
    KLDocumentLockerOps<false, false>::Take(m_document, m_index, m_locks, m_held);
}

// Every call in this class has to use the same pair of flags, <false, true>, or taking and giving
// back would follow different rules.
KLDocumentLayerLockerForWrite::KLDocumentLayerLockerForWrite(KLDocumentInterface* document, uint index)
    : m_document(document)
    , m_index(index)
    , m_locks(KLDocumentLockerOps<false, true>::Choose(document, index))
{
    KLDocumentLockerOps<false, true>::Take(m_document, m_index, m_locks, m_held);
}

KLDocumentLayerLockerForWrite::~KLDocumentLayerLockerForWrite()
{
    KLDocumentLockerOps<false, true>::GiveBack(m_document, m_index, m_locks, m_held);
}

void KLDocumentLayerLockerForWrite::Unlock()
{
    KLDocumentLockerOps<false, true>::GiveBack(m_document, m_index, m_locks, m_held);
}

void KLDocumentLayerLockerForWrite::Relock()
{
    KLDocumentLockerOps<false, true>::Take(m_document, m_index, m_locks, m_held);
}

KLDocumentChannelLockerForRead::KLDocumentChannelLockerForRead(const KLDocumentInterface* document, uint channelIndex)
    : m_document(document)
    , m_index(channelIndex)
    , m_locks(KLDocumentLockerOps<true, false>::Choose(document, channelIndex))
{
    KLDocumentLockerOps<true, false>::Take(m_document, m_index, m_locks, m_held);
}

KLDocumentChannelLockerForRead::~KLDocumentChannelLockerForRead()
{
    KLDocumentLockerOps<true, false>::GiveBack(m_document, m_index, m_locks, m_held);
}

void KLDocumentChannelLockerForRead::Unlock()
{
    KLDocumentLockerOps<true, false>::GiveBack(m_document, m_index, m_locks, m_held);
}

void KLDocumentChannelLockerForRead::Relock()
{
    KLDocumentLockerOps<true, false>::Take(m_document, m_index, m_locks, m_held);
}

KLDocumentChannelLockerForWrite::KLDocumentChannelLockerForWrite(KLDocumentInterface* document, uint channelIndex)
    : m_document(document)
    , m_index(channelIndex)
    , m_locks(KLDocumentLockerOps<true, true>::Choose(document, channelIndex))
{
    KLDocumentLockerOps<true, true>::Take(m_document, m_index, m_locks, m_held);
}

KLDocumentChannelLockerForWrite::~KLDocumentChannelLockerForWrite()
{
    KLDocumentLockerOps<true, true>::GiveBack(m_document, m_index, m_locks, m_held);
}

void KLDocumentChannelLockerForWrite::Unlock()
{
    KLDocumentLockerOps<true, true>::GiveBack(m_document, m_index, m_locks, m_held);
}

void KLDocumentChannelLockerForWrite::Relock()
{
    KLDocumentLockerOps<true, true>::Take(m_document, m_index, m_locks, m_held);
}

// Starts through Relock, which relies on m_held being false at first.
KLDocumentSelectionLockerForRead::KLDocumentSelectionLockerForRead(const KLDocumentInterface* document)
    : m_document(document)
{
    Relock();
}

KLDocumentSelectionLockerForRead::~KLDocumentSelectionLockerForRead()
{
    Unlock();
}

// Does nothing when the lock is not held, so the destructor may follow an explicit Unlock without
// releasing twice.
void KLDocumentSelectionLockerForRead::Unlock()
{
    if (!m_held)
        return;
    m_document->UnlockSelectionMask();
    m_held = false;
}

void KLDocumentSelectionLockerForRead::Relock()
{
    if (m_held)
        return;
    m_document->LockSelectionMaskForRead();
    m_held = true;
}

// A thread holding the read locker must unlock it before creating this one, as a read lock cannot
// be upgraded and the wait would not end. The same goes for document methods that lock for
// writing, such as MoveToSelection.
KLDocumentSelectionLockerForWrite::KLDocumentSelectionLockerForWrite(KLDocumentInterface* document)
    : m_document(document)
{
    Relock();
}

KLDocumentSelectionLockerForWrite::~KLDocumentSelectionLockerForWrite()
{
    Unlock();
}

void KLDocumentSelectionLockerForWrite::Unlock()
{
    if (!m_held)
        return;
    m_document->UnlockSelectionMask();
    m_held = false;
}

// A repeated call returns early instead of asking for a lock this object already has.
void KLDocumentSelectionLockerForWrite::Relock()
{
    if (m_held)
        return;
    m_document->LockSelectionMaskForWrite();
    m_held = true;
}
