#pragma once
// The root object of the filter plug-in file: builds the filters and the
// "Last filter" entry, registers them, and, when the application has its
// menus, gives each its menu entry and, for those with a dialog, the base
// session and dialog.

#include "VNPluginContainer.h"

class KLImageFilter : public VNPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "filters/1.0")
public:
    KLImageFilter() = default;
    ~KLImageFilter() override;

    void CreatePlugins() override;
    // Unregisters every plug-in object and deletes the filters.
    void ReleasePlugins() override;
};
