#pragma once
// Fixtures of the tests that make the tile store run out of memory and then
// check the log lines the library writes for the failure.

#include "KLTileManager.h"
#include "KLTileManagerTestAccess.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtTest/QtTest>

// The debug line matching pattern must be logged (and is kept out of the run's
// output).
inline void ExpectLog(const QString& pattern)
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(pattern));
}

// Swaps the run's tile store for one with a single RAM block while it lives,
// so that a second tile access finds no memory. Images made under it must go
// before it does.
struct SingleBlockTileStore
{
    SingleBlockTileStore()
    {
        KLTileManager::ReleaseInstance();
        KLTileManagerTestAccess::InitInstance(true, 1, 16);
    }
    ~SingleBlockTileStore()
    {
        KLTileManager::ReleaseInstance();
        KLTileManager::InitInstance(true);
    }
};
