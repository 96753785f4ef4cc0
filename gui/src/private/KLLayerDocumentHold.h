#pragma once
// A layer operation's hold on its document: the document's lock, taken for
// the holder's lifetime when no other operation has it and given back on
// every way out, also when an exception passes. While it is held a tool
// starts no stroke on the document, so the layers do not change under one.

#include "KLDocumentInterface.h"

#include <QtCore/QPointer>

class KLLayerDocumentHold
{
public:
    explicit KLLayerDocumentHold(KLDocumentInterface* document)
        : m_document(document && document->Lock() ? document : nullptr)
    {
    }
    ~KLLayerDocumentHold()
    {
        if (m_document)
            m_document->Unlock();
    }
    KLLayerDocumentHold(const KLLayerDocumentHold&) = delete;
    KLLayerDocumentHold& operator=(const KLLayerDocumentHold&) = delete;

    // False when there was no document or another operation held it.
    bool IsHeld() const { return m_document != nullptr; }

private:
    // The document may close while a dialog of the operation is open.
    QPointer<KLDocumentInterface> m_document;
};
