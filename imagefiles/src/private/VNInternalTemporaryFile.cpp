/*
 * Reserves uniquely named empty PNG files in a private folder and deletes them again. Create
 * closes the new file at once and returns only its name, so the caller opens it by that name and
 * must see to its removal, which a guard can take over.
 */
#include "VNInternalTemporaryFile.h"

#include "KLLog.h"
#include "KLPrivateFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Names are unpredictable, so a clash means someone plays with the folder.
constexpr int TemporaryNameAttempts = 16;
} // namespace

namespace VNInternalTemporaryFile
{
QString Create(const char* logSource)
{
    const QString folder = KLPrivateFolder::PrepareTemporary(QDir::tempPath());
    if (folder.isEmpty())
    {
        KL_LOG_ERROR(logSource, QStringLiteral("Temporary folder error."));
        return QString();
    }
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt)
    {
        const QString name =
            folder + QLatin1Char('/') + QStringLiteral("~varnx%1.png").arg(QUuid::createUuid().toString());
        // O_EXCL fails on a name that exists, even as a symbolic link, so no existing file is
        // opened; any failure just leads to the next name.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::close(fd);
            return name;
        }
    }
    KL_LOG_ERROR(logSource, QStringLiteral("Temporary file error."));
    return QString();
}
} // namespace VNInternalTemporaryFile

void VNInternalTemporaryGuard::Remove()
{
    if (!m_fileName.isEmpty())
        QFile::remove(m_fileName);
    // An empty name makes a second call do nothing, as when the destructor runs after Reset.
    m_fileName.clear();
}
