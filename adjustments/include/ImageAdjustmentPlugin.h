#pragma once
// The root object of the adjustments plug-in file: builds the adjustments and
// the apply-last command, registers them, and, when the application has its
// menus, gives each its menu entry and, for those with a dialog, the base
// session and dialog.

#include "VNPluginContainer.h"

class ImageAdjustmentPlugin : public VNPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "adjustments/1.0")
public:
    ImageAdjustmentPlugin() = default;
    ~ImageAdjustmentPlugin() override;

    void CreatePlugins() override;
    // Unregisters every plug-in object and deletes the adjustments, the
    // apply-last command last.
    void ReleasePlugins() override;
};
