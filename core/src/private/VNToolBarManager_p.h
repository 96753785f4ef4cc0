/*
 * Takes over the shared tool container unchanged, constructor included, under its own type.
 */
#pragma once

#include "VNToolContent.h"

class VNToolBarManagerPrivate : public VNToolContent
{
public:
    using VNToolContent::VNToolContent;
};
