#include "TransformationTool_p.h"

#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "TransformationTool.h"

#include <QtCore/QRect>

TransformationToolPrivate::TransformationToolPrivate(TransformationTool* owner)
    : QObject(owner)
    , m_owner(owner)
{
}

TransformationToolPrivate::~TransformationToolPrivate() = default;

bool TransformationToolPrivate::SetDocumentView(IDocumentView* view)
{
    m_view = view;
    return true;
}

bool TransformationToolPrivate::BeginDocumentLock()
{
    if (!m_view)
        return false;
    m_savedCursor = m_view->GetCursor();
    m_view->SetCursor(QCursor());
    KLDocumentInterface* document = m_view->GetDocument();
    if (!document || document->GetLockState() || !document->Lock())
    {
        m_view->SetCursor(m_savedCursor);
        return false;
    }
    m_document = document;
    document->BeginModification();
    return true;
}

void TransformationToolPrivate::EndDocumentLock()
{
    if (m_document)
    {
        m_document->EndModification();
        const QSize size = m_document->GetSize();
        m_document->StyleAttachedImageChanged(QRect(0, 0, size.width(), size.height()));
        m_document->Unlock();
        m_document = nullptr;
    }
    if (m_view)
        m_view->SetCursor(m_savedCursor);
}

void TransformationToolPrivate::FlipHorizontal()
{
    if (BeginDocumentLock())
    {
        ImmediateFlipHorizontal();
        EndDocumentLock();
    }
}

void TransformationToolPrivate::FlipVertical()
{
    if (BeginDocumentLock())
    {
        ImmediateFlipVertical();
        EndDocumentLock();
    }
}

void TransformationToolPrivate::Rotate180()
{
    if (BeginDocumentLock())
    {
        ImmediateRotate180();
        EndDocumentLock();
    }
}

void TransformationToolPrivate::Rotate90CW()
{
    if (BeginDocumentLock())
    {
        ImmediateRotate90CW();
        EndDocumentLock();
    }
}

void TransformationToolPrivate::Rotate90CCW()
{
    if (BeginDocumentLock())
    {
        ImmediateRotate90CCW();
        EndDocumentLock();
    }
}

void TransformationToolPrivate::FlipHorizontalSelection()
{
    if (BeginDocumentLock())
    {
        ImmediateFlipHorizontalSelection();
        EndDocumentLock();
    }
}

void TransformationToolPrivate::FlipVerticalSelection()
{
    if (BeginDocumentLock())
    {
        ImmediateFlipVerticalSelection();
        EndDocumentLock();
    }
}
