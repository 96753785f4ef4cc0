#pragma once
// The main menu bar, filled by deliverables that know nothing of each other:
// every top-level menu has a fixed role and every entry inside it a fixed
// entry number, and menus and entries are always kept in ascending order of
// these numbers, whatever the order in which they are made. The manager owns
// its records, not the menus and actions; a top-level menu deleted by its
// owner leaves the registry and frees its role. GUI thread only.

#include "core_export.h"

#include <QtCore/QObject>

QT_BEGIN_NAMESPACE
class QAction;
class QMenu;
class QMenuBar;
QT_END_NAMESPACE

class VNMenuNode;

class CORE_EXPORT VNMenuManager : public QObject
{
    Q_OBJECT
public:
    enum MenuRole : qint32
    {
        FileMenu = 0,
        EditMenu = 1,
        ImageMenu = 2,
        LayerMenu = 3,
        SelectMenu = 4,
        AdjustMenu = 5,
        FilterMenu = 6,
        ModuleMenu = 7,
        ViewMenu = 8,
        SettingsMenu = 9,
        WindowMenu = 10,
        HelpMenu = 11
    };

    static void InitInstance();
    static VNMenuManager* GetInstance();
    static void ReleaseInstance();

    // A new top-level menu without parent for the role; null when the role is taken.
    static QMenu* CreateMenu(MenuRole role, const QString& title);
    // Registers an existing top-level menu; nothing when the role is taken.
    static void CreateMenu(MenuRole role, QMenu* menu);
    // A new untitled sub-menu at the entry number; null without a top-level
    // menu or when the number is taken.
    static QMenu* CreateMenu(MenuRole role, int number);
    static void CreateMenu(MenuRole role, int number, QMenu* menu);
    // A new action at the entry number; null without a top-level menu or when
    // the number is taken.
    static QAction* CreateAction(MenuRole role, int number);
    static void CreateAction(MenuRole role, int number, QAction* action);
    // Removes the entry from its menu and the registry without deleting it.
    static void Take(MenuRole role, int number);
    // Adds the top-level menus to the menu bar in role order.
    static void Setup(QMenuBar* menuBar);
    // A name as an entry's text: an "&" in it ("Black & White") stands as
    // itself and marks no mnemonic.
    static QString EntryText(const QString& name);

private:
    VNMenuManager();
    ~VNMenuManager() override;
    Q_DISABLE_COPY(VNMenuManager)
    VNMenuNode* d;
};
