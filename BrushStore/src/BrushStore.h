#pragma once
// The root object of the brush presets plug-in file: builds the brush factory
// with its three brush kinds (round, pixmap, soft round).

#include "VNPluginContainer.h"

class BrushFactory;

class BrushStore : public VNPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "BrushStore/1.0")
public:
    BrushStore();
    ~BrushStore() override;

    void CreatePlugins() override;
    void ReleasePlugins() override;

    // Registers the three kinds with the factory, in kind-id order.
    static void RegisterKinds(BrushFactory& factory);
};
