// The plug-in file is loaded as the application loads it: under the
// application object.
#include "VNApplication.h"

VARNEX_TEST_APPLICATION(VNApplication)
