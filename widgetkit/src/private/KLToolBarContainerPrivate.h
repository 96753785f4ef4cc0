#pragma once

#include <QtCore/QMap>
#include <QtWidgets/QStyle>

class QAction;
class QMenu;
class QObject;
class QToolButton;
class KLToolBarContainer;
class KLToolBarWidgetContainer;

class KLToolBarContainerPrivate
{
public:
    explicit KLToolBarContainerPrivate(KLToolBarContainer* owner)
        : owner(owner)
    {
    }

    // Ticks a widget's menu entry (and shows or hides the action of its
    // button) without feeding the change back to the widget.
    void FollowVisibility(QWidget* widget);

    KLToolBarContainer* owner;
    KLToolBarWidgetContainer* row = nullptr;
    QMenu* menu = nullptr;
    bool followingVisibility = false;
    int addedState = 0;
    int stateMask = ~0;
    QMap<QAction*, QToolButton*> buttons;
    QList<QAction*> actions;
    QMap<QObject*, QAction*> menuEntries;
};
