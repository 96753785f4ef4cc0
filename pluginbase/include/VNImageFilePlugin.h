#pragma once
// An image file plug-in: announces file formats and their groups for the file
// dialogs, and makes the readers and writers. Readers and writers belong to
// the plug-in that made them and go back to it through ReleaseReader and
// ReleaseWriter.

#include "pluginbase_export.h"
#include "VNPlugin.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

class VNImageFileReader;
class VNImageFileWriter;

class PLUGINBASE_EXPORT VNImageFilePlugin : public VNPlugin
{
    Q_OBJECT
public:
    explicit VNImageFilePlugin(QObject* parent = nullptr);

    // ImageFile.
    InterfaceType GetInterfaceType() const override;

    virtual QStringList GetReaderUIDs() = 0;
    virtual QString GetReaderName(const QString& readerUID) = 0;
    virtual QStringList GetWriterUIDs() = 0;
    virtual QString GetWriterName(const QString& writerUID) = 0;
    // Every file extension the plug-in knows, whether it reads or writes it.
    virtual QStringList GetReadFormats() = 0;
    // Ids of the format groups shown in the file dialogs.
    virtual QStringList GetGroups() = 0;
    virtual QString GetGroupName(const QString& groupUID) = 0;
    virtual QStringList GetGroupFormats(const QString& groupUID) = 0;
    // The capability flags of a format compared in lower case: 1 readable,
    // 2 writable, 0 for an unknown format.
    virtual int GetFormatCapabilities(const QString& format) = 0;
    // A new reader for a key (an extension or a reader id) compared in lower
    // case; null if unknown.
    virtual VNImageFileReader* CreateReader(const QString& key) = 0;
    // The same with the key compared exactly.
    virtual VNImageFileReader* CreateReaderByUID(const QString& key) = 0;
    virtual VNImageFileWriter* CreateWriter(const QString& key) = 0;
    virtual VNImageFileWriter* CreateWriterByUID(const QString& key) = 0;
    // Destroys a reader this plug-in made; false for a foreign one.
    virtual bool ReleaseReader(VNImageFileReader* reader) = 0;
    virtual bool ReleaseWriter(VNImageFileWriter* writer) = 0;
    // The settings widget of a format with the settings restored (the caller
    // owns it); null for a format without such settings.
    virtual QWidget* GetCompressionWidget(const QString& format, const QByteArray& settings) = 0;
    // The widget's settings; empty with *ok false when the widget is not a
    // format settings widget.
    virtual QByteArray SerializeCompressionSettings(QWidget* widget, bool* ok) = 0;
    // False when the widget is not a format settings widget.
    virtual bool RestoreCompressionSettings(QWidget* widget, const QByteArray& settings) = 0;
    // A readable description of stored settings.
    virtual QString DecodeCompressionSettings(const QString& format, const QByteArray& settings) = 0;
};
