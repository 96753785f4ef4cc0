/*
 * Restarts the running program from a temporary folder tree, with an environment variable telling
 * the two runs apart. The first run finds no variable: it builds the tree, stores its root in the
 * variable and replaces itself through execv. The second run finds the variable, takes over the
 * root and removes the tree at exit.
 */
#include "VarnexTestInstallation.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace
{
const char* const InstallationVariable = "VARNEX_TEST_INSTALLATION";

// The installation this run removes when it ends.
QString& OwnInstallation()
{
    static QString root;
    return root;
}

void RemoveInstallation()
{
    QDir(OwnInstallation()).removeRecursively();
}

// Stops at the first entry that fails and leaves what was copied so far. QFile::copy does not
// overwrite, so the target must not hold the files yet.
bool CopyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext())
    {
        const QString source = entries.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        const bool copied = entries.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(source, target);
        if (!copied)
            return false;
    }
    return true;
}

// The arguments this process was started with.
std::vector<QByteArray> StartArguments()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    std::vector<QByteArray> arguments;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& argument : file.readAll().split('\0'))
            arguments.push_back(argument);
    // Each argument ends with a NUL, so "prog\0-v\0" splits into "prog", "-v" and an empty piece.
    // Only that piece goes; an empty last argument stays.
    if (!arguments.empty() && arguments.back().isEmpty())
        arguments.pop_back();
    return arguments;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "cannot run the test from an installation of its own: %s\n", what);
    std::exit(2);
}
} // namespace

void VarnexTest::RunInOwnInstallation(const std::function<void(const QDir& resources)>& prepare)
{
    if (qEnvironmentVariableIsSet(InstallationVariable))
    {
        // Programs this one starts are no second runs.
        OwnInstallation() = qEnvironmentVariable(InstallationVariable);
        qunsetenv(InstallationVariable);
        // Registered after OwnInstallation() has built its string: exit work runs in reverse
        // order, so the string outlives the handler.
        std::atexit(RemoveInstallation);
        return;
    }
    // The program's own folder decides where its resource folder is, as the
    // link's path, not the file's, is what /proc/self/exe shows.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString programFile = program.canonicalFilePath();
    QTemporaryDir root;
    if (!root.isValid())
        Fail("no temporary folder");
    const QDir dir(root.path());
    const QString child = dir.filePath(QStringLiteral("bin/") + QFileInfo(programFile).fileName());
    // A hard link cannot cross file systems; the copy covers a temporary folder on another one.
    if (!dir.mkpath(QStringLiteral("bin"))
        || (::link(QFile::encodeName(programFile).constData(), QFile::encodeName(child).constData()) != 0
            && !QFile::copy(programFile, child)))
        Fail("the program cannot be placed");
    const QString resources = dir.filePath(QStringLiteral("Resources"));
    if (!CopyFolder(QFileInfo(programFile).absolutePath() + QStringLiteral("/../Resources"), resources))
        Fail("the resource folder cannot be copied");
    prepare(QDir(resources));

    std::vector<QByteArray> arguments = StartArguments();
    if (arguments.empty())
        Fail("no arguments");
    arguments.front() = QFile::encodeName(child);
    std::vector<char*> argv;
    // argv points into the buffers of arguments, which must stay unchanged until execv.
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    qputenv(InstallationVariable, QFile::encodeName(root.path()));
    root.setAutoRemove(false);
    ::execv(argv.front(), argv.data());
    // Reached only when execv failed. Auto-removal is off by now and std::exit skips root's
    // destructor, so the tree is removed here.
    QDir(root.path()).removeRecursively();
    Fail("the program cannot be started");
}
