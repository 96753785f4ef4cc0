/*
 * Answers questions about formats and groups straight from a setup table copied at construction,
 * and makes readers and writers whose file methods do nothing. Creation by format checks the
 * capability bit and then goes through creation by uid, so both routes put the new object into the
 * same set. Releasing takes the object out of its set and deletes it; what is left goes with the
 * plug-in. The mutex guards the two sets and not the table, which stays unchanged after
 * construction.
 */
#pragma once
// An image file plug-in for the tests, described by a table: its formats with
// their capability flags, its groups, and its reader and writer uids. Its
// readers accept every readable format (one reader kind); it counts the
// readers and writers alive so that tests can see what was handed back.
// Readers and writers may be made and released from any thread.

#include "KLImage"
#include "VNImageFilePlugin.h"
#include "VNImageFileReader.h"
#include "VNImageFileWriter.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QSize>
#include <QtGui/QImage>

// One group as the plug-in reports it. Its formats are passed on as written, without a check that
// they also stand in the setup's format list.
struct FakeGroup
{
    QString uid;
    QString name;
    QStringList formats;
};

// Left at its defaults, this describes a plug-in without formats, groups, readers or writers. It
// has to be filled before the plug-in is constructed, since later changes do not reach the
// plug-in's copy.
struct FakeImageFileSetup
{
    QString uid = QStringLiteral("{7e0f0000-0000-0000-0000-0000000000a0}");
    // Formats in the plug-in's order with their flags: 1 read, 2 write.
    QList<QPair<QString, int>> formats;
    QList<FakeGroup> groups;
    // The order matters here and in the writer list: creation by format takes the first uid, and
    // an empty list makes it return null.
    QStringList readerUIDs;
    QStringList writerUIDs;
};

// Yields empty images, a null document and error 0 for any path, without touching a file. Its uid
// and extensions come from the plug-in, so a test can tell which reader it was given.
class FakeReader : public VNImageFileReader
{
    Q_OBJECT
public:
    FakeReader(const QString& uid, const QStringList& extensions)
        : uid(uid)
        , extensions(extensions)
    {
    }
    QString GetUID() override { return uid; }
    QString GetName() override { return QStringLiteral("Fake reader"); }
    QStringList GetExtensions() override { return extensions; }
    // Does not compare the path with the extensions, so a test of format matching cannot rely on
    // it.
    bool CanRead(const QString&) override { return true; }
    void Cancel() override {}
    QSize GetImageSize(const QString&) override { return QSize(); }
    QImage ReadThumbnail(const QString&) override { return QImage(); }
    KLImage<KLRGBA32i, 128, 128> Read(const QString&, const QByteArray&, bool, QWidget*) override { return {}; }
    KLImage<KLRGBA32i, 128, 128> Read(const QString&, bool, QWidget*) override { return {}; }
    KLDocumentInterface* ReadDocument(const QString&, bool, QWidget*) override { return nullptr; }
    void ReadIntoDocument(const QString&, const QByteArray&, KLDocumentInterface*, bool, QWidget*) override {}
    QByteArray GetSettings() override { return {}; }
    int GetLastError() override { return 0; }
    void SetColorProfile(const VNCMSProfile&) override {}

private:
    QString uid;
    QStringList extensions;
};

// Accepts every path but writes nothing, so no output file appears. Unlike the reader, it reports
// no extensions.
class FakeWriter : public VNImageFileWriter
{
    Q_OBJECT
public:
    explicit FakeWriter(const QString& uid)
        : uid(uid)
    {
    }
    QString GetUID() override { return uid; }
    QString GetName() override { return QStringLiteral("Fake writer"); }
    QStringList GetExtensions() override { return {}; }
    int GetFormatOptions(const QString&) override { return 0; }
    void SetFormatOption(const QString&, int, const QVariant&) override {}
    void Cancel() override {}
    bool CanWrite(const QString&) override { return true; }
    void WriteImage(const KLImage<KLRGBA32i, 128, 128>&, const QByteArray&, const QString&, bool, QWidget*) override {}
    void WriteImage(const KLImage<KLRGBA32i, 128, 128>&, const QString&, bool, QWidget*) override {}
    void WriteDocument(KLDocumentInterface*, const QString&, const QByteArray&, bool, QWidget*) override {}
    void WriteDocument(KLDocumentInterface*, const QString&, bool, QWidget*) override {}
    QByteArray GetSettings() override { return {}; }
    int GetLastError() override { return 0; }

private:
    QString uid;
};

class FakeImageFilePlugin : public VNImageFilePlugin
{
    Q_OBJECT
public:
    explicit FakeImageFilePlugin(const FakeImageFileSetup& setup)
        : setup(setup)
    {
    }
    // Deletes what was never released, so pointers handed out earlier end here. The mutex is not
    // taken: no other thread may still be using the plug-in.
    ~FakeImageFilePlugin() override
    {
        qDeleteAll(readers);
        qDeleteAll(writers);
    }

