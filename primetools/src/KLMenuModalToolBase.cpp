/*
 * Stores the current view handle of a menu tool and asks it for the document and the view on each
 * call, so neither is cached here. Lock and unlock calls go through one lock state object, which
 * also hears of each change of handle.
 */
#include "KLMenuModalToolBase.h"

#include "IDocumentView.h"

KLMenuModalToolBase::KLMenuModalToolBase(QObject* parent)
    : QObject(parent)
    , m_locks("src\\KLMenuModalToolBase")
{
}

KLMenuModalToolBase::~KLMenuModalToolBase()
{
    if (m_locks.DocumentLockHeld())
        UnlockDocument();
    if (m_locks.ViewLockHeld())
        UnlockView();
}

void KLMenuModalToolBase::Initialize(QObject* owner)
{
    setParent(owner);
}

bool KLMenuModalToolBase::SetDocumentView(IDocumentView* documentView)
{
    IDocumentView* old = m_documentView;
    // Setting the same handle again, null included, succeeds without signals and leaves the lock
    // state alone.
    if (documentView == old)
        return true;
    m_locks.HandleChanged();
    // GetDocumentView still returns the old handle to slots of this signal, and the new one to
    // slots of the next.
    emit DocumentViewChange(old, documentView);
    m_documentView = documentView;
    emit DocumentViewChanged(old, documentView);
    return true;
}

IDocumentView* KLMenuModalToolBase::GetDocumentView() const
{
    return m_documentView;
}

KLDocumentInterface* KLMenuModalToolBase::GetDocument() const
{
    return m_documentView ? m_documentView->GetDocument() : nullptr;
}

VNDocumentView* KLMenuModalToolBase::GetView() const
{
    return m_documentView ? m_documentView->GetView() : nullptr;
}

bool KLMenuModalToolBase::LockDocument()
{
    return m_locks.LockDocument(GetDocument());
}

bool KLMenuModalToolBase::UnlockDocument()
{
    return m_locks.UnlockDocument();
}

bool KLMenuModalToolBase::LockView()
{
    return m_locks.LockView(m_documentView, parent());
}

bool KLMenuModalToolBase::UnlockView()
{
    return m_locks.UnlockView(m_documentView, parent());
}
