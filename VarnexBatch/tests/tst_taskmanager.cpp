// The task manager's pipe name checks: a name that would lead out of the
// private pipe folder is refused and nothing is removed.

#include "KLTaskManager.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class TestTaskManager : public QObject
{
    Q_OBJECT
private slots:
    void refusedNames_data();
    void refusedNames();
    void validName();
};

// The names try the bare form and the pipe prefix, since a step out of the folder can hide behind
// the prefix as well.
void TestTaskManager::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("pipe form of dot dot") << QStringLiteral("\\\\.\\pipe\\..");
    QTest::newRow("empty pipe form") << QStringLiteral("\\\\.\\pipe\\");
    QTest::newRow("relative path") << QStringLiteral("a/b");
    // A marker: the real path exists only once the test has made its temporary folder.
    QTest::newRow("a file's path") << QStringLiteral("FILE");
}

void TestTaskManager::refusedNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // Serves as a bystander whose contents show afterwards that the refused name removed or
    // overwrote nothing.
    const QString keep = dir.filePath(QStringLiteral("keep.txt"));
    {
        QFile file(keep);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    if (name == QLatin1String("FILE"))
        name = keep;
    QVERIFY(!KLTaskManager::IsValidPipeName(name));
    // Registered before the manager is built, because its constructor is what tries to listen and
    // logs the refusal.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Error to listen pipe: ")));
    KLTaskManager manager(name, nullptr);
    QVERIFY(!manager.IsListening());
    QFile file(keep);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
}

void TestTaskManager::validName()
{
    const QString name = QStringLiteral("\\\\.\\pipe\\VarnexBatchManagerTest");
    QVERIFY(KLTaskManager::IsValidPipeName(name));
    KLTaskManager manager(name, nullptr);
    // The counterpart to the refusals: a plain name after the prefix passes the check, and the
    // manager listens as soon as it is constructed.
    QVERIFY(manager.IsListening());
}

VARNEX_TEST_MAIN(TestTaskManager)
#include "tst_taskmanager.moc"
