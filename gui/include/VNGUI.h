#pragma once
// The blend modes that the interface offers for layers. A mode's position in
// the list is the number a document stores for a layer, so every blend mode
// combo box of the panels filled from it has its index as that number.

#include "gui_export.h"

#include <QtCore/QStringList>

namespace VNGUI
{
GUI_EXPORT QStringList GetSupportedBlendingModes();
}
