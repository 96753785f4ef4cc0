#pragma once
// The process's temporary folder (TMPDIR) switched for a while, and temporary
// folders too long a path for the sockets of the pipes, whose sockets then lie
// in a private folder of the short folder "/tmp/VarnexLabs-<uid>".

#include "KLPipeSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace PipeFolderTest
{
// The bytes of a socket's path that its address holds.
constexpr int socketPathLimit = int(sizeof(sockaddr_un::sun_path)) - 1;

// The process's temporary folder is folder for as long as this object lives;
// whatever reads it (pipe sessions, a batch manager) starts and ends
// meanwhile. No pool task reads the environment while it changes.
class TemporaryFolderSwitch
{
public:
    explicit TemporaryFolderSwitch(const QString& folder)
        : m_old(qgetenv("TMPDIR"))
    {
        QThreadPool::globalInstance()->waitForDone();
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderSwitch()
    {
        QThreadPool::globalInstance()->waitForDone();
        qputenv("TMPDIR", m_old);
    }
    TemporaryFolderSwitch(const TemporaryFolderSwitch&) = delete;
    TemporaryFolderSwitch& operator=(const TemporaryFolderSwitch&) = delete;

private:
    QByteArray m_old;
};

// The user's private folder in the short folder of sockets.
inline QString ShortSocketFolder()
{
    return QStringLiteral("/tmp/VarnexLabs-%1").arg(::getuid());
}

// A folder below base, made, whose path has length bytes; empty when it
// cannot be made.
inline QString FolderOfLength(const QString& base, int length)
{
    const QString folder
        = base + QLatin1Char('/') + QString(length - QFile::encodeName(base).size() - 1, QLatin1Char('d'));
    return QDir().mkpath(folder) ? folder : QString();
}

// True when folder is a real directory of this user that only this user may
// enter.
inline bool IsPrivateFolder(const QString& folder)
{
    struct stat info;
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && (info.st_mode & 0777) == 0700 && info.st_uid == ::geteuid();
}

// A temporary folder whose path alone is too long for any socket in it, below
// a short folder of its own; the folder of its sockets in the short folder
// goes with it.
struct LongTemporaryFolder
{
    LongTemporaryFolder()
        : base(QStringLiteral("/tmp/pipes-XXXXXX"))
        , path(base.isValid() ? FolderOfLength(base.path(), socketPathLimit + 20) : QString())
    {
    }
    ~LongTemporaryFolder()
    {
        if (!socketFolder.isEmpty() && !QFile::remove(socketFolder))
            QDir(socketFolder).removeRecursively();
    }
    LongTemporaryFolder(const LongTemporaryFolder&) = delete;
    LongTemporaryFolder& operator=(const LongTemporaryFolder&) = delete;

    // Notes where the socket of the pipe lies for this temporary folder;
    // false unless it is a folder of the short folder.
    bool FindSocketFolder(const QString& pipeName)
    {
        if (path.isEmpty())
            return false;
        TemporaryFolderSwitch temporary(path);
        socketFolder = QFileInfo(KLPipeSession::SocketPath(pipeName)).path();
        return QFileInfo(socketFolder).path() == ShortSocketFolder();
    }
    // Leaves the pipe no place for its socket: a link takes the place of the
    // folder of its sockets, as if someone else had put it there.
    bool Block(const QString& pipeName)
    {
        return FindSocketFolder(pipeName) && QDir(socketFolder).removeRecursively()
            && QFile::link(base.path(), socketFolder);
    }
    // The words that tell why the pipe has no place once blocked: which
    // folder, what lies there and whose it is.
    QString BlockedWords() const
    {
        const struct passwd* user = ::getpwuid(::geteuid());
        return QStringLiteral("The temporary folder %1 is too long a path for the sockets of the pipes, and their "
                              "folder %2 cannot be made or is not a private folder of this user: %2 is a symbolic "
                              "link owned by %3 (uid %4), not a folder of this user.")
            .arg(path, socketFolder, QString::fromLocal8Bit(user ? user->pw_name : "?"))
            .arg(::geteuid());
    }

    QTemporaryDir base;
    QString path;
    QString socketFolder;
};
} // namespace PipeFolderTest
