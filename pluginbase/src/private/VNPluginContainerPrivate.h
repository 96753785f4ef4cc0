#pragma once

#include <QtCore/QList>

class VNPlugin;
class VNPluginContainer;

class VNPluginContainerPrivate
{
public:
    explicit VNPluginContainerPrivate(VNPluginContainer* container) : q(container) {}

    VNPluginContainer* const q;
    // Registered plug-in objects in registration order, each at most once.
    QList<VNPlugin*> plugins;
};
