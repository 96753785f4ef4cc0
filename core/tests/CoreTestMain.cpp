// The test program of core runs every test class under a VNApplication, the
// application object whose settings, folders and plug-in loading the classes
// test. It is the shared test main with VNApplication in place of the plain
// QApplication; defining main here keeps the shared one out of the link.

#include "VNApplication.h"

#include <QtWidgets/QApplication>

#define QApplication VNApplication
#include "VarnexTestMain.cpp"
#undef QApplication
