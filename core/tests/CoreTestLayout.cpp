/*
 * Starts the running test program again inside a temporary folder tree and judges the child by how
 * it exits. An environment variable carries the path of the tree, and its mere presence tells the
 * child to do the checks instead of starting a further child.
 */
#include "CoreTestLayout.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtGlobal>

#include <unistd.h>

namespace
{
const char* const RootVariable = "VARNEX_CORE_LAYOUT";
} // namespace

bool CoreTestLayout::InLayout()
{
    return qEnvironmentVariableIsSet(RootVariable);
}

QDir CoreTestLayout::Root()
{
    return QDir(qEnvironmentVariable(RootVariable));
}

void CoreTestLayout::WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

bool CoreTestLayout::Run(const char* testClass, const char* function, const char* dataTag,
                         const std::function<void(const QDir& root)>& prepare)
{
    QTemporaryDir root;
    if (!root.isValid())
        return false;
    const QDir dir(root.path());
    dir.mkpath(QStringLiteral("bin"));
    dir.mkpath(QStringLiteral("Resources"));
    // The program's own folder decides where its resource folder is, so the
    // child runs from a link (or copy) of the test program inside the root.
    const QString program = QCoreApplication::applicationFilePath();
    const QString child = dir.filePath(QStringLiteral("bin/") + QFileInfo(program).fileName());
    // A hard link is used because the application path can resolve a symbolic link back to the
    // build folder. Linking fails across file systems, and then the program is copied.
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(child).constData()) != 0
        && !QFile::copy(program, child))
        return false;
    // Runs before the start, so the child finds the prepared files from its first moment.
    prepare(dir);

    // Declared after the temporary folder and so destroyed before it: a child still running after
    // the timeout is killed before its files are deleted.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(RootVariable), dir.absolutePath());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QString selection = QLatin1String(function);
    // Qt Test selects a single data row as function:tag, for example load:empty.
    if (dataTag)
        selection += QLatin1Char(':') + QLatin1String(dataTag);
    process.start(child, {QLatin1String(testClass), selection});
    // Waits up to two minutes; a timeout counts as a failure, like a crash or a non-zero exit
    // code.
    const bool finished = process.waitForFinished(120000);
    const QByteArray output = process.readAll();
    const bool passed = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!passed)
        qWarning().noquote() << "child" << function << "failed:\n" << QString::fromLocal8Bit(output);
    return passed;
}
