/*
 * Holds an element's type beside its value as a QVariant.
 */
#pragma once

#include "VNEXIFElement.h"

class VNEXIFElementPrivate
{
public:
    VNEXIFElement::Type type;
    QVariant value;
};
