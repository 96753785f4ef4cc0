// Registration of test classes into the one test program of a deliverable.
//
// Every tests/tst_NAME.cpp ends with VARNEX_TEST_MAIN(Class) instead of QTEST_MAIN;
// the program then runs the class registered from tst_NAME.cpp when started as
// "PROGRAM tst_NAME [QtTest arguments]", so each class still runs in a process of
// its own (one ctest entry per class) while the deliverable pays for one moc step
// and one link.
#pragma once

class QApplication;
class QObject;

namespace VarnexTest
{
using Factory = QObject* (*)();
// Runs before the application object is built (environment the platform reads early).
using BeforeApplication = void (*)();

bool Register(const char* sourceFile, Factory factory, BeforeApplication before = nullptr);

// The application object every class of the program runs under; a plain
// QApplication unless one file of the program names another.
using ApplicationFactory = QApplication* (*)(int& argc, char** argv);
bool SetApplicationFactory(ApplicationFactory factory);
} // namespace VarnexTest

#define VARNEX_TEST_APPLICATION(ApplicationClass)                                                             \
    namespace                                                                                                 \
    {                                                                                                         \
    const bool varnexTestApplication = VarnexTest::SetApplicationFactory(                                     \
        [](int& argc, char** argv) -> QApplication* { return new ApplicationClass(argc, argv); });            \
    }

#define VARNEX_TEST_MAIN_WITH_SETUP(TestObject, before)                                                       \
    namespace                                                                                                 \
    {                                                                                                         \
    const bool varnexTestRegistered_##TestObject = VarnexTest::Register(                                      \
        __FILE__, []() -> QObject* { return new TestObject; }, before);                                       \
    }

#define VARNEX_TEST_MAIN(TestObject) VARNEX_TEST_MAIN_WITH_SETUP(TestObject, nullptr)
