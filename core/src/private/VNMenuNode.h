#pragma once
// One node of the menu registry: the root (number -1), a top-level menu
// (number = role) or an entry (a sub-menu or an action, number = entry
// number). Children are kept in ascending order of their numbers.

#include <vector>

class QAction;
class QMenu;

class VNMenuNode
{
public:
    QMenu* menu = nullptr;
    QAction* action = nullptr;
    int number = -1;
    std::vector<VNMenuNode> children;

    // The index at which a child numbered n goes; -1 when n is taken.
    int InsertionPlace(int n) const;
    // The child numbered n, or null.
    VNMenuNode* Child(int n);
    // The action that stands for the node inside its parent menu.
    QAction* WidgetAction() const;
};
