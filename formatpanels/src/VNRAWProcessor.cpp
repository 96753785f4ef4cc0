/*
 * Construction, copying and assignment carry no state from one processor to another.
 */
#include "VNRAWProcessor.h"

VNRAWProcessor::VNRAWProcessor() {}

VNRAWProcessor::VNRAWProcessor(const VNRAWProcessor&) {}

VNRAWProcessor& VNRAWProcessor::operator=(const VNRAWProcessor&)
{
    return *this;
}

VNRAWProcessor::~VNRAWProcessor() {}
