#pragma once
// The sRGB profile that pictures are taken into where their own profile
// cannot travel with them: pixels of other colours than RGB read without a
// profile to convert into, and a picture written into a file that holds no
// profile, which readers and viewers take for sRGB.

#include "VNCMSProfile.h"

// A profile of its own for each call, built by Little CMS.
VNCMSProfile VNImageFilesSRGBProfile();
