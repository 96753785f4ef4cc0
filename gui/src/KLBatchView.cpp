#include "KLBatchView.h"

#include "KLBatchDocument.h"

class KLBatchView::Private
{
public:
    KLBatchDocument* m_pDocument = nullptr;
};

KLBatchView::KLBatchView(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new Private)
{
}

KLBatchView::~KLBatchView()
{
    delete d->m_pDocument;
    delete d;
}

KLBatchView::BatchState KLBatchView::GetCurrentState() const
{
    return Idle;
}

KLBatchDocument* KLBatchView::GetDocument() const
{
    return d->m_pDocument;
}

bool KLBatchView::Save()
{
    return false;
}

void KLBatchView::SetDocument(KLBatchDocument* document)
{
    d->m_pDocument = document;
}

void KLBatchView::StopProcessing()
{
}

void KLBatchView::SyncStyle()
{
}

void KLBatchView::UpdateStyle()
{
}
