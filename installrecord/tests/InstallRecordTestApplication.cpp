// Every test class of the installer utility runs under the application object
// whose user data folder the migration fills.
#include "VNApplication.h"

VARNEX_TEST_APPLICATION(VNApplication)
