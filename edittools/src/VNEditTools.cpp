/*
 * Turns the rows of the tool table into live tools and takes them down again. CreatePlugins makes
 * one pass over the table for building and registering, then separate passes for Initialize and
 * LoadSettings, with MakeGroupButtons between them. The list of tools runs parallel to the table,
 * so the row numbers in a group address both. ReleasePlugins works from the registered plug-ins
 * rather than from the table.
 */
#include "VNEditTools.h"

#include "VNBrushPluginWrapper.h"
#include "VNBrushToolGeneral.h"
#include "VNBrushToolManager.h"
#include "VNButtonsContainer.h"
#include "VNPluginWrapper.h"
#include "VNUserInteractionTool.h"

#include <QtGui/QIcon>

namespace
{
// The row's wrapper around the tool; a tool that is no brush tool cannot be a
// brush plug-in and gets the plain wrapper.
VNPlugin* EditWrapTool(const VNEditToolRow& row, VNGeneralTool* tool)
{
    if (row.wrapper == VNEditToolRow::BrushPluginWrapper)
    {
        // The cast yields null for a tool of another kind, and control then falls through to the
        // plain wrapper below.
        if (auto* brush = qobject_cast<VNBrushToolGeneral*>(tool))
            return new VNBrushPluginWrapper(brush);
    }
    return new VNPluginWrapper(tool);
}
} // namespace

VNEditTools::VNEditTools()
    : VNEditTools(EditToolTable(), EditToolGroups())
{
}

VNEditTools::VNEditTools(QList<VNEditToolRow> table, QList<VNEditToolGroup> groups)
    : m_table(std::move(table))
    , m_groups(std::move(groups))
{
}

VNEditTools::~VNEditTools()
{
    DeleteGroupButtons();
}

QList<VNButtonsContainer*> VNEditTools::GetGroupButtons() const
{
    QList<VNButtonsContainer*> buttons;
    for (const auto& button : m_groupButtons)
        buttons.append(button);
    return buttons;
}

void VNEditTools::CreatePlugins()
{
    if (!GetPlugins().isEmpty())
        return;
    QList<VNGeneralTool*> tools;
    for (const VNEditToolRow& row : qAsConst(m_table))
    {
        VNGeneralTool* tool = row.make ? row.make() : nullptr;
        // A null tool is appended too: skipping it would shift later tools, and the group rows
        // would pick the wrong ones.
        tools.append(tool);
        if (!tool)
            continue;
        VNPlugin* wrapper = EditWrapTool(row, tool);
        RegisterPlugin(wrapper);
        VNBrushToolManager* manager = VNBrushToolManager::GetInstance();
        if (row.mainBrush && manager)
            manager->SetMainBrushPlugin(qobject_cast<VNBrushPlugin*>(wrapper));
    }
    for (VNGeneralTool* tool : qAsConst(tools))
    {
        if (tool)
            tool->Initialize();
    }
    MakeGroupButtons(tools);
    for (VNGeneralTool* tool : qAsConst(tools))
    {
        if (tool)
            tool->LoadSettings();
    }
}

void VNEditTools::MakeGroupButtons(const QList<VNGeneralTool*>& tools)
{
    DeleteGroupButtons();
    for (const VNEditToolGroup& group : qAsConst(m_groups))
    {
        auto* button = new VNButtonsContainer(nullptr);
        m_groupButtons.append(button);
        for (int row : group.rows)
        {
            // QList::value gives null for a row outside the list, and the test below then skips
            // the entry before m_table.at is reached with that row.
            VNGeneralTool* tool = tools.value(row);
            auto* interactive = qobject_cast<VNUserInteractionTool*>(tool);
            if (!interactive || !m_table.at(row).face)
                continue;
            const VNEditToolFace face = m_table.at(row).face(tool);
            button->BindAction(interactive->GetAction(), face.caption, QIcon(face.icon));
        }
        button->RegisterButton(group.position);
        button->SetShortcut(group.shortcut);
        button->SetCycleShortcut(group.cycleShortcut);
    }
}

void VNEditTools::DeleteGroupButtons()
{
    // A button that the tool box has already destroyed reads as null here, and deleting null does
    // nothing.
    for (const auto& button : qAsConst(m_groupButtons))
        delete button;
    m_groupButtons.clear();
}

void VNEditTools::ReleasePlugins()
{
    // The loop walks its own list, so unregistering a plug-in inside it does not disturb the
    // iteration.
    const QList<VNPlugin*> plugins = GetPlugins();
    for (VNPlugin* plugin : plugins)
    {
        // Only the plug-in's own wrappers are deleted, each with its tool.
        auto* plain = qobject_cast<VNPluginWrapper*>(plugin);
        auto* brush = qobject_cast<VNBrushPluginWrapper*>(plugin);
        VNGeneralTool* tool = plain ? plain->GetTool() : brush ? static_cast<VNGeneralTool*>(brush->GetTool()) : nullptr;
        if (tool)
            tool->SaveSettings();
        // The wrapper is unregistered while it still exists; deleting it first would leave the
        // container with a dangling pointer.
        UnregisterPlugin(plugin);
        delete plain;
        delete brush;
    }
}
