// The built plug-in file in a program that does not hold the plug-in's code:
// its metadata, its root object through Qt's entry point and the container
// interface, and loading and unloading through the application's loader.
#include "VNApplication.h"
#include "VNIPluginContainer.h"
#include "VNPlugin.h"

#include <QtCore/QJsonObject>
#include <QtCore/QLibrary>
#include <QtCore/QPluginLoader>

namespace
{
QString PrimeToolsFile()
{
    // This program lives in bin/, the plug-ins in bin/plugins/.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/primetools.so"));
}
} // namespace

class tst_PrimeToolsFile : public QObject
{
    Q_OBJECT
private slots:
    void metadata()
    {
        QPluginLoader loader(PrimeToolsFile());
        const QJsonObject data = loader.metaData();
        QCOMPARE(data.value(QStringLiteral("IID")).toString(), QStringLiteral("prime tools/1.0"));
        QCOMPARE(data.value(QStringLiteral("className")).toString(), QStringLiteral("VNPrimeTools"));
        // No metadata of its own: Qt leaves the empty object out.
        QVERIFY(data.value(QStringLiteral("MetaData")).toObject().isEmpty());
        // The Qt version the file was built with, to the minor version.
        QCOMPARE(data.value(QStringLiteral("version")).toInt() >> 8, QT_VERSION >> 8);
    }

    void entryPointGivesOneRoot()
    {
        QLibrary library(PrimeToolsFile());
        using Instance = QObject* (*)();
        auto instance = reinterpret_cast<Instance>(library.resolve("qt_plugin_instance"));
        QVERIFY2(instance, qPrintable(library.errorString()));
        QObject* root = instance();
        QVERIFY(root);
        QCOMPARE(instance(), root);
        QVERIFY(root->inherits("VNPrimeTools"));
        auto* container = static_cast<VNIPluginContainer*>(root->qt_metacast(VNIPluginContainer_iid));
        QVERIFY(container);
        QVERIFY(container->GetPlugins().isEmpty());
        // Deleting the root makes the entry point build a new one.
        delete root;
        QObject* again = instance();
        QVERIFY(again);
        delete again;
    }

    // Through "plugins.ini" of the resource folder, the tool files only.
    void loaderBuildsTheEighteenTools()
    {
        const QString file = PrimeToolsFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QVERIFY(QFileInfo::exists(VNApplication::GetResourcePath() + QStringLiteral("/plugins.ini")));
        VNApplication::LoadPlugins(VNApplication::LoadTools);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        QPluginLoader loader(file);
        auto* container = static_cast<VNIPluginContainer*>(loader.instance()->qt_metacast(VNIPluginContainer_iid));
        QVERIFY(container);
        const QList<VNPlugin*> plugins = container->GetPlugins();
        QCOMPARE(plugins.size(), 18);
        QCOMPARE(plugins.first()->GetName(), QStringLiteral("Fillcan"));
        QCOMPARE(plugins.last()->GetUID(), QStringLiteral("{B0000000-0000-0000-0000-000000000027}"));
        VNApplication::UnloadPlugins();
        QVERIFY(container->GetPlugins().isEmpty());
    }
};

VARNEX_TEST_MAIN(tst_PrimeToolsFile)
#include "tst_primetoolsfile.moc"
