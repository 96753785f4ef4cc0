/*
 * Creates the filter plugins, registers them and later takes them down again. Registration comes
 * first for the whole set; a second pass then adds the menu actions and base sessions, and is left
 * out when there is no menu manager.
 */
#include "KLImageFilter.h"

#include "KLAddNoiseFilter.h"
#include "KLApplyLastFilter.h"
#include "KLBoxBlurFilter.h"
#include "KLDiffuseGlowFilter.h"
#include "KLDropShadow.h"
#include "KLFilterConstants.h"
#include "KLGaussianBlurFilter.h"
#include "KLHighPassFilter.h"
#include "KLInnerShadow.h"
#include "KLSharpenFilter.h"
#include "KLSmoothenFilter.h"
#include "KLVignetteFilter.h"
#include "VNRefineSelection.h"
#include "VNMenuManager.h"

KLImageFilter::~KLImageFilter()
{
    ReleasePlugins();
}

void KLImageFilter::CreatePlugins()
{
    RegisterPlugin(new KLBoxBlurFilter);
    RegisterPlugin(new KLGaussianBlurFilter);
    RegisterPlugin(new KLDropShadow);
    RegisterPlugin(new KLInnerShadow);
    RegisterPlugin(new KLSmoothenFilter);
    RegisterPlugin(new KLSharpenFilter);
    RegisterPlugin(new KLHighPassFilter);
    RegisterPlugin(new KLVignetteFilter);
    RegisterPlugin(new KLDiffuseGlowFilter);
    RegisterPlugin(new KLAddNoiseFilter);
    RegisterPlugin(new Filter::KLApplyLast);
    RegisterPlugin(new VNRefineSelection);

    if (!VNMenuManager::GetInstance())
        return;
    for (VNPlugin* plugin : GetPlugins())
    {
        // Plugins that are not a KLFilter stay registered but get no menu action or session here.
        auto* filter = qobject_cast<KLFilter*>(plugin);
        if (!filter)
            continue;
        filter->CreateMenuAction();
        // FlagDialog is tested as a bit, since GetFlags returns several flags combined.
        if (filter->GetFlags() & Filter::FlagDialog)
            filter->CreateBaseSession();
    }
}

void KLImageFilter::ReleasePlugins()
{
    // The loop walks its own copy of the list, so unregistering a plugin cannot disturb the
    // iteration.
    const QList<VNPlugin*> plugins = GetPlugins();
    for (VNPlugin* plugin : plugins)
    {
        UnregisterPlugin(plugin);
        delete qobject_cast<KLFilter*>(plugin);
    }
}
