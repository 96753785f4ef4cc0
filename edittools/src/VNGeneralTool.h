#pragma once
// The base of every tool of the plug-in: its identity, the set-up, settings
// and state hooks that the plug-in root and the document area drive, and the
// following of the active document sub-window with its document's lock and
// modification state.

#include "VNPlugin.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class KLDocumentInterface;
class KLMdiSubWindow;

class VNGeneralTool : public QObject
{
    Q_OBJECT
public:
    // Follows the document area's active sub-window from now on, if there is an area.
    VNGeneralTool(const QString& uid, const QString& name, int version);
    ~VNGeneralTool() override;

    virtual VNPlugin::InterfaceType GetInterfaceType() const;
    virtual QString GetName() const;
    virtual int GetVersion() const;
    virtual QString GetUID() const;
    // Second stage of the set-up, once every tool of the plug-in exists.
    virtual void Initialize();
    virtual void SaveSettings();
    virtual void LoadSettings();
    // Re-evaluates what the tool offers, such as enabled actions.
    virtual void UpdateState();

public slots:
    virtual void OnDocumentStateChanged(int state);

public:
    virtual void OnDocumentAttached(KLMdiSubWindow* subWindow);
    virtual void OnDocumentDetached(KLMdiSubWindow* subWindow);

    // The followed sub-window; null when none or when it is gone.
    KLMdiSubWindow* GetSubWindow() const;
    // The document's index of the one selected layer of the followed view;
    // -1 without a view or unless exactly one layer is selected.
    int GetSelectedLayerIndex() const;

public slots:
    void OnDocumentActivated(KLMdiSubWindow* subWindow);
    void OnDocumentLocked();
    void OnDocumentUnlocked();

private:
    Q_DISABLE_COPY(VNGeneralTool)
    void FollowDocument(KLDocumentInterface* document);

    QString m_uid;
    QString m_name;
    int m_version;
    QPointer<KLMdiSubWindow> m_subWindow;
    // The document whose lock and state signals reach the tool.
    QPointer<KLDocumentInterface> m_document;
};
