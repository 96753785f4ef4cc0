/*
 * Turns command-line arguments into absolute names of existing entries and packs such lists into
 * bytes and back. KeepStartDirectory fills one shared static, and GetCommandLineFiles resolves
 * against it, falling back to the current directory while it is empty. PackFileNames and
 * UnpackFileNames have to agree on the stream layout, a 32-bit count followed by the strings.
 */
#include "KLFileNames.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

const QString g_IPCPipeName = QStringLiteral("\\\\.\\pipe\\VarnexIPC");
const QString g_OpenFileMessage = QStringLiteral("Open file");

namespace
{
QString& FileNamesStartDirectory()
{
    static QString directory;
    return directory;
}
} // namespace

void KeepStartDirectory()
{
    // A second call changes nothing, so the first directory stays the base even after the current
    // one has moved.
    if (!FileNamesStartDirectory().isEmpty())
        return;
    FileNamesStartDirectory() = QDir::currentPath();
    const QString temporary = QFile::decodeName(qgetenv("TMPDIR"));
    if (!temporary.isEmpty() && QDir::isRelativePath(temporary))
        qputenv("TMPDIR", QFile::encodeName(QDir::cleanPath(QDir(FileNamesStartDirectory()).absoluteFilePath(temporary))));
}

QStringList GetCommandLineFiles()
{
    QStringList files;
    if (!QCoreApplication::instance())
        return files;
    const QString start = FileNamesStartDirectory().isEmpty() ? QDir::currentPath() : FileNamesStartDirectory();
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i)
    {
        const QString path = QFileInfo(QDir(start), arguments.at(i)).absoluteFilePath();
        if (QFile::exists(path))
            files << path;
    }
    return files;
}

QByteArray PackFileNames(const QStringList& names)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << names;
    return data;
}

QStringList UnpackFileNames(const QByteArray& data)
{
    // Qt's own list reader reserves the announced count first; a forged count
    // would throw out of memory before a single name is read.
    QStringList names;
    QDataStream stream(data);
    quint32 count = 0;
    stream >> count;
    // Three limits end the loop: with a count of 5 and data for 2 names, atEnd stops it after the
    // second.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok && !stream.atEnd(); ++i)
    {
        QString name;
        stream >> name;
        if (stream.status() != QDataStream::Ok)
            break;
        names << name;
    }
    return names;
}
