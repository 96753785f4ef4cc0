#pragma once
// The user values that the brush-driven tools store alike, under the group
// named by the tool's name without blanks: whether the tool was active, its
// brush, the tool bar's size and spacing, and the panel's preview.

#include <QtCore/QString>

class VNBrushToolGeneral;

namespace VNBrushToolSettings
{
// "<name without blanks>/<key>".
QString Key(const VNBrushToolGeneral& tool, const char* key);

// "Active" (0 or 1) then "brush".
void SaveActiveAndBrush(const VNBrushToolGeneral& tool);
// "size" then "spacing".
void SaveSizeAndSpacing(const VNBrushToolGeneral& tool, int size, int spacing);
void SavePanelPreview(const VNBrushToolGeneral& tool);

// "brush", then "size" (16) and "spacing" (10) into the tool bar.
void LoadBrushSizeAndSpacing(VNBrushToolGeneral& tool, int defaultBrush);
// "panelpreview" (true) then "Active" (0).
void LoadPanelPreviewAndActive(VNBrushToolGeneral& tool);
} // namespace VNBrushToolSettings
