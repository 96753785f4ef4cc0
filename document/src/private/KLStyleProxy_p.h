#pragma once

#include "KLStyleProxy.h"

#include <QtCore/QString>

class KLStyleProxy::Private
{
public:
    explicit Private(KLStyleProxy* owner)
        : owner(owner)
    {
    }

    KLStyleProxy* owner;
    QString styleName;
    QString styleUID;
    KLSharedImage<KLStyleProxy::Image>* attachedImage = nullptr;
};
