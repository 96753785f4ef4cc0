#pragma once
// The application-wide registry of image file formats. Image file plug-ins
// register with it; the rest of the system gets readers, writers and the
// plug-in of a format only through it, and hands readers and writers back to
// it. It also keeps the format groups of the file dialogs and builds their
// filter strings, lends ready readers from pools to background tasks, and is
// the one door for requests to open files and to save a document: the
// document tool registers one open and one save callback.
//
// Formats are lower-case file suffixes without the dot; lookups by suffix
// lower-case the suffix first, lookups by uid are exact. The registry owns no
// plug-in, reader or writer.

#include "core_export.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class KLDocumentInterface;
class VNImageFileManagerPrivate;
class VNImageFilePlugin;
class VNImageFileReader;
class VNImageFileWriter;

class CORE_EXPORT VNImageFileManager : public QObject
{
    Q_OBJECT
public:
    // Opens one path; may set *goOn to false to stop the rest of a list, and
    // must accept a null goOn. True when the file was opened.
    using OpenCallback = bool (*)(const QString& path, bool* goOn, void* context);
    // True when the document was saved.
    using SaveCallback = bool (*)(KLDocumentInterface* document, void* context);

    static void InitInstance();
    static VNImageFileManager* GetInstance();
    static void ReleaseInstance();

    // The filters of the open and save dialogs: "Name (*.a *.b);;Name (*.c)".
    static QString GetFilterForRead();
    static QString GetFilterForWrite();

    // Builds one pool of readers per reader kind, one reader per logical
    // processor.
    static void InitReadersPool();
    // Hands every pooled reader back to its plug-in, waiting for lent readers
    // to come back, and destroys the pools.
    static void ReleaseReadersPool();

    // False only for a null plug-in.
    bool Register(VNImageFilePlugin* plugin);
    // False when the plug-in is not registered.
    bool Unregister(VNImageFilePlugin* plugin);

    QStringList GetSupportedReadFormats() const;
    QStringList GetSupportedWriteFormats() const;
    // Group uids in key order; the read list begins with the all-formats group.
    QStringList GetSupportedReadGroups() const;
    QStringList GetSupportedWriteGroups() const;
    QString GetGroupName(const QString& groupUID) const;
    QStringList GetGroupReadFormats(const QString& groupUID) const;
    QStringList GetGroupWriteFormats(const QString& groupUID) const;
    QStringList GetGroupFormats(const QString& groupUID) const;

    // The plug-in registered last for the suffix, or null.
    VNImageFilePlugin* GetPluginForRead(const QString& suffix) const;
    VNImageFilePlugin* GetPluginForWrite(const QString& suffix) const;
    VNImageFileReader* CreateReader(const QString& suffix);
    VNImageFileWriter* CreateWriter(const QString& suffix);
    VNImageFileReader* CreateReaderByUID(const QString& readerUID);
    VNImageFileWriter* CreateWriterByUID(const QString& writerUID);
    // Hands a reader or writer that the registry created back to its plug-in.
    void ReleaseReader(VNImageFileReader* reader);
    void ReleaseWriter(VNImageFileWriter* writer);

    // Lends a free reader of the pool that serves the suffix, waiting while all
    // are lent out; null when no pool serves it. Any thread.
    VNImageFileReader* AcquireReader(const QString& suffix);
    // Gives a lent reader back; any thread.
    void ReleaseAcquiredReader(VNImageFileReader* reader);

    // Replace the registered callback and its context.
    void Register(OpenCallback callback, void* context);
    void Register(SaveCallback callback, void* context);
    // Hands the paths to the open callback in order until it says stop.
    void Open(const QStringList& paths);
    // The open callback's result for one path; false without a callback.
    bool Open(const QString& path, bool* goOn);
    // The save callback's result; false without a callback.
    bool Save(KLDocumentInterface* document);

signals:
    void SupportedGroupsChanged();
    void SupportedGroupChanged(const QString& groupUID);

private slots:
    void OnPluginDestroyed(QObject* plugin);
    void OnReaderDestroyed(QObject* reader);
    void OnWriterDestroyed(QObject* writer);

private:
    VNImageFileManager();
    ~VNImageFileManager() override;
    Q_DISABLE_COPY(VNImageFileManager)
    friend class VNImageFileManagerPrivate;
    VNImageFileManagerPrivate* d;
};
