/*
 * Pairs an action or a menu with its path in the main menu and registers it with the menu manager
 * during construction. Ordering looks at the path alone, so a std::set keeps only one of two items
 * with equal paths.
 */
#include "MainMenuItem.h"

#include "VNMenuManager.h"

#include <utility>

MainMenuItem::MainMenuItem(QAction* action, std::vector<int> path)
    : m_action(action)
    , m_path(std::move(path))
{
    // Path {2, 5} is passed on as role 2 and second value 5; another length only stores the item.
    // The path argument has been moved from, so m_path is read.
    if (m_action && m_path.size() == 2)
        VNMenuManager::CreateAction(VNMenuManager::MenuRole(m_path[0]), m_path[1], m_action);
}

MainMenuItem::MainMenuItem(QMenu* menu, std::vector<int> path)
    : m_menu(menu)
    , m_path(std::move(path))
{
    if (!m_menu)
        return;
    // Unlike an action, a menu may also have a path of one element, which gives the role alone.
    if (m_path.size() == 2)
        VNMenuManager::CreateMenu(VNMenuManager::MenuRole(m_path[0]), m_path[1], m_menu);
    else if (m_path.size() == 1)
        VNMenuManager::CreateMenu(VNMenuManager::MenuRole(m_path[0]), m_menu);
}

QAction* MainMenuItem::GetAction() const
{
    return m_action;
}

QActionGroup* MainMenuItem::GetActionGroup() const
{
    return m_actionGroup;
}

QMenu* MainMenuItem::GetMenu() const
{
    return m_menu;
}

const std::vector<int>& MainMenuItem::GetPath() const
{
    return m_path;
}

// std::vector compares element by element as signed ints, a prefix first.
bool MainMenuItem::operator<(const MainMenuItem& other) const
{
    return m_path < other.m_path;
}
