// Every test class of core runs under a VNApplication, the application object
// whose settings, folders and plug-in loading the classes test.
#include "VNApplication.h"

VARNEX_TEST_APPLICATION(VNApplication)
