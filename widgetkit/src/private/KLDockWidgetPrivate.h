#pragma once

#include "widgetkit_export.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

class KLDockWidget;
class KLFooterBar;
class KLTitleBar;
class QWidget;

class KLDockWidgetPrivate
{
public:
    explicit KLDockWidgetPrivate(KLDockWidget* owner);

    // Sets the main content's cursor for a global position while floating.
    void UpdateResizeCursor(const QPoint& globalPos);

    KLDockWidget* owner;
    QWidget* mainContent = nullptr;
    QWidget* content = nullptr;
    QWidget* hosted = nullptr;
    KLTitleBar* titleBar = nullptr;
    KLFooterBar* footerBar = nullptr;
};

namespace KLDockFrame
{
// Resize code of a point in the floating frame F: 0 none, 1 left, 2 right,
// 3 bottom, 4 bottom-left, 5 bottom-right (3-pixel edges, 6-pixel corners).
WIDGETKIT_EXPORT int HitTest(const QRect& frame, const QPoint& point, bool widthChangeable, bool heightChangeable);
} // namespace KLDockFrame
