#pragma once
// The copies of the pixel loops (KLPixelLoopCopies.h) as the first data
// column of a test: each row is added once for every copy the processor
// running the test executes, and the test runs its row's copy. A machine thus
// checks the copy it runs in production and every narrower one against the
// same reference, and adds no row for a copy it cannot run.
//
//   void someTest_data()
//   {
//       PixelLoopCopyRows::AddColumn();
//       QTest::addColumn<int>("value");
//       for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
//           PixelLoopCopyRows::NewRow(copy, "some row") << 7;
//   }
//   void someTest()
//   {
//       const PixelLoopCopyRows::Running running;
//       ...
//   }

#include "KLPixelLoopCopies.h"

#include <QtCore/QString>
#include <QtTest/QtTest>

#include <vector>

namespace PixelLoopCopyRows
{
inline void AddColumn()
{
    QTest::addColumn<int>("copy");
}

inline std::vector<KLPixelLoopCopy> Copies()
{
    return KLPixelLoopCopies::Supported();
}

// A row named name and the copy, its copy column already filled in.
inline QTestData& NewRow(KLPixelLoopCopy copy, const QString& name)
{
    return QTest::newRow(qPrintable(name + QStringLiteral(", ") + QLatin1String(KLPixelLoopCopies::Name(copy))))
           << int(copy);
}

// The row's copy runs while this lives; then the widest again, as in
// production.
class Running
{
public:
    Running()
    {
        QFETCH(int, copy);
        KLPixelLoopCopies::Use(KLPixelLoopCopy(copy));
    }
    ~Running() { KLPixelLoopCopies::Use(KLPixelLoopCopies::Supported().back()); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};
} // namespace PixelLoopCopyRows
