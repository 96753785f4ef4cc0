// Every test class of the plug-in runs under a VNApplication, whose user
// values (such as the last open folder) the tools read and write.
#include "VNApplication.h"

VARNEX_TEST_APPLICATION(VNApplication)
