#pragma once
// What the layer and channel holders do, for the four combinations of object
// (layer or channel) and mode (read or write). The document's own lock objects
// are chosen once, when the holder is made; a document of another type is
// locked through its lock operations by index.

#include "KLDocumentLockSet.h"
#include "KLDocumentRGBA32i.h"

#include <type_traits>

template <bool Channel, bool Write>
struct KLDocumentLockerOps
{
    using Document = std::conditional_t<Write, KLDocumentInterface, const KLDocumentInterface>;

    static const KLDocumentRGBA32i* Native(Document* document)
    {
        return qobject_cast<const KLDocumentRGBA32i*>(document);
    }

    static KLDocumentLockSet Choose(Document* document, uint index)
    {
        const KLDocumentRGBA32i* native = Native(document);
        if (!native)
            return KLDocumentLockSet();
        return Channel ? native->GetChannelLocks(index) : native->GetLayerLocks(index);
    }

    static void Take(Document* document, uint index, const KLDocumentLockSet& locks, bool& held)
    {
        if (held)
            return;
        if (Native(document))
            locks.Lock(Write);
        else if constexpr (Channel && Write)
            document->LockChannelForWrite(index);
        else if constexpr (Channel)
            document->LockChannelForRead(index);
        else if constexpr (Write)
            document->LockLayerForWrite(index);
        else
            document->LockLayerForRead(index);
        held = true;
    }

    static void GiveBack(Document* document, uint index, const KLDocumentLockSet& locks, bool& held)
    {
        if (!held)
            return;
        if (Native(document))
            locks.Unlock();
        else if constexpr (Channel)
            document->UnlockChannel(index);
        else
            document->UnlockLayer(index);
        held = false;
    }
};
