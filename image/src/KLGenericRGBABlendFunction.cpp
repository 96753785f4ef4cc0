#include "KLGenericRGBABlendFunction.h"

// Defined here so that the class's type information and virtual table live in
// the library, shared by the tools that derive from it and the document that
// calls it.
KLBlend::GenericRGBABlendFunction::~GenericRGBABlendFunction() = default;
