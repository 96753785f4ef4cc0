#pragma once

#include "utils_export.h"

class QIcon;
class QPixmap;
class QString;

// The disabled look of tool and menu icons: the same picture at a third of its
// opacity.
class UTILS_EXPORT VNIconHelper
{
public:
    VNIconHelper() = delete;

    static QPixmap DisabledPixmap(const QPixmap& pixmap);
    // An icon of pixmap whose disabled mode (on and off) shows DisabledPixmap.
    static QIcon DisabledIcon(const QPixmap& pixmap);
    // DisabledIcon of the image file name, its "@2x" variant on high-DPI screens.
    static QIcon DisabledIcon(const QString& name);
};
