// Every test class runs under the application object, whose plug-in loader
// one of them drives.
#include "VNApplication.h"

VARNEX_TEST_APPLICATION(VNApplication)
