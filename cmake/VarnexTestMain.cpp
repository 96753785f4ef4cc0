// The shared main of the test programs: picks one registered class by name and
// runs it as QTEST_MAIN would.
#include "VarnexTestMain.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

namespace
{
struct Entry
{
    // Kept as a bare pointer: the registration macros pass __FILE__, which lives as long as the
    // program.
    const char* sourceFile;
    VarnexTest::Factory factory;
    VarnexTest::BeforeApplication before;
};

// Function-local, so registration from static initialisers of any unit is safe.
QMap<QString, Entry>& Registry()
{
    static QMap<QString, Entry> registry;
    return registry;
}

VarnexTest::ApplicationFactory& InstalledApplication()
{
    static VarnexTest::ApplicationFactory factory = nullptr;
    return factory;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s TEST [QtTest arguments]\ntests:\n", program);
    for (const QString& name : Registry().keys())
        std::fprintf(stderr, "  %s\n", qPrintable(name));
    return 2;
}
} // namespace

// The name is the file's base name: "tests/tst_Foo.cpp" registers as "tst_Foo", so equal file
// names in different folders collide and abort the program. The result only lets a constant's
// initialiser make the call.
bool VarnexTest::Register(const char* sourceFile, Factory factory, BeforeApplication before)
{
    const QString name = QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName();
    if (Registry().contains(name))
    {
        std::fprintf(stderr, "test %s registered twice\n", qPrintable(name));
        std::abort();
    }
    Registry().insert(name, Entry{sourceFile, factory, before});
    return true;
}

bool VarnexTest::SetApplicationFactory(ApplicationFactory factory)
{
    InstalledApplication() = factory;
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 2 || !Registry().contains(QString::fromLocal8Bit(argv[1])))
        return Usage(argv[0]);
    const Entry entry = Registry().value(QString::fromLocal8Bit(argv[1]));
    // A setup that calls RunInOwnInstallation replaces the process here, and the new one comes
    // through main again.
    if (entry.before)
        entry.before();

    // QtTest sees the program name followed by its own arguments.
    int testArgc = argc - 1;
    // "prog tst_Foo -v" has argc 3 and becomes "prog", "-v" and the closing null, with testArgc 2.
    std::vector<char*> testArgv{argv[0]};
    testArgv.insert(testArgv.end(), argv + 2, argv + argc);
    testArgv.push_back(nullptr);

    // QApplication keeps a reference to testArgc and strips the options it handles, so both
    // variables must outlive it and QtTest gets what remains.
    const std::unique_ptr<QApplication> app(InstalledApplication() ? InstalledApplication()(testArgc, testArgv.data())
                                                                 : new QApplication(testArgc, testArgv.data()));
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QTest::setMainSourcePath(entry.sourceFile);
    // Declared after app, so the test object is destroyed while the application still exists.
    std::unique_ptr<QObject> test(entry.factory());
    return QTest::qExec(test.get(), testArgc, testArgv.data());
}
