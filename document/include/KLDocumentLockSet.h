#pragma once
// The lock objects that guard one layer or channel of a document, as chosen
// at one moment: a layer's own lock, and for an adjustment layer its mask lock
// after it. A holder of the set locks and unlocks exactly these objects, so a
// later insert, delete or reorder of the document's lists never makes it
// release another layer's lock. The set keeps its lock objects alive.

#include "document_export.h"

#include <QtCore/QSharedPointer>

class QReadWriteLock;

class DOCUMENT_EXPORT KLDocumentLockSet
{
public:
    KLDocumentLockSet() = default;
    explicit KLDocumentLockSet(QSharedPointer<QReadWriteLock> first,
                               QSharedPointer<QReadWriteLock> second = QSharedPointer<QReadWriteLock>());

    bool IsEmpty() const;
    // Takes the locks in order, for reading or for writing.
    void Lock(bool write) const;
    // Gives them back in the reverse order.
    void Unlock() const;

private:
    QSharedPointer<QReadWriteLock> m_first;
    QSharedPointer<QReadWriteLock> m_second;
};
