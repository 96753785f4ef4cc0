#pragma once
// Scoped holders of a document's per-layer, per-channel and selection locks:
// the lock is taken when the holder is made and given back when it goes out
// of scope, and can be given back early (Unlock) and taken again (Relock).
//
// A layer or channel holder keeps the lock objects it took: a layer inserted,
// deleted or moved while it holds never makes it give back another layer's
// lock, and Relock takes the same layer's lock again.
//
// The locks are not recursive: a thread must not hold two holders of the same
// layer, channel or selection at once.

#include "document_export.h"

#include "KLDocumentLockSet.h"

#include <QtGlobal>

class KLDocumentInterface;

#define KL_DOCUMENT_LOCKER_NOT_COPIED(Class)                                                                           \
    Class(const Class&) = delete;                                                                                      \
    Class& operator=(const Class&) = delete;

class DOCUMENT_EXPORT KLDocumentLayerLockerForRead
{
public:
    KLDocumentLayerLockerForRead(const KLDocumentInterface* document, uint index);
    ~KLDocumentLayerLockerForRead();
    KL_DOCUMENT_LOCKER_NOT_COPIED(KLDocumentLayerLockerForRead)

    void Unlock();
    void Relock();

private:
    const KLDocumentInterface* m_document;
    uint m_index;
    bool m_held = false;
    KLDocumentLockSet m_locks;
};

class DOCUMENT_EXPORT KLDocumentLayerLockerForWrite
{
public:
    KLDocumentLayerLockerForWrite(KLDocumentInterface* document, uint index);
    ~KLDocumentLayerLockerForWrite();
    KL_DOCUMENT_LOCKER_NOT_COPIED(KLDocumentLayerLockerForWrite)

    void Unlock();
    void Relock();

private:
    KLDocumentInterface* m_document;
    uint m_index;
    bool m_held = false;
    KLDocumentLockSet m_locks;
};

class DOCUMENT_EXPORT KLDocumentChannelLockerForRead
{
public:
    KLDocumentChannelLockerForRead(const KLDocumentInterface* document, uint channelIndex);
    ~KLDocumentChannelLockerForRead();
    KL_DOCUMENT_LOCKER_NOT_COPIED(KLDocumentChannelLockerForRead)

    void Unlock();
    void Relock();

private:
    const KLDocumentInterface* m_document;
    uint m_index;
    bool m_held = false;
    KLDocumentLockSet m_locks;
};

class DOCUMENT_EXPORT KLDocumentChannelLockerForWrite
{
public:
    KLDocumentChannelLockerForWrite(KLDocumentInterface* document, uint channelIndex);
    ~KLDocumentChannelLockerForWrite();
    KL_DOCUMENT_LOCKER_NOT_COPIED(KLDocumentChannelLockerForWrite)

    void Unlock();
    void Relock();

private:
    KLDocumentInterface* m_document;
    uint m_index;
    bool m_held = false;
    KLDocumentLockSet m_locks;
};

class DOCUMENT_EXPORT KLDocumentSelectionLockerForRead
{
public:
    explicit KLDocumentSelectionLockerForRead(const KLDocumentInterface* document);
    ~KLDocumentSelectionLockerForRead();
    KL_DOCUMENT_LOCKER_NOT_COPIED(KLDocumentSelectionLockerForRead)

    void Unlock();
    void Relock();

private:
    const KLDocumentInterface* m_document;
    bool m_held = false;
};

class DOCUMENT_EXPORT KLDocumentSelectionLockerForWrite
{
public:
    explicit KLDocumentSelectionLockerForWrite(KLDocumentInterface* document);
    ~KLDocumentSelectionLockerForWrite();
    KL_DOCUMENT_LOCKER_NOT_COPIED(KLDocumentSelectionLockerForWrite)

    void Unlock();
    void Relock();

private:
    KLDocumentInterface* m_document;
    bool m_held = false;
};

#undef KL_DOCUMENT_LOCKER_NOT_COPIED
