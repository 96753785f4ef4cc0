#pragma once

#include "KLMdiAreaWidget.h"

#include <QtCore/QList>
#include <QtCore/QRect>

class KLMdiSubWindow;

class KLMdiAreaWidgetPrivate
{
public:
    enum Flag
    {
        Scrolling = 0x1,
        MaximizedPlacement = 0x2,
        UpdatingScrollBars = 0x4,
        Blocked = 0x10
    };

    explicit KLMdiAreaWidgetPrivate(KLMdiAreaWidget* owner)
        : owner(owner)
    {
    }

    bool IsBlocked() const { return flags & Blocked; }
    void Activate(KLMdiSubWindow* subWindow);
    void EnterMaximizedMode();
    void MinimizeActive();
    void RestoreAll();
    void ArrangeMinimized();
    void UpdateBoundingRect();
    void UpdateViewportRect();
    void UpdateScrollBars();
    // Takes a closing sub-window out of the area and activates the next one.
    void TakeOut(KLMdiSubWindow* subWindow);
    // Drops every pointer to the sub-window and, when it was the active one,
    // activates the next; the sub-window itself is not touched, so this also
    // serves one that is being destroyed.
    void Forget(KLMdiSubWindow* subWindow);
    void ClearFocusInside(KLMdiSubWindow* subWindow, KLMdiSubWindow* keep);

    KLMdiAreaWidget* owner;
    QRect viewportRect;
    QRect boundingRect;
    QList<KLMdiSubWindow*> windows;
    QList<KLMdiSubWindow*> recent;
    QList<KLMdiSubWindow*> cycle;
    KLMdiAreaWidget::MdiState mode = KLMdiAreaWidget::Normal;
    int flags = 0;
    KLMdiSubWindow* active = nullptr;
    QList<KLMdiSubWindow*> minimized;
};
