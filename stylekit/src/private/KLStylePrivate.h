/*
 * Plain storage behind a style; a null group means none.
 */
#pragma once

#include "KLStyleEffects.h"

#include <QtCore/QString>

class KLStyleGroup;

class KLStylePrivate
{
public:
    QString name;
    QString uid;
    KLStyleGroup* group = nullptr;
    KLStyleEffectList effects;
};
