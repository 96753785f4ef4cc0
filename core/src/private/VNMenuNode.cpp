/*
 * Searches the children one by one; their ascending order lets the insertion search stop at the
 * first larger number, so 20 goes to index 1 between 10 and 30.
 */
#include "VNMenuNode.h"

#include <QtWidgets/QMenu>

int VNMenuNode::InsertionPlace(int n) const
{
    for (int i = 0; i < int(children.size()); ++i)
    {
        if (children[i].number == n)
            return -1;
        if (children[i].number > n)
            return i;
    }
    return int(children.size());
}

VNMenuNode* VNMenuNode::Child(int n)
{
    for (VNMenuNode& child : children)
    {
        if (child.number == n)
            return &child;
    }
    return nullptr;
}

QAction* VNMenuNode::WidgetAction() const
{
    return menu ? menu->menuAction() : action;
}
