#pragma once
// The image file plug-in object: sets ImageMagick up for the whole process,
// holds the fixed format table (extensions, groups, capabilities, readers and
// writers) and creates and releases the readers, writers and format option
// widgets of the file. The tables are filled once by the constructor and only
// read afterwards, so every query may come from any thread.

#include "VNImageFilePlugin.h"

class VNImageFilesPluginPrivate;

class VNImageFilesPlugin : public VNImageFilePlugin
{
    Q_OBJECT
public:
    explicit VNImageFilesPlugin(QObject* parent = nullptr);
    ~VNImageFilesPlugin() override;

    QString GetName() override;
    int GetVersion() override;
    QString GetUID() override;

    QStringList GetReaderUIDs() override;
    QString GetReaderName(const QString& readerUID) override;
    QStringList GetWriterUIDs() override;
    QString GetWriterName(const QString& writerUID) override;
    QStringList GetReadFormats() override;
    QStringList GetGroups() override;
    QString GetGroupName(const QString& groupUID) override;
    QStringList GetGroupFormats(const QString& groupUID) override;
    int GetFormatCapabilities(const QString& format) override;
    VNImageFileReader* CreateReader(const QString& key) override;
    VNImageFileReader* CreateReaderByUID(const QString& key) override;
    VNImageFileWriter* CreateWriter(const QString& key) override;
    VNImageFileWriter* CreateWriterByUID(const QString& key) override;
    bool ReleaseReader(VNImageFileReader* reader) override;
    bool ReleaseWriter(VNImageFileWriter* writer) override;
    QWidget* GetCompressionWidget(const QString& format, const QByteArray& settings) override;
    QByteArray SerializeCompressionSettings(QWidget* widget, bool* ok) override;
    bool RestoreCompressionSettings(QWidget* widget, const QByteArray& settings) override;
    QString DecodeCompressionSettings(const QString& format, const QByteArray& settings) override;

private:
    Q_DISABLE_COPY(VNImageFilesPlugin)
    VNImageFilesPluginPrivate* const d;
};
