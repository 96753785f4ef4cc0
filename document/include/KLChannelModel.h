#pragma once
// The channel list model of a document: the composite's colour channels and
// the document's extra channels. The document makes it with itself as parent.

#include "document_export.h"

#include <QtGui/QStandardItemModel>

class KLDocumentInterface;

class DOCUMENT_EXPORT KLChannelModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit KLChannelModel(KLDocumentInterface* document);

    KLDocumentInterface* GetDocument() const;

private:
    KLDocumentInterface* m_document;
};
