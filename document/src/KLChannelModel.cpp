#include "KLChannelModel.h"

#include "KLDocumentInterface.h"

KLChannelModel::KLChannelModel(KLDocumentInterface* document)
    : QStandardItemModel(document)
    , m_document(document)
{
}

KLDocumentInterface* KLChannelModel::GetDocument() const
{
    return m_document;
}
