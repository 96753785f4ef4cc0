#pragma once
// What a group button keeps: the menu of its tools, their exclusive group,
// the binding of each menu item to its tool and the group's current tool.

#include <QtCore/QPointer>

#include <map>

class QAction;
class QActionGroup;
class QMenu;
class VNActivateAction;

class VNButtonsContainerPrivate
{
public:
    // A tool may go before its button; its binding then reads null.
    std::map<QAction*, QPointer<VNActivateAction>> bindings;
    QMenu* menu = nullptr;
    QActionGroup* group = nullptr;
    VNActivateAction* current = nullptr;

    QAction* ItemOf(const VNActivateAction* tool) const
    {
        for (const auto& binding : bindings)
            if (binding.second == tool)
                return binding.first;
        return nullptr;
    }

    VNActivateAction* ToolOf(QAction* item) const
    {
        const auto found = bindings.find(item);
        return found == bindings.end() ? nullptr : found->second.data();
    }
};
