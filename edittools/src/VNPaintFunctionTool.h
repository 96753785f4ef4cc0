#pragma once
// The part that the brush-driven tools with one paint function share: the
// paint function is made with the trace processor, released with the
// painter, and gives the stroke's dirty rectangle. The subclass prepares it
// before every stroke through `paintFunction`.

#include "VNBrushToolGeneral.h"
#include "VNBrushTracePaintProcessor.h"
#include "VNStringHelper.h"

template <class Function>
class VNPaintFunctionTool : public VNBrushToolGeneral
{
public:
    VNPaintFunctionTool(const QString& uid, const QString& name, const QString& iconName, const QString& caption,
                        const QString& presetFileName)
        : VNBrushToolGeneral(uid, name, VNStringHelper::DPIAdjustImageName(iconName), caption, presetFileName)
        , iconPath(VNStringHelper::DPIAdjustImageName(iconName))
    {
    }
    ~VNPaintFunctionTool() override
    {
        ReleasePainter();
        delete paintFunction;
    }

    QPixmap GetIcon() override { return QPixmap(iconPath); }
    VNBrushTraceProcessor* CreateTraceProcessor() override
    {
        delete paintFunction;
        paintFunction = new Function;
        return new VNBrushTracePaintProcessor<Function>(paintFunction);
    }
    void ReleasePaintFunction() override
    {
        delete paintFunction;
        paintFunction = nullptr;
    }
    QRect GetDirtyRect() override { return paintFunction ? paintFunction->GetStrokeRect() : QRect(0, 0, -1, -1); }

protected:
    Function* paintFunction = nullptr;

private:
    QString iconPath;
};
