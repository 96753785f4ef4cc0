// A Qt plug-in whose root object is not a plug-in container of this system.

#include <QtCore/QObject>
#include <QtCore/QtPlugin>

class ForeignPluginRoot : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "core.foreignplugin/1.0")
};

#include "ForeignPlugin.moc"
