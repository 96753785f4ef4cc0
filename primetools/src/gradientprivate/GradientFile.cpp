/*
 * Reads, writes and updates a list of gradients kept on disk behind one current index. Saving an
 * edit first reads the stored list back, puts the one gradient in its place and rewrites
 * everything. The whole flag links the two halves: a list that was read only in part is not
 * written back, so records after a fault are not lost.
 */
#include "GradientFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

GradientFileContents ReadGradientFile(const QString& path)
{
    GradientFileContents contents;
    QFile file(path);
    if (!file.exists())
        return contents;
    if (!file.open(QIODevice::ReadOnly))
    {
        contents.whole = false;
        return contents;
    }
    QDataStream stream(&file);
    // An empty file counts as whole, with index -1 and no gradients, so a save may still write to
    // it.
    if (stream.atEnd())
        return contents;
    qint32 index = -1;
    stream >> index;
    if (stream.status() != QDataStream::Ok)
    {
        contents.whole = false;
        return contents;
    }
    contents.index = index;
    while (!stream.atEnd())
    {
        Gradient gradient = ReadGradient(stream);
        if (stream.status() != QDataStream::Ok)
        {
            contents.whole = false;
            break;
        }
        contents.gradients.append(gradient);
    }
    return contents;
}

bool WriteGradientFile(const QString& path, int index, const QVector<Gradient>& gradients)
{
    // The stream is built in memory first, so its full length is known and can be compared with
    // what the file accepted.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(index);
    for (const Gradient& gradient : gradients)
        WriteGradient(stream, gradient);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() alone reports success after a write cut short (a full disk, a
    // file size limit): the write and the flush are checked here.
    if (file.write(bytes) != bytes.size() || !file.flush())
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void CopyDefaultGradientFile(const QString& defaultPath, const QString& userPath)
{
    if (QFileInfo::exists(userPath))
        return;
    QDir().mkpath(QFileInfo(userPath).absolutePath());
    if (QFile::copy(defaultPath, userPath))
        QFile::setPermissions(userPath, QFile::permissions(userPath) | QFileDevice::ReadOwner |
                                            QFileDevice::WriteOwner);
}

bool SaveGradientChanges(const QString& path, int currentIndex, const Gradient& current)
{
    if (currentIndex < 0)
        return false;
    GradientFileContents stored = ReadGradientFile(path);
    if (!stored.whole)
        return false;
    // With three gradients stored, index 1 replaces the second, while index 7 appends a fourth and
    // 3 is written as the current index.
    int index = currentIndex;
    if (currentIndex < stored.gradients.size())
    {
        stored.gradients[currentIndex] = current;
    }
    else
    {
        stored.gradients.append(current);
        index = stored.gradients.size() - 1;
    }
    return WriteGradientFile(path, index, stored.gradients);
}
