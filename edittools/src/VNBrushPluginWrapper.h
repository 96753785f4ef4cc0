#pragma once
// Hands a brush-driven tool to the application as a brush plug-in object, so
// that paths can be stroked with it. The wrapper owns the tool and registers
// itself with the brush tool manager for its lifetime, when there is one. It
// reports the tool's interface type (a tool), not the brush kind.

#include "VNBrushPlugin.h"

class VNBrushToolGeneral;

class VNBrushPluginWrapper : public VNBrushPlugin
{
    Q_OBJECT
public:
    explicit VNBrushPluginWrapper(VNBrushToolGeneral* tool);
    // Unregisters from the brush tool manager, then deletes the tool.
    ~VNBrushPluginWrapper() override;

    InterfaceType GetInterfaceType() const override;
    QString GetName() override;
    int GetVersion() override;
    QString GetUID() override;
    QPixmap GetIcon() override;
    void StrokePath(const QPainterPath& path) override;

    VNBrushToolGeneral* GetTool() const;

private:
    Q_DISABLE_COPY(VNBrushPluginWrapper)
    VNBrushToolGeneral* m_tool;
};
