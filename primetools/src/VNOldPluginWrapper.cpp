/*
 * Presents a finished tool object as a plug-in, answering the application's queries from values
 * fixed at construction, and ends the tool's life together with its own.
 */
#include "VNOldPluginWrapper.h"

VNOldPluginWrapper::VNOldPluginWrapper(QObject* tool, const QString& name, const QString& uid)
    : VNPlugin(nullptr)
    , m_tool(tool)
    , m_name(name)
    , m_uid(uid)
{
}

VNOldPluginWrapper::~VNOldPluginWrapper()
{
    delete m_tool;
    m_tool = nullptr;
}

VNPlugin::InterfaceType VNOldPluginWrapper::GetInterfaceType() const
{
    return Tool;
}

QString VNOldPluginWrapper::GetName()
{
    return m_name;
}

int VNOldPluginWrapper::GetVersion()
{
    return 0;
}

QString VNOldPluginWrapper::GetUID()
{
    return m_uid;
}

QObject* VNOldPluginWrapper::GetTool() const
{
    return m_tool;
}
