#pragma once
// Shared fixtures of the installer utility's tests: a home folder of the test's
// own (set before the application object and any thread exist), the earlier
// version's data folder in it, the current user data folder, small file helpers
// and a recorder of the pages handed to the desktop.

#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace InstallRecordTest
{
// Points HOME at a folder inside the test's temporary folder; run as a test
// class's set-up, before the application object.
inline void UseTemporaryHome()
{
    const QString home = QDir::tempPath() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
}

inline QString OldFolder()
{
    return QDir::homePath() + QStringLiteral("/AppData/Local/Varnex");
}

inline QString CurrentFolder()
{
    return VNApplication::GetUserDataFolder();
}

// Empties both folders; the old one is gone afterwards, the current one empty.
inline void ClearFolders()
{
    QDir(OldFolder()).removeRecursively();
    QDir(CurrentFolder()).removeRecursively();
    QDir().mkpath(CurrentFolder());
}

inline bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Stands in for the desktop's browser: keeps every address handed over.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* Schemes[] = {"http", "https", "file", "javascript"};

    LinkRecorder()
    {
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~LinkRecorder() override
    {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.append(url); }
};
} // namespace InstallRecordTest
