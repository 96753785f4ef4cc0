/*
 * Gives the shared tool container a second distinct type, adding nothing to it.
 */
#pragma once

#include "VNToolContent.h"

class VNToolWidgetManagerPrivate : public VNToolContent
{
public:
    using VNToolContent::VNToolContent;
};
