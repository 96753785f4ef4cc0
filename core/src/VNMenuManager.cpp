#include "VNMenuManager.h"

#include "VNMenuNode.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <algorithm>

namespace
{
VNMenuManager* s_menuManager = nullptr;

// Places an entry at its number in the role's top-level menu, before the
// entry that follows it. make builds the entry (given the top-level menu) only
// once the place is known to be free. False without a top-level menu or when
// the number is taken.
template <class Make>
bool PlaceEntry(VNMenuNode* root, VNMenuManager::MenuRole role, int number, Make make)
{
    VNMenuNode* top = root->Child(role);
    if (!top || !top->menu)
        return false;
    const int place = top->InsertionPlace(number);
    if (place < 0)
        return false;
    VNMenuNode entry = make(top->menu);
    entry.number = number;
    if (place == int(top->children.size()))
        top->menu->addAction(entry.WidgetAction());
    else
        top->menu->insertAction(top->children[place].WidgetAction(), entry.WidgetAction());
    top->children.insert(top->children.begin() + place, entry);
    return true;
}

// Registers a top-level menu at the role's place; false when the role is taken.
// Whoever owns the menu may delete it at any time: its record, with those of
// its entries, goes with it and the role is free again.
bool PlaceTop(VNMenuManager* manager, VNMenuNode* root, VNMenuManager::MenuRole role, QMenu* menu)
{
    const int place = root->InsertionPlace(role);
    if (place < 0)
        return false;
    VNMenuNode top;
    top.menu = menu;
    top.number = role;
    root->children.insert(root->children.begin() + place, top);
    if (menu)
    {
        QObject::connect(menu, &QObject::destroyed, manager, [root, menu]() {
            auto& tops = root->children;
            tops.erase(std::remove_if(tops.begin(), tops.end(), [menu](const VNMenuNode& node) { return node.menu == menu; }),
                       tops.end());
        });
    }
    return true;
}

VNMenuNode MenuEntry(QMenu* menu)
{
    VNMenuNode entry;
    entry.menu = menu;
    return entry;
}

VNMenuNode ActionEntry(QAction* action)
{
    VNMenuNode entry;
    entry.action = action;
    return entry;
}
} // namespace

VNMenuManager::VNMenuManager()
    : d(new VNMenuNode)
{
}

VNMenuManager::~VNMenuManager()
{
    delete d;
}

void VNMenuManager::InitInstance()
{
    if (!s_menuManager)
        s_menuManager = new VNMenuManager;
}

VNMenuManager* VNMenuManager::GetInstance()
{
    return s_menuManager;
}

void VNMenuManager::ReleaseInstance()
{
    delete s_menuManager;
    s_menuManager = nullptr;
}

QMenu* VNMenuManager::CreateMenu(MenuRole role, const QString& title)
{
    if (!s_menuManager || s_menuManager->d->InsertionPlace(role) < 0)
        return nullptr;
    auto* menu = new QMenu(title);
    PlaceTop(s_menuManager, s_menuManager->d, role, menu);
    return menu;
}

void VNMenuManager::CreateMenu(MenuRole role, QMenu* menu)
{
    if (s_menuManager)
        PlaceTop(s_menuManager, s_menuManager->d, role, menu);
}

QMenu* VNMenuManager::CreateMenu(MenuRole role, int number)
{
    if (!s_menuManager)
        return nullptr;
    QMenu* made = nullptr;
    PlaceEntry(s_menuManager->d, role, number, [&made](QMenu* top) { return MenuEntry(made = new QMenu(top)); });
    return made;
}

void VNMenuManager::CreateMenu(MenuRole role, int number, QMenu* menu)
{
    if (s_menuManager && menu)
        PlaceEntry(s_menuManager->d, role, number, [menu](QMenu*) { return MenuEntry(menu); });
}

QAction* VNMenuManager::CreateAction(MenuRole role, int number)
{
    if (!s_menuManager)
        return nullptr;
    QAction* made = nullptr;
    PlaceEntry(s_menuManager->d, role, number, [&made](QMenu* top) { return ActionEntry(made = new QAction(top)); });
    return made;
}

void VNMenuManager::CreateAction(MenuRole role, int number, QAction* action)
{
    if (s_menuManager && action)
        PlaceEntry(s_menuManager->d, role, number, [action](QMenu*) { return ActionEntry(action); });
}

void VNMenuManager::Take(MenuRole role, int number)
{
    VNMenuNode* top = s_menuManager ? s_menuManager->d->Child(role) : nullptr;
    if (!top)
        return;
    for (auto entry = top->children.begin(); entry != top->children.end(); ++entry)
    {
        if (entry->number != number)
            continue;
        if (top->menu)
            top->menu->removeAction(entry->WidgetAction());
        top->children.erase(entry);
        return;
    }
}

void VNMenuManager::Setup(QMenuBar* menuBar)
{
    if (!s_menuManager || !menuBar)
        return;
    for (const VNMenuNode& top : s_menuManager->d->children)
    {
        if (top.menu)
            menuBar->addMenu(top.menu);
    }
}

QString VNMenuManager::EntryText(const QString& name)
{
    return QString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}
