// Every test class of the batch server runs under a VNApplication, whose
// folders and registries the server's parts use.
#include "VNApplication.h"

VARNEX_TEST_APPLICATION(VNApplication)
