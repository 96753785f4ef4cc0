#include "ImageAdjustmentPlugin.h"

#include "KLAdjustmentConstants.h"
#include "KLApplyLast.h"
#include "KLBrightnessContrast.h"
#include "KLColorBalance.h"
#include "KLCurves.h"
#include "KLExposure.h"
#include "KLGammaCorrection.h"
#include "KLHueSaturation.h"
#include "KLInvert.h"
#include "KLLevels.h"
#include "KLPosterize.h"
#include "KLReplaceColor.h"
#include "KLSign.h"
#include "KLWatermark.h"
#include "VNMenuManager.h"

ImageAdjustmentPlugin::~ImageAdjustmentPlugin()
{
    ReleasePlugins();
}

void ImageAdjustmentPlugin::CreatePlugins()
{
    RegisterPlugin(new KLBrightnessContrast);
    RegisterPlugin(new KLColorBalance);
    RegisterPlugin(new KLCurves);
    RegisterPlugin(new KLExposure);
    RegisterPlugin(new KLGammaCorrection);
    RegisterPlugin(new KLHueSaturation);
    RegisterPlugin(new KLInvert);
    RegisterPlugin(new KLLevels);
    RegisterPlugin(new KLPosterize);
    RegisterPlugin(new KLReplaceColor);
    RegisterPlugin(new KLSign);
    RegisterPlugin(new KLWatermark);
    RegisterPlugin(new Adjustment::KLApplyLast);

    const QList<VNPlugin*> plugins = GetPlugins();
    if (!VNMenuManager::GetInstance())
        return;
    for (VNPlugin* plugin : plugins)
    {
        auto* adjustment = qobject_cast<KLImageAdjustment*>(plugin);
        if (!adjustment)
            continue;
        adjustment->CreateActions();
        if (adjustment->GetFlags() & Adjustment::FlagDialog)
            adjustment->CreateBaseSession();
    }
}

void ImageAdjustmentPlugin::ReleasePlugins()
{
    const QList<VNPlugin*> plugins = GetPlugins();
    for (VNPlugin* plugin : plugins)
    {
        UnregisterPlugin(plugin);
        delete qobject_cast<KLImageAdjustment*>(plugin);
    }
}
