// The temporary folder the editor starts with, through its real start-up: a
// relative TMPDIR names a folder of where the editor was started, for the
// first editor and for a second one that hands its picture over to it; a private
// folder that another user made first stops the start with words that name
// it and its owner.

#include "VarnexTree.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A user id that no account has, for a folder that belongs to someone else.
uid_t FoldersUnusedUid()
{
    uid_t uid = 54321;
    while (::getpwuid(uid))
        ++uid;
    return uid;
}

// An editor of the tree started in folder with TMPDIR as given.
void FoldersPrepare(const VarnexTestTree::Tree& tree, QProcess& process, const QByteArray& mode,
                    const QString& folder, const QString& temporary, const QStringList& arguments = {})
{
    tree.Prepare(process, mode);
    QProcessEnvironment environment = process.processEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setArguments(arguments);
}
} // namespace

class TestStartupFolders : public QObject
{
    Q_OBJECT
private slots:
    // Started with TMPDIR=tmp where "tmp" is a folder of the start folder:
    // the editor's pipes live there, so a second editor started the same way
    // with a picture hands it over to the first.
    void relativeTemporaryFolder()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false));
        // Short, so that the pipes' sockets fit in the folder itself.
        QTemporaryDir start(QStringLiteral("/tmp/startfolders-XXXXXX"));
        QVERIFY(start.isValid());
        QVERIFY(QDir(start.path()).mkdir(QStringLiteral("tmp")));
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(QColor(30, 140, 90));
        QVERIFY(picture.save(start.filePath(QStringLiteral("picture.png")), "PNG"));

        QProcess first;
        FoldersPrepare(tree, first, "incoming", start.path(), QStringLiteral("tmp"));
        first.start();
        QVERIFY(first.waitForStarted());
        QByteArray output;
        QTRY_VERIFY((output += first.readAllStandardOutput()).contains("SHOWN") || first.state() != QProcess::Running);
        QVERIFY2(output.contains("SHOWN"), output.constData());
        const QString socket =
            start.filePath(QStringLiteral("tmp/VarnexLabs-%1/VarnexIPC").arg(::getuid()));
        QVERIFY2(QFileInfo(socket).exists(), qPrintable(socket));

        QProcess second;
        FoldersPrepare(tree, second, "incoming", start.path(), QStringLiteral("tmp"),
                       {QStringLiteral("picture.png")});
        second.start();
        QVERIFY(second.waitForFinished(60000));
        const QByteArray told = second.readAllStandardOutput();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, told.constData());
        const QByteArray incoming = "INCOMING " + QFile::encodeName(start.filePath(QStringLiteral("picture.png")));
        QTRY_VERIFY((output += first.readAllStandardOutput()).contains(incoming) || first.state() != QProcess::Running);
        QVERIFY2(output.contains(incoming), output.constData());

        QCOMPARE(::kill(pid_t(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(90000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    }

    // The private folder below the temporary folder was made by another
    // user: the editor does not start, never uses the folder, and says which
    // folder is in the way and whose it is.
    void othersPrivateFolder()
    {
        if (::geteuid() != 0)
            QSKIP("Giving a folder to another user needs root.");
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false));
        QTemporaryDir temporary(QStringLiteral("/tmp/startfolders-XXXXXX"));
        QVERIFY(temporary.isValid());
        const QString folder = temporary.filePath(QStringLiteral("VarnexLabs-%1").arg(::getuid()));
        QVERIFY(QDir().mkdir(folder));
        const uid_t other = FoldersUnusedUid();
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), other, other), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);

        QProcess process;
        FoldersPrepare(tree, process, "main", temporary.path(), temporary.path());
        process.start();
        QVERIFY(process.waitForFinished(60000));
        const QByteArray output = process.readAllStandardOutput();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString words = QStringLiteral("BOX Varnex|Varnex cannot start: The folder of the pipes in %1 is not a "
                                             "private folder of this user: %2 is a folder owned by uid %3, not a "
                                             "folder of this user.")
                                  .arg(temporary.path(), folder)
                                  .arg(other);
        QVERIFY2(output.contains(words.toLocal8Bit()), output.constData());
        QVERIFY2(!output.contains("SHOWN"), output.constData());
        // Left as it was: nothing made in it, and still the other user's.
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_uid, other);
        QCOMPARE(info.st_mode & 0777, mode_t(0777));
    }
};

VARNEX_TEST_MAIN(TestStartupFolders)
#include "tst_startupfolders.moc"
