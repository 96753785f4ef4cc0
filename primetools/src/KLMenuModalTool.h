#pragma once
// The adaptor that hands a menu tool to the container: it owns the tool and
// forwards the view handle and the three menu getters to it.

#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"

#include <QtCore/QObject>

class KLMenuModalToolBase;

class KLMenuModalTool : public QObject, public IDocumentViewTool, public IMainMenuActionList
{
    Q_OBJECT
    Q_INTERFACES(IDocumentViewTool IMainMenuActionList)
public:
    // Takes the tool over and runs its Initialize with the adaptor as owner.
    explicit KLMenuModalTool(KLMenuModalToolBase* tool);
    ~KLMenuModalTool() override;

    KLMenuModalToolBase* GetTool() const;

    bool SetDocumentView(IDocumentView* documentView) override;
    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

private:
    Q_DISABLE_COPY(KLMenuModalTool)
    KLMenuModalToolBase* m_tool;
};
