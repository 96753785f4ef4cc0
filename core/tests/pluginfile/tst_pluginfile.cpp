// A built tool plug-in file in a program that does not hold the plug-in's
// code: its metadata, its root object through Qt's entry point and the
// container interface, and loading and unloading through the application's
// loader. What the file must hold comes from "PluginFileExpected.h" of the
// plug-in's own tests.
#include "PluginFileExpected.h"

#include "VNApplication.h"
#include "VNIPluginContainer.h"
#include "VNPlugin.h"

#include <QtCore/QJsonObject>
#include <QtCore/QLibrary>
#include <QtCore/QPluginLoader>

namespace
{
QString PluginFile()
{
    // This program lives in bin/, the plug-ins in bin/plugins/.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/")
                           + QLatin1String(PluginFileExpected::FileName));
}
} // namespace

class tst_PluginFile : public QObject
{
    Q_OBJECT
private slots:
    void metadata()
    {
        QPluginLoader loader(PluginFile());
        const QJsonObject data = loader.metaData();
        QCOMPARE(data.value(QStringLiteral("IID")).toString(), QLatin1String(PluginFileExpected::IID));
        QCOMPARE(data.value(QStringLiteral("className")).toString(), QLatin1String(PluginFileExpected::ClassName));
        // No metadata of its own: Qt leaves the empty object out.
        QVERIFY(data.value(QStringLiteral("MetaData")).toObject().isEmpty());
        // The Qt version the file was built with, to the minor version.
        QCOMPARE(data.value(QStringLiteral("version")).toInt() >> 8, QT_VERSION >> 8);
    }

    void entryPointGivesOneRoot()
    {
        QLibrary library(PluginFile());
        using Instance = QObject* (*)();
        auto instance = reinterpret_cast<Instance>(library.resolve("qt_plugin_instance"));
        QVERIFY2(instance, qPrintable(library.errorString()));
        QObject* root = instance();
        QVERIFY(root);
        QCOMPARE(instance(), root);
        QVERIFY(root->inherits(PluginFileExpected::ClassName));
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
    void loaderBuildsTheTools()
    {
        const QString file = PluginFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QVERIFY(QFileInfo::exists(VNApplication::GetResourcePath() + QStringLiteral("/plugins.ini")));
        VNApplication::LoadPlugins(VNApplication::LoadTools);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        QPluginLoader loader(file);
        auto* container = static_cast<VNIPluginContainer*>(loader.instance()->qt_metacast(VNIPluginContainer_iid));
        QVERIFY(container);
        const QList<VNPlugin*> plugins = container->GetPlugins();
        QCOMPARE(plugins.size(), PluginFileExpected::ToolCount);
        QCOMPARE(plugins.first()->GetName(), QLatin1String(PluginFileExpected::FirstToolName));
        QCOMPARE(plugins.last()->GetUID(), QLatin1String(PluginFileExpected::LastToolUid));
        VNApplication::UnloadPlugins();
        QVERIFY(container->GetPlugins().isEmpty());
    }
};

VARNEX_TEST_MAIN(tst_PluginFile)
#include "tst_pluginfile.moc"
