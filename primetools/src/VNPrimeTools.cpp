/*
 * Builds and tears down the set of tools held in a table. A tool is made, registered through a
 * wrapper that owns it and added to one container; attaching, the shared button and the settings
 * wait until the list is complete. Release saves while the tools still exist, then deletes the
 * wrappers and with them the tools. A non-null m_container marks the created state and blocks a
 * second build.
 */
#include "VNPrimeTools.h"

#include "ITool.h"
#include "OToolBoxButton.h"
#include "VNButtonsContainer.h"
#include "VNOldPluginWrapper.h"
#include "VNOldToolContainer.h"

#include <QtGui/QIcon>

namespace
{
const int kPrimeSharedButtonPosition = 10;
} // namespace

VNPrimeTools::VNPrimeTools()
    : VNPrimeTools(PrimeToolTable())
{
}

VNPrimeTools::VNPrimeTools(QList<VNPrimeToolRow> table)
    : m_table(std::move(table))
{
}

VNPrimeTools::~VNPrimeTools()
{
    delete m_sharedButton;
}

VNOldToolContainer* VNPrimeTools::GetContainer() const
{
    return m_container;
}

VNButtonsContainer* VNPrimeTools::GetSharedButton() const
{
    return m_sharedButton;
}

void VNPrimeTools::CreatePlugins()
{
    if (m_container)
        return;
    m_container = new VNOldToolContainer;
    // The tool object and the tool inside its adaptor of each shared row.
    QList<QPair<QObject*, QObject*>> sharing;
    for (const VNPrimeToolRow& row : qAsConst(m_table))
    {
        QObject* inner = nullptr;
        QObject* tool = BuildPrimeTool(row, &inner);
        RegisterPlugin(new VNOldPluginWrapper(tool, row.name, row.uid));
        m_container->AddTool(tool);
        if (row.sharedButton)
            sharing.append(qMakePair(tool, inner));
    }
    m_container->AttachTools();
    MakeSharedButton(sharing);
    m_container->LoadSettings();
}

void VNPrimeTools::MakeSharedButton(const QList<QPair<QObject*, QObject*>>& tools)
{
    delete m_sharedButton;
    m_sharedButton = new VNButtonsContainer(nullptr);
    for (const auto& entry : tools)
    {
        // The action comes from the outer tool object, the name and icon from the tool inside the
        // adaptor, hence the pairs.
        ITool* tool = qobject_cast<ITool*>(entry.first);
        VNActivateAction* action = tool ? tool->GetActivateAction() : nullptr;
        if (!action || !entry.second)
            continue;
        QString name;
        QIcon icon;
        // Called by name through the meta-object; if a call fails, its value stays empty and the
        // action is bound all the same.
        QMetaObject::invokeMethod(entry.second, "GetName", Q_RETURN_ARG(QString, name));
        QMetaObject::invokeMethod(entry.second, "GetIcon", Q_RETURN_ARG(QIcon, icon));
        m_sharedButton->BindAction(action, name, icon);
    }
    m_sharedButton->RegisterButton(kPrimeSharedButtonPosition);
    m_sharedButton->SetShortcut(QKeySequence(Qt::Key_I));
    m_sharedButton->SetCycleShortcut(QKeySequence(Qt::SHIFT + Qt::Key_I));
}

void VNPrimeTools::ReleasePlugins()
{
    if (m_container)
        m_container->SaveSettings();
    // The loop walks its own list, so unregistering cannot disturb it.
    const QList<VNPlugin*> plugins = GetPlugins();
    for (VNPlugin* plugin : plugins)
    {
        auto* wrapper = qobject_cast<VNOldPluginWrapper*>(plugin);
        UnregisterPlugin(plugin);
        delete wrapper;
    }
    // The container goes after the tools, so the view handle they share outlives them.
    delete m_container;
    m_container = nullptr;
}
