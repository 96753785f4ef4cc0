#pragma once
// Hands a tool of the plug-in to the application as a plug-in object. The
// wrapper owns the tool and answers with the tool's identity.

#include "VNPlugin.h"

class VNGeneralTool;

class VNPluginWrapper : public VNPlugin
{
    Q_OBJECT
public:
    explicit VNPluginWrapper(VNGeneralTool* tool);
    // Deletes the tool.
    ~VNPluginWrapper() override;

    InterfaceType GetInterfaceType() const override;
    QString GetName() override;
    int GetVersion() override;
    QString GetUID() override;

    VNGeneralTool* GetTool() const;

private:
    Q_DISABLE_COPY(VNPluginWrapper)
    VNGeneralTool* m_tool;
};
