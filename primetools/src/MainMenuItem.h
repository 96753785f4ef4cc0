#pragma once
// One entry of a tool's main-menu list: an action or a submenu with its path
// of menu ids, first the role of a top-level menu of the menu manager, then
// the entry's ordering id inside it. Entries order by their paths (element by
// element, a prefix first). The constructors register the entry with the menu
// manager; copies register nothing again. The entry owns nothing.

#include <vector>

class QAction;
class QActionGroup;
class QMenu;

class MainMenuItem
{
public:
    // With a path of two ids the action goes into the top-level menu path[0]
    // at the ordering id path[1]; other paths register nothing.
    MainMenuItem(QAction* action, std::vector<int> path);
    // With two ids the menu becomes a submenu of the top-level menu path[0];
    // with one id it becomes the top-level menu path[0]; other paths
    // register nothing.
    MainMenuItem(QMenu* menu, std::vector<int> path);

    QAction* GetAction() const;
    QActionGroup* GetActionGroup() const;
    QMenu* GetMenu() const;
    const std::vector<int>& GetPath() const;

    bool operator<(const MainMenuItem& other) const;

private:
    QAction* m_action = nullptr;
    QActionGroup* m_actionGroup = nullptr;
    QMenu* m_menu = nullptr;
    std::vector<int> m_path;
};
