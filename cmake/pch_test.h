// QtTest, the test registration and the waiting checks' bound, precompiled once
// for every test program.
#pragma once
#ifdef __cplusplus
#include <QtTest/QtTest>
#include <QtTest/QSignalSpy>
#include "VarnexTestMain.h"
#include "VarnexTestWaits.h"
#endif
