#include "KLImageFilter.h"

#include "KLApplyLastFilter.h"
#include "KLFilterConstants.h"
#include "KLGaussianBlurFilter.h"
#include "VNMenuManager.h"

KLImageFilter::~KLImageFilter()
{
    ReleasePlugins();
}

void KLImageFilter::CreatePlugins()
{
    RegisterPlugin(new KLGaussianBlurFilter);
    RegisterPlugin(new Filter::KLApplyLast);

    if (!VNMenuManager::GetInstance())
        return;
    for (VNPlugin* plugin : GetPlugins())
    {
        auto* filter = qobject_cast<KLFilter*>(plugin);
        if (!filter)
            continue;
        filter->CreateMenuAction();
        if (filter->GetFlags() & Filter::FlagDialog)
            filter->CreateBaseSession();
    }
}

void KLImageFilter::ReleasePlugins()
{
    const QList<VNPlugin*> plugins = GetPlugins();
    for (VNPlugin* plugin : plugins)
    {
        UnregisterPlugin(plugin);
        delete qobject_cast<KLFilter*>(plugin);
    }
}
