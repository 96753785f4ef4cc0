/*
 * Creates the adjustments, hands them to the plugin registry and takes them back. CreatePlugins
 * first registers the whole set and then, when there is a menu manager, walks the registered list
 * to make menu actions and base sessions. ReleasePlugins undoes the registration and deletes the
 * objects, and the destructor calls it too.
 */
#include "ImageAdjustmentPlugin.h"

#include "KLAdjustmentConstants.h"
#include "KLApplyLast.h"
#include "KLBlackAndWhite.h"
#include "KLBrightnessContrast.h"
#include "KLColorBalance.h"
#include "KLColorEnhancer.h"
#include "KLColorize.h"
#include "KLCurves.h"
#include "KLDesaturate.h"
#include "KLExposure.h"
#include "KLGammaCorrection.h"
#include "KLHueSaturation.h"
#include "KLInvert.h"
#include "KLLevels.h"
#include "KLPhotoFilter.h"
#include "KLPosterize.h"
#include "KLReplaceColor.h"
#include "KLSign.h"
#include "KLTemperature.h"
#include "KLThreshold.h"
#include "KLTint.h"
#include "KLWatermark.h"
#include "VNMenuManager.h"

ImageAdjustmentPlugin::~ImageAdjustmentPlugin()
{
    ReleasePlugins();
}

void ImageAdjustmentPlugin::CreatePlugins()
{
    // In this order; the apply-last command comes last, so that a release
    // deletes it after every adjustment it may remember.
    RegisterPlugin(new KLBlackAndWhite);
    RegisterPlugin(new KLBrightnessContrast);
    RegisterPlugin(new KLColorBalance);
    RegisterPlugin(new KLColorEnhancer);
    RegisterPlugin(new KLColorize);
    RegisterPlugin(new KLCurves);
    RegisterPlugin(new KLDesaturate);
    RegisterPlugin(new KLExposure);
    RegisterPlugin(new KLGammaCorrection);
    RegisterPlugin(new KLHueSaturation);
    RegisterPlugin(new KLInvert);
    RegisterPlugin(new KLLevels);
    RegisterPlugin(new KLPhotoFilter);
    RegisterPlugin(new KLPosterize);
    RegisterPlugin(new KLReplaceColor);
    RegisterPlugin(new KLSign);
    RegisterPlugin(new KLTemperature);
    RegisterPlugin(new KLThreshold);
    RegisterPlugin(new KLTint);
    RegisterPlugin(new KLWatermark);
    RegisterPlugin(new Adjustment::KLApplyLast);

    const QList<VNPlugin*> plugins = GetPlugins();
    // Without a menu manager the adjustments stay registered, but none gets a menu entry or a base
    // session here.
    if (!VNMenuManager::GetInstance())
        return;
    for (VNPlugin* plugin : plugins)
    {
        auto* adjustment = qobject_cast<KLImageAdjustment*>(plugin);
        if (!adjustment)
            continue;
        adjustment->CreateActions();
        // KLApplyLast returns 0 from GetFlags, so it gets its actions but no base session.
        if (adjustment->GetFlags() & Adjustment::FlagDialog)
            adjustment->CreateBaseSession();
    }
}

void ImageAdjustmentPlugin::ReleasePlugins()
{
    // The loop walks its own copy of the list, so taking plugins out of the registry does not
    // disturb it.
    const QList<VNPlugin*> plugins = GetPlugins();
    for (VNPlugin* plugin : plugins)
    {
        // Unregistered before the delete, so that the registry is not left with a pointer to a
        // dead object.
        UnregisterPlugin(plugin);
        delete qobject_cast<KLImageAdjustment*>(plugin);
    }
}
