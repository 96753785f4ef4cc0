#pragma once
// Runs one test function again in a child process whose program sits in a
// temporary installation: "<root>/bin/<program>" beside "<root>/Resources",
// so that the resource folder ("plugins.ini", translations, settings) is the
// test's own and not the build tree's. The test function calls InLayout()
// first: outside the layout it prepares the folders and starts the child;
// inside it does its checks.

#include <QtCore/QDir>
#include <QtCore/QString>

#include <functional>

namespace CoreTestLayout
{
// True inside the child; Root() is then the temporary installation.
bool InLayout();
QDir Root();

// Makes the installation, lets prepare fill it, and runs the test function
// (with its data row, when dataTag is not null) of the test class in the
// child. True when the child passed; its output is shown when it failed.
bool Run(const char* testClass, const char* function, const char* dataTag,
         const std::function<void(const QDir& root)>& prepare);

// Writes a text file, creating its folder.
void WriteFile(const QString& path, const QByteArray& content = QByteArray());
} // namespace CoreTestLayout

// In a test function: hands the function over to the child with the given
// preparation and returns; in the child, goes on with the checks.
#define CORE_IN_LAYOUT(testClass, prepare)                                                                   \
    do                                                                                                        \
    {                                                                                                         \
        if (!CoreTestLayout::InLayout())                                                                      \
        {                                                                                                     \
            QVERIFY(CoreTestLayout::Run(testClass, QTest::currentTestFunction(), QTest::currentDataTag(),     \
                                        prepare));                                                            \
            return;                                                                                           \
        }                                                                                                     \
    } while (false)
