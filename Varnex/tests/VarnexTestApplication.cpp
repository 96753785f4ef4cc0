// Every test class of the editor runs under its application object.
#include "KLApplication.h"

VARNEX_TEST_APPLICATION(KLApplication)
