#pragma once

#include "widgetkit_export.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

class KLPopupInfo;

class KLPopupInfoPrivate
{
public:
    explicit KLPopupInfoPrivate(KLPopupInfo* owner)
        : owner(owner)
    {
    }

    KLPopupInfo* owner;
    int displayTimer = -1;
    int displayTime = 0;
};

namespace KLPopupPlacement
{
// Top-left corner of a pop-up of `size` aligned inside `area`.
WIDGETKIT_EXPORT QPoint InArea(const QRect& area, const QSize& size, int alignment);
// Top-left corner of a pop-up of `size` aligned at `anchor`.
WIDGETKIT_EXPORT QPoint AtAnchor(const QPoint& anchor, const QSize& size, int alignment);
} // namespace KLPopupPlacement
