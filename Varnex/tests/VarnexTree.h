#pragma once
// A test tree laid out like an installation: bin/ with the editor's probe
// (under a name of the test's choice) and a recorder named "Varnex" that
// writes the arguments it was started with, Resources/ with "plugins.ini",
// refused plug-ins "edittools" and "adjustments", a colour profile, a style and
// a pattern. Children run with the tree's own data folder.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <lcms2.h>

namespace VarnexTestTree
{
class Tree
{
public:
    enum Parts
    {
        Plugins = 0x1,
        Profile = 0x2,
        Style = 0x4,
        Pattern = 0x8,
        PluginFolders = 0x10,
        Everything = 0x1F
    };

    // The probe is copied as bin/<programName>; with a recorder, bin/Varnex
    // records its arguments into "recorded.txt" of the tree.
    bool Make(const QString& programName, bool recorder, int parts = Everything)
    {
        if (!m_dir.isValid() || (recorder && programName == QLatin1String("Varnex")))
            return false;
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("bin"));
        root.mkpath(QStringLiteral("Resources"));
        root.mkpath(QStringLiteral("data"));
        const QString program = Bin() + QLatin1Char('/') + programName;
        if (!QFile::copy(QStringLiteral(VARNEX_PROBE), program))
            return false;
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (recorder)
        {
            const QString script = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"%1\"\n")
                                       .arg(Path(QStringLiteral("recorded.txt")));
            if (!Write(Bin() + QStringLiteral("/Varnex"), script.toUtf8()))
                return false;
            QFile::setPermissions(Bin() + QStringLiteral("/Varnex"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        Write(Path(QStringLiteral("Resources/plugins.ini")), "[General]\ngeneral=plugins\nbrush=plugins/brush\n");
        if (parts & PluginFolders)
            root.mkpath(QStringLiteral("bin/plugins/brush"));
        if (parts & Plugins)
        {
            Write(Bin() + QStringLiteral("/plugins/edittools.so"), "not a plug-in");
            Write(Bin() + QStringLiteral("/plugins/adjustments.so"), "not a plug-in");
        }
        if (parts & Profile)
        {
            root.mkpath(QStringLiteral("Resources/ColorManagement"));
            cmsHPROFILE profile = cmsCreate_sRGBProfile();
            cmsSaveProfileToFile(profile, QFile::encodeName(Path(QStringLiteral("Resources/ColorManagement/sRGB.icc"))).constData());
            cmsCloseProfile(profile);
        }
        if (parts & Style)
        {
            root.mkpath(QStringLiteral("Resources/styles"));
            Write(Path(QStringLiteral("Resources/styles/plain.ini")), "[Style]\nname=plain\n");
        }
        if (parts & Pattern)
        {
            root.mkpath(QStringLiteral("Resources/texture"));
            QImage pattern(8, 8, QImage::Format_RGB32);
            pattern.fill(Qt::gray);
            pattern.save(Path(QStringLiteral("Resources/texture/grey.jpg")), "JPG");
        }
        m_program = program;
        return true;
    }

    // Copies built plug-ins into bin/plugins under their own file names.
    bool CopyPlugins(const QStringList& paths) const
    {
        for (const QString& path : paths)
            if (!QFile::copy(path, Bin() + QStringLiteral("/plugins/") + QFileInfo(path).fileName()))
                return false;
        return true;
    }

    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString Bin() const { return Path(QStringLiteral("bin")); }
    QString Program() const { return m_program; }
    QString DataFolder() const { return Path(QStringLiteral("data/VarnexLabs/Varnex")); }

    static bool Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The recorder's lines (a restart's arguments).
    QStringList Recorded() const
    {
        return QString::fromLocal8Bit(Read(Path(QStringLiteral("recorded.txt")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The one log of the tree's data folder.
    QStringList LogFiles() const
    {
        return QDir(DataFolder() + QStringLiteral("/log")).entryList({QStringLiteral("*.txt")}, QDir::Files);
    }
    QString Log() const
    {
        const QStringList files = LogFiles();
        return files.isEmpty() ? QString()
                               : QString::fromUtf8(Read(DataFolder() + QStringLiteral("/log/") + files.first()));
    }

    // A child with the tree's data folder, the probe mode and the sanitizer's
    // own signal handlers off when it is meant to crash.
    void Prepare(QProcess& process, const QByteArray& mode, bool crashes = false, const QString& program = QString()) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        environment.insert(QStringLiteral("VARNEX_PROBE_MODE"), QString::fromLatin1(mode));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QString asan = QStringLiteral("detect_leaks=0");
        if (crashes)
            asan += QStringLiteral(":handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1");
        environment.insert(QStringLiteral("ASAN_OPTIONS"), asan);
        process.setProcessEnvironment(environment);
        process.setProgram(program.isEmpty() ? m_program : program);
    }

private:
    QTemporaryDir m_dir;
    QString m_program;
};
} // namespace VarnexTestTree
