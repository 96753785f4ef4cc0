#pragma once
// The base of a tool that offers main-menu entries and follows the active
// document view without being a tool of the tool group. It locks the
// document and the view as the view tool base does.

#include "KLToolLockState.h"
#include "MainMenuItem.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <set>

class IDocumentView;
class KLDocumentInterface;
class QMenu;
class VNDocumentView;

class KLMenuModalToolBase : public QObject
{
    Q_OBJECT
public:
    explicit KLMenuModalToolBase(QObject* parent);
    // Gives back a document lock and a view lock that the tool still holds.
    ~KLMenuModalToolBase() override;

    virtual QList<QMenu*> GetMenus() = 0;
    virtual QList<int> GetMenuIds() = 0;
    virtual std::set<MainMenuItem> GetMenuItems() = 0;
    // Makes the owner the tool's parent.
    virtual void Initialize(QObject* owner);

    // A new handle is announced before and after it is stored; always true.
    bool SetDocumentView(IDocumentView* documentView);
    IDocumentView* GetDocumentView() const;
    KLDocumentInterface* GetDocument() const;
    VNDocumentView* GetView() const;

    bool LockDocument();
    bool UnlockDocument();
    bool LockView();
    bool UnlockView();

signals:
    void DocumentViewChanged(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void DocumentViewChange(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);

private:
    Q_DISABLE_COPY(KLMenuModalToolBase)
    IDocumentView* m_documentView = nullptr;
    KLToolLockState m_locks;
};
