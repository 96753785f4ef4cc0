/*
 * Answers the application's identity questions by asking the wrapped tool. The accessors use the
 * tool without a null check, so a wrapper needs a tool for its whole life.
 */
#include "VNPluginWrapper.h"

#include "VNGeneralTool.h"

VNPluginWrapper::VNPluginWrapper(VNGeneralTool* tool)
    : VNPlugin(nullptr)
    , m_tool(tool)
{
}

VNPluginWrapper::~VNPluginWrapper()
{
    delete m_tool;
}

VNPlugin::InterfaceType VNPluginWrapper::GetInterfaceType() const
{
    return m_tool->GetInterfaceType();
}

QString VNPluginWrapper::GetName()
{
    return m_tool->GetName();
}

int VNPluginWrapper::GetVersion()
{
    return m_tool->GetVersion();
}

QString VNPluginWrapper::GetUID()
{
    return m_tool->GetUID();
}

VNGeneralTool* VNPluginWrapper::GetTool() const
{
    return m_tool;
}
