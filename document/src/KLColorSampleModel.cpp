#include "KLColorSampleModel.h"

#include "KLDocumentInterface.h"

KLColorSampleModel::KLColorSampleModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

void KLColorSampleModel::Bind(KLDocumentInterface* document)
{
    if (!document || document == m_document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    connect(document, &KLDocumentInterface::StyleStateChanged, this, &KLColorSampleModel::OnStyleStateChanged);
    FollowComposition(document->GetStyleState());
}

void KLColorSampleModel::FollowComposition(bool styled)
{
    m_styled = styled;
    disconnect(m_document, &KLDocumentInterface::CompositionChanged, this, &KLColorSampleModel::OnCompositionChanged);
    disconnect(m_document, &KLDocumentInterface::StyledCompositionChanged, this,
               &KLColorSampleModel::OnCompositionChanged);
    if (styled)
        connect(m_document, &KLDocumentInterface::StyledCompositionChanged, this,
                &KLColorSampleModel::OnCompositionChanged);
    else
        connect(m_document, &KLDocumentInterface::CompositionChanged, this, &KLColorSampleModel::OnCompositionChanged);
}

void KLColorSampleModel::OnStyleStateChanged(bool styled)
{
    FollowComposition(styled);
    OnCompositionChanged(QRect());
}

void KLColorSampleModel::OnCompositionChanged(QRect)
{
    for (int row = 0; row < rowCount(); ++row)
        setData(index(row, 0), true, SampleStaleRole);
}
