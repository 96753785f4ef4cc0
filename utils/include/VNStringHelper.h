#pragma once

#include "utils_export.h"

#include <QtCore/QString>

class UTILS_EXPORT VNStringHelper
{
public:
    VNStringHelper() = delete;

    // On screens with a device pixel ratio of at least 2, the "@2x" variant of
    // an image file ("icon.png" -> "icon@2x.png") when that file exists;
    // otherwise name itself.
    static QString DPIAdjustImageName(const QString& name);
    // Rich text edited in points is shown on a pixel-based surface: every
    // "font-size:<number>pt" gets the unit "px", the number stays.
    static QString HtmlReplaceFontSizeToPixels(const QString& html);
};
