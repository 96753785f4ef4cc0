// Every class runs under the application object, which loads plug-in files
// and announces the flush before a dialog opens.
#include "VNApplication.h"

VARNEX_TEST_APPLICATION(VNApplication)
