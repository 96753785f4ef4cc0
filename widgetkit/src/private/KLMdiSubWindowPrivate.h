/*
 * Holds one MDI sub-window's state: a geometry, window states and an action flag, plus pointers to
 * buttons and a layout that start out null.
 */
#pragma once

#include <QtCore/QRect>

class KLMdiSubWindow;
class QGridLayout;
class QToolButton;

class KLMdiSubWindowPrivate
{
public:
    explicit KLMdiSubWindowPrivate(KLMdiSubWindow* owner)
        : owner(owner)
    {
    }

    KLMdiSubWindow* owner;
    QRect normalGeometry;
    QToolButton* minimizeButton = nullptr;
    QToolButton* maximizeButton = nullptr;
    QToolButton* restoreButton = nullptr;
    Qt::WindowStates state;
    bool ignoreAllActions = false;
    QGridLayout* contentLayout = nullptr;
};
