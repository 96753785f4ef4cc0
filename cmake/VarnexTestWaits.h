// QtTest's waiting checks (QTRY_VERIFY, QTRY_VERIFY2, QTRY_COMPARE) with a
// bound fit for a loaded machine. They still end as soon as their condition
// holds; the bound only decides when a condition that never comes true fails
// the test. Qt's own 5 seconds are too short for a view that renders on a
// background thread while every core is busy, so a correct test failed there.
#pragma once

#include <QtTest/QtTest>

#define VARNEX_TRY_TIMEOUT_MS 60000

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), VARNEX_TRY_TIMEOUT_MS)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), VARNEX_TRY_TIMEOUT_MS)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), (expected), VARNEX_TRY_TIMEOUT_MS)
