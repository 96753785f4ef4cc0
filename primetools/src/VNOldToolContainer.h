#pragma once
// The list of all tool objects of the plug-in and the one view handle they
// share. The container attaches the tools to the tool box, the layers panel
// and the tool group, loads and saves their settings, and hands every tool
// the handle of the active document whenever the document area reports
// another active sub-window. It owns the handle, not the tools.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class IDocumentView;
class KLDocumentInterface;
class KLMdiSubWindow;

class VNOldToolContainer : public QObject
{
    Q_OBJECT
public:
    // Follows the document area's active sub-window; without a document area
    // it follows nothing.
    VNOldToolContainer();
    ~VNOldToolContainer() override;

    void AddTool(QObject* tool);
    // Every tool with ITool gets the tool box and the layers panel, and its
    // activate action joins the tool group.
    void AttachTools();
    void LoadSettings();
    void SaveSettings();

    IDocumentView* GetDocumentView() const;
    QList<QObject*> GetTools() const;

    // Called when the current document is locked or unlocked and after every
    // change of the active sub-window.
    virtual void UpdateState();
    // Called with the current document's new state value.
    virtual void UpdateStateFlags(int state);
    virtual void AttachDocumentView(KLMdiSubWindow* subWindow);
    // Every view tool gets null, then the handle is re-targeted to nothing.
    virtual void DetachDocumentView(KLMdiSubWindow* subWindow);

private slots:
    void OnDocumentActivated(KLMdiSubWindow* subWindow);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnDocumentStateChanged(int state);

private:
    Q_DISABLE_COPY(VNOldToolContainer)
    void FollowDocument(KLMdiSubWindow* subWindow);
    void HandOut(IDocumentView* handle);

    QPointer<KLMdiSubWindow> m_currentSubWindow;
    QList<QObject*> m_tools;
    IDocumentView* m_documentView;
    // The document whose signals the hooks follow.
    QPointer<KLDocumentInterface> m_followedDocument;
};
