/*
 * Checks that KLPrivateFolder builds a per-user folder tree open to its owner only, and that it
 * answers an empty path when the tree cannot be trusted to be the user's own. The tests work on
 * real files inside a temporary folder and read the permission bits back from the file system. The
 * refusal cases share one function, in which the row's text picks the obstacle to build before the
 * call.
 */
#include "KLPrivateFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Gives the permission bits of the path itself, or -1 if it cannot be examined. As lstat does not
// follow links, a link in place of a folder would not pass with its target's mode.
int PrivateFolderMode(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

QString UserLevel(const QString& base)
{
    // Must match the folder name that Prepare builds, since the tests compare whole paths.
    return base + QStringLiteral("/VarnexLabs-%1").arg(::getuid());
}
} // namespace

class TestPrivateFolder : public QObject
{
    Q_OBJECT

private slots:
    void madeWithOwnerOnlyMode()
    {
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString folder = KLPrivateFolder::PrepareTemporary(base.path());
        QCOMPARE(folder, UserLevel(base.path()) + QStringLiteral("/Varnex/tmp"));
        // The parents are checked as well as the last folder, because a looser level above would
        // go unnoticed otherwise.
        for (const QString& level :
             {UserLevel(base.path()), UserLevel(base.path()) + QStringLiteral("/Varnex"), folder})
            QCOMPARE(PrivateFolderMode(level), 0700);
        // A second call accepts what the first made.
        QCOMPARE(KLPrivateFolder::PrepareTemporary(base.path()), folder);
    }

    void openLevelClosedToOthers()
    {
        QTemporaryDir base;
        const QString level = UserLevel(base.path());
        QVERIFY(QDir().mkpath(level));
        // Set explicitly because the mode mkpath leaves depends on the process's umask.
        QVERIFY(::chmod(QFile::encodeName(level).constData(), 0755) == 0);
        // Prepare stops at the user level; an existing folder is accepted and its mode tightened
        // from 0755 to 0700.
        QCOMPARE(KLPrivateFolder::Prepare(base.path()), level);
        QCOMPARE(PrivateFolderMode(level), 0700);
    }

    // Every way the folder cannot be ours answers empty and makes nothing
    // elsewhere, above all not in the working folder.
    void refused_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("empty base") << QString();
        QTest::newRow("base is a file") << QStringLiteral("file-base");
        QTest::newRow("user level is a file") << QStringLiteral("file-level");
        QTest::newRow("user level is a link") << QStringLiteral("link-level");
    }

    void refused()
    {
        QFETCH(QString, setup);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString previous = QDir::currentPath();
        // With the working folder inside the scratch folder, anything made through a relative path
        // lands where the checks below can find it.
        QVERIFY(QDir::setCurrent(scratch.path()));
        QString base = scratch.path() + QStringLiteral("/base");
        if (setup.isEmpty())
            base.clear();
        else if (setup == QLatin1String("file-base"))
        {
            // Opening for writing is enough to create the file that blocks the folder's place.
            QFile file(base);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        else
        {
            QVERIFY(QDir().mkpath(base));
            if (setup == QLatin1String("file-level"))
            {
                QFile file(UserLevel(base));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
            else
            {
                QVERIFY(QDir().mkpath(scratch.path() + QStringLiteral("/elsewhere")));
                QVERIFY(QFile::link(scratch.path() + QStringLiteral("/elsewhere"), UserLevel(base)));
            }
        }
        const QString folder = KLPrivateFolder::PrepareTemporary(base);
        // Restored before the checks, since a failing QVERIFY returns from the function at once.
        QDir::setCurrent(previous);
        QVERIFY(folder.isEmpty());
        QVERIFY(!QFileInfo::exists(UserLevel(scratch.path())));
        // Had the link been followed, the next level would have appeared inside its target.
        QVERIFY(!QFileInfo::exists(scratch.path() + QStringLiteral("/elsewhere/Varnex")));
    }
};

VARNEX_TEST_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
