#pragma once
// A tool's contributions to the main menu. The tool registers its entries
// itself when it makes them; these only report them.

#include "MainMenuItem.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <set>

class QMenu;

class IMainMenuActionList
{
public:
    virtual ~IMainMenuActionList() = default;
    virtual QList<QMenu*> GetMenus() = 0;
    virtual QList<int> GetMenuIds() = 0;
    // A copy of the tool's entries in path order.
    virtual std::set<MainMenuItem> GetMenuItems() = 0;
};

#define IMainMenuActionList_iid "IMainMenuActionList/1.0"
Q_DECLARE_INTERFACE(IMainMenuActionList, IMainMenuActionList_iid)
