#pragma once
// What the tool container asks of every tool object: activation, the
// activate action in the tool group, the tool box, the layers panel and the
// tool's own user values.

#include <QtCore/QObject>

class LayersWidget;
class OToolBoxWidget;
class VNActivateAction;

class ITool
{
public:
    virtual ~ITool() = default;
    // False when the change is refused.
    virtual bool SetActivated(bool on) = 0;
    virtual bool IsActivated() = 0;
    virtual VNActivateAction* GetActivateAction() = 0;
    virtual void AttachToolBox(OToolBoxWidget* toolBox) = 0;
    virtual void SetLayersWidget(LayersWidget* layersWidget) = 0;
    virtual void SaveSettings() = 0;
    virtual void LoadSettings() = 0;
};

#define ITool_iid "ITool/1.0"
Q_DECLARE_INTERFACE(ITool, ITool_iid)
