#pragma once
// The root object of the edit-tools plug-in file. CreatePlugins builds the
// tools of the tool table in order, hands each to the application inside its
// wrapper, sets every tool up once all exist, gathers the grouped tools into
// their tool-box group buttons and loads the tools' settings; ReleasePlugins
// saves each tool's settings before destroying it.

#include "VNEditToolTable.h"
#include "VNPluginContainer.h"

#include <QtCore/QPointer>

class VNButtonsContainer;

class VNEditTools : public VNPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "edit tools/1.0")
public:
    // Over the plug-in's own table and groups.
    VNEditTools();
    VNEditTools(QList<VNEditToolRow> table, QList<VNEditToolGroup> groups);
    // Deletes the group buttons that are still there.
    ~VNEditTools() override;

    // A second call while the tools exist does nothing.
    void CreatePlugins() override;
    // A second call finds nothing to do.
    void ReleasePlugins() override;

    // One per group, in the order of the groups; empty before CreatePlugins.
    QList<VNButtonsContainer*> GetGroupButtons() const;

private:
    Q_DISABLE_COPY(VNEditTools)
    void MakeGroupButtons(const QList<VNGeneralTool*>& tools);
    void DeleteGroupButtons();

    QList<VNEditToolRow> m_table;
    QList<VNEditToolGroup> m_groups;
    // Once registered, a button is a child of the tool box, which may go first.
    QList<QPointer<VNButtonsContainer>> m_groupButtons;
};
