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
QString EditToolsFile()
{
    // This program lives in bin/, the plug-ins in bin/plugins/.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/edittools.so"));
}
} // namespace

class tst_EditToolsFile : public QObject
{
    Q_OBJECT
private slots:
    void metadata()
    {
        QPluginLoader loader(EditToolsFile());
        const QJsonObject data = loader.metaData();
        QCOMPARE(data.value(QStringLiteral("IID")).toString(), QStringLiteral("edit tools/1.0"));
        QCOMPARE(data.value(QStringLiteral("className")).toString(), QStringLiteral("VNEditTools"));
        QVERIFY(data.value(QStringLiteral("MetaData")).toObject().isEmpty());
    }

    void entryPointGivesOneRoot()
    {
        QLibrary library(EditToolsFile());
        using Instance = QObject* (*)();
        auto instance = reinterpret_cast<Instance>(library.resolve("qt_plugin_instance"));
        QVERIFY2(instance, qPrintable(library.errorString()));
        QObject* root = instance();
        QVERIFY(root);
        QCOMPARE(instance(), root);
        QVERIFY(root->inherits("VNEditTools"));
        auto* container = static_cast<VNIPluginContainer*>(root->qt_metacast(VNIPluginContainer_iid));
        QVERIFY(container);
        QVERIFY(container->GetPlugins().isEmpty());
        // Deleting the root makes the entry point build a new one.
        delete root;
        QObject* again = instance();
        QVERIFY(again);
        delete again;
    }

    void loaderBuildsTheElevenTools()
    {
        const QString file = EditToolsFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        VNApplication::LoadPlugins(VNApplication::LoadTools);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        QPluginLoader loader(file);
        auto* container = static_cast<VNIPluginContainer*>(loader.instance()->qt_metacast(VNIPluginContainer_iid));
        QVERIFY(container);
        const QList<VNPlugin*> plugins = container->GetPlugins();
        QCOMPARE(plugins.size(), 11);
        QCOMPARE(plugins.first()->GetName(), QStringLiteral("Document I/O"));
        QCOMPARE(plugins.last()->GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000013}"));
        VNApplication::UnloadPlugins();
        QVERIFY(container->GetPlugins().isEmpty());
    }
};

VARNEX_TEST_MAIN(tst_EditToolsFile)
#include "tst_edittoolsfile.moc"