    QString GetName() override { return QStringLiteral("Fake image files"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return setup.uid; }
    QStringList GetReaderUIDs() override { return setup.readerUIDs; }
    QString GetReaderName(const QString&) override { return {}; }
    QStringList GetWriterUIDs() override { return setup.writerUIDs; }
    QString GetWriterName(const QString&) override { return {}; }
    // Returns the whole table whatever the flags, so a format with flag 2 alone is listed too.
    QStringList GetReadFormats() override
    {
        QStringList formats;
        for (const auto& format : setup.formats)
            formats << format.first;
        return formats;
    }
    QStringList GetGroups() override
    {
        QStringList uids;
        for (const FakeGroup& group : setup.groups)
            uids << group.uid;
        return uids;
    }
    // An unknown uid gives an empty name, and likewise no formats below, because the lookup falls
    // back to an empty group.
    QString GetGroupName(const QString& uid) override { return Group(uid).name; }
    QStringList GetGroupFormats(const QString& uid) override { return Group(uid).formats; }
    int GetFormatCapabilities(const QString& format) override
    {
        for (const auto& entry : setup.formats)
        {
            // Only the argument is lowered, so the setup has to list its formats in lower case: a
            // request for PNG finds the entry png.
            if (entry.first == format.toLower())
                return entry.second;
        }
        return 0;
    }
    VNImageFileReader* CreateReader(const QString& key) override
    {
        // The lowest bit decides: flags 1 and 3 pass, while 2, or 0 for an unknown format, gives
        // null.
        if (!(GetFormatCapabilities(key) & 1) || setup.readerUIDs.isEmpty())
            return nullptr;
        return CreateReaderByUID(setup.readerUIDs.first());
    }
    VNImageFileReader* CreateReaderByUID(const QString& key) override
    {
        if (!setup.readerUIDs.contains(key))
            return nullptr;
        QStringList readable;
        // The reader gets all readable formats and not just the one asked for: png with 3, bmp
        // with 2 and gif with 1 give png and gif.
        for (const auto& entry : setup.formats)
        {
            if (entry.second & 1)
                readable << entry.first;
        }
        auto* reader = new FakeReader(key, readable);
        // The lock covers just the insertion; no other thread knows the new reader before that.
        QMutexLocker lock(&mutex);
        readers.insert(reader);
        return reader;
    }
    VNImageFileWriter* CreateWriter(const QString& key) override
    {
        // Here bit 2 decides, so flags 2 and 3 pass and 1 gives null.
        if (!(GetFormatCapabilities(key) & 2) || setup.writerUIDs.isEmpty())
            return nullptr;
        return CreateWriterByUID(setup.writerUIDs.first());
    }
    VNImageFileWriter* CreateWriterByUID(const QString& key) override
    {
        if (!setup.writerUIDs.contains(key))
            return nullptr;
        auto* writer = new FakeWriter(key);
        QMutexLocker lock(&mutex);
        writers.insert(writer);
        return writer;
    }
    bool ReleaseReader(VNImageFileReader* reader) override
    {
        // The set is searched by address before the pointer is used, so null, a reader of another
        // plug-in or one already released gives false and is not deleted. Removing and deleting
        // under one lock lets just one of two competing calls succeed.
        QMutexLocker lock(&mutex);
        if (!readers.remove(reader))
            return false;
        delete reader;
        return true;
    }
    // Follows the same rule as for readers: true means the writer is gone and the caller must drop
    // its pointer.
    bool ReleaseWriter(VNImageFileWriter* writer) override
    {
        QMutexLocker lock(&mutex);
        if (!writers.remove(writer))
            return false;
        delete writer;
        return true;
    }
    QWidget* GetCompressionWidget(const QString&, const QByteArray&) override { return nullptr; }
    // Reports failure through ok, which is written without a check and so must not be null.
    QByteArray SerializeCompressionSettings(QWidget*, bool* ok) override
    {
        *ok = false;
        return {};
    }
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    QString DecodeCompressionSettings(const QString&, const QByteArray&) override { return {}; }

    // Counts readers made and not yet released. With other threads at work the number can be
    // outdated as soon as it is returned.
    int LiveReaders() const
    {
        QMutexLocker lock(&mutex);
        return readers.size();
    }
    int LiveWriters() const
    {
        QMutexLocker lock(&mutex);
        return writers.size();
    }

private:
    // Returns a copy, so callers can take a field from the result directly. Of two groups with the
    // same uid, the first one wins.
    FakeGroup Group(const QString& uid) const
    {
        for (const FakeGroup& group : setup.groups)
        {
            if (group.uid == uid)
                return group;
        }
        return {};
    }

    // Read without the mutex from any thread, so a method that changed it would need locking in
    // all the getters.
    FakeImageFileSetup setup;
    // Readers and writers are made and released from several threads.
    mutable QMutex mutex;
    // Membership means that the plug-in still owns the object and will delete it, on release or in
    // the destructor.
    QSet<VNImageFileReader*> readers;
    QSet<VNImageFileWriter*> writers;
};
