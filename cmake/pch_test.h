// QtTest and the test registration, precompiled once for every test program.
#pragma once
#ifdef __cplusplus
#include <QtTest/QtTest>
#include <QtTest/QSignalSpy>
#include "VarnexTestMain.h"
#endif
