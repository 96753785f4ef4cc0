/*
 * Forwards the plug-in calls to the tool it holds, so name, version, UID and icon are the tool's
 * own. The tool must not be null, as the calls go straight through the pointer.
 */
#include "VNBrushPluginWrapper.h"

#include "VNBrushToolGeneral.h"
#include "VNBrushToolManager.h"

#include <QtGui/QPixmap>

VNBrushPluginWrapper::VNBrushPluginWrapper(VNBrushToolGeneral* tool)
    : VNBrushPlugin(nullptr)
    , m_tool(tool)
{
    if (VNBrushToolManager* manager = VNBrushToolManager::GetInstance())
        manager->Register(this);
}

VNBrushPluginWrapper::~VNBrushPluginWrapper()
{
    // The constructor keeps no id, so the manager is asked for the one it has for this object
    // before the entry goes.
    if (VNBrushToolManager* manager = VNBrushToolManager::GetInstance())
        manager->Unregister(manager->GetID(this));
    delete m_tool;
}

VNPlugin::InterfaceType VNBrushPluginWrapper::GetInterfaceType() const
{
    return m_tool->GetInterfaceType();
}

QString VNBrushPluginWrapper::GetName()
{
    return m_tool->GetName();
}

int VNBrushPluginWrapper::GetVersion()
{
    return m_tool->GetVersion();
}

QString VNBrushPluginWrapper::GetUID()
{
    return m_tool->GetUID();
}

QPixmap VNBrushPluginWrapper::GetIcon()
{
    return m_tool->GetIcon();
}

void VNBrushPluginWrapper::StrokePath(const QPainterPath& path)
{
    m_tool->StrokePath(path);
}

VNBrushToolGeneral* VNBrushPluginWrapper::GetTool() const
{
    return m_tool;
}
