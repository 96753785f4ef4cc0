#pragma once
// A program folder laid out as an installation of the batch server: bin/ with
// the server, an "imagefiles" plug-in (the fixture one, or the one the build
// makes) and a stub "Varnex" that records the arguments it was started with,
// Resources/ with "plugins.ini".

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace BatchServerTest
{
class Tree
{
public:
    enum ImageFiles
    {
        FixtureImageFiles,
        BuiltImageFiles
    };

    bool Make(ImageFiles imageFiles = FixtureImageFiles)
    {
        if (!m_dir.isValid())
            return false;
        QDir root(m_dir.path());
        if (!root.mkpath(QStringLiteral("bin/plugins")) || !root.mkpath(QStringLiteral("Resources")))
            return false;
        const QFileDevice::Permissions executable =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        if (!QFile::copy(QStringLiteral(BATCH_SERVER_PROGRAM), Program())
            || !QFile::copy(imageFiles == BuiltImageFiles ? QStringLiteral(BATCH_IMAGEFILES_PLUGIN)
                                                           : QStringLiteral(BATCH_FIXTURE_PLUGIN),
                           Path(QStringLiteral("bin/plugins/imagefiles.so"))))
            return false;
        QFile::setPermissions(Program(), executable);
        const QString stub = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"%1\"\n")
                                 .arg(Recorded());
        if (!Write(Path(QStringLiteral("bin/Varnex")), stub.toUtf8()))
            return false;
        QFile::setPermissions(Path(QStringLiteral("bin/Varnex")), executable);
        return Write(Path(QStringLiteral("Resources/plugins.ini")), "[General]\ngeneral=plugins\nbrush=plugins/brush\n");
    }

    QString Path(const QString& relative) const { return m_dir.filePath(relative); }
    QString Program() const { return Path(QStringLiteral("bin/VarnexBatch")); }
    // Where the stub editor writes its arguments, one a line.
    QString Recorded() const { return Path(QStringLiteral("recorded.txt")); }

    static bool Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir m_dir;
};
} // namespace BatchServerTest
