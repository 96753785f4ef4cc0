/*
 * Stands in for the real image file formats in a test and records how often files are read.
 * StampImageFilesStage resets the log, registers the plug-in and builds the reader pools; the
 * plug-in then creates readers on request, and each read reports to the shared StampReadLog. The
 * log is a single object for the whole process, so only one stage may be alive at a time. The
 * plug-in owns its readers until they are released or it is destroyed itself.
 */
#pragma once
// An image file plug-in for the sign tests: it reads "png" files through
// QImage, counts the reads, and answers the status code the test chose (the
// picture is still handed out, so a wrong code must be noticed by its
// caller); a file whose name holds "throw-here" makes the read throw. The stage registers it with a new image file manager and builds
// the reader pools; readers may be used from any thread.

#include "KLConvertImage.h"
#include "KLImage"
#include "VNImageFileManager.h"
#include "VNImageFilePlugin.h"
#include "VNImageFileReader.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <stdexcept>

// The test does not create the readers itself, so it sets their status code and learns their count
// through this shared object. The mutex guards both numbers, as reads may come from several
// threads.
class StampReadLog
{
public:
    static StampReadLog& Instance()
    {
        static StampReadLog log;
        return log;
    }
    void Reset(int code)
    {
        QMutexLocker locker(&m_mutex);
        m_reads = 0;
        m_code = code;
    }
    int Reads()
    {
        QMutexLocker locker(&m_mutex);
        return m_reads;
    }
    // Counts a read and fetches the code under one lock, so a Reset from another thread cannot
    // fall between the two.
    int Count()
    {
        QMutexLocker locker(&m_mutex);
        ++m_reads;
        return m_code;
    }

private:
    QMutex m_mutex;
    int m_reads = 0;
    int m_code = 0;
};

class StampTestReader : public VNImageFileReader
{
    Q_OBJECT
public:
    QString GetUID() override { return QStringLiteral("{5a160000-0000-0000-0000-000000000001}"); }
    QString GetName() override { return QStringLiteral("Stamp test reader"); }
    QStringList GetExtensions() override { return {QStringLiteral("png")}; }
    // Any file is accepted here; the choice by format is made in the plug-in's
    // GetFormatCapabilities.
    bool CanRead(const QString&) override { return true; }
    void Cancel() override {}
    QSize GetImageSize(const QString& fileName) override { return QImage(fileName).size(); }
    QImage ReadThumbnail(const QString& fileName) override { return QImage(fileName); }
    KLImage<KLRGBA32i, 128, 128> Read(const QString& fileName, const QByteArray&, bool, QWidget*) override
    {
        // Forwards to the other overload, which does the counting, so a read through either one
        // counts once.
        return Read(fileName, false, nullptr);
    }
    KLImage<KLRGBA32i, 128, 128> Read(const QString& fileName, bool, QWidget*) override
    {
        // Counting comes first, so reads that throw or find no picture are included in the number.
        const int code = StampReadLog::Instance().Count();
        // A throw leaves m_lastError as the previous read set it.
        if (fileName.contains(QLatin1String("throw-here")))
            throw std::runtime_error("stamp test read failure");
        // The file is brought to 32-bit ARGB first, so the conversion below starts from one known
        // pixel format. An unreadable file stays a null image.
        const QImage image = QImage(fileName).convertToFormat(QImage::Format_ARGB32);
        // An unreadable file reports 1 whatever the test chose. With a code of 5, a good file
        // reports 5 and still returns its picture.
        m_lastError = image.isNull() ? 1 : code;
        if (image.isNull())
            return {};
        return ConvertImage<QImage, KLImage<KLRGBA32i, 128, 128>>(image);
    }
    KLDocumentInterface* ReadDocument(const QString&, bool, QWidget*) override { return nullptr; }
    void ReadIntoDocument(const QString&, const QByteArray&, KLDocumentInterface*, bool, QWidget*) override {}
    QByteArray GetSettings() override { return {}; }
    int GetLastError() override { return m_lastError; }
    void SetColorProfile(const VNCMSProfile&) override {}

private:
    int m_lastError = 0;
};

class StampTestImageFiles : public VNImageFilePlugin
{
    Q_OBJECT
public:
    // Deletes the readers that were never released; released ones have already left the list.
    ~StampTestImageFiles() override { qDeleteAll(m_readers); }

    QString GetName() override { return QStringLiteral("Stamp test image files"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{5a160000-0000-0000-0000-000000000000}"); }
    // A temporary reader is asked for its UID, so the string is written in one place only.
    QStringList GetReaderUIDs() override { return {StampTestReader().GetUID()}; }
    QString GetReaderName(const QString&) override { return GetName(); }
    QStringList GetWriterUIDs() override { return {}; }
    QString GetWriterName(const QString&) override { return {}; }
    QStringList GetReadFormats() override { return {QStringLiteral("png")}; }
    QStringList GetGroups() override { return {QStringLiteral("{5a160000-0000-0000-0000-0000000000a1}")}; }
    QString GetGroupName(const QString&) override { return QStringLiteral("PNG"); }
    QStringList GetGroupFormats(const QString&) override { return {QStringLiteral("png")}; }
    // The case of the format is ignored: "PNG" gives 1, "jpg" gives 0.
    int GetFormatCapabilities(const QString& format) override { return format.toLower() == "png" ? 1 : 0; }
    VNImageFileReader* CreateReader(const QString& key) override
    {
        // The key is a format name here, not a UID, and a readable format leads to the plug-in's
        // only reader.
        return GetFormatCapabilities(key) ? CreateReaderByUID(GetReaderUIDs().first()) : nullptr;
    }
    VNImageFileReader* CreateReaderByUID(const QString& key) override
    {
        if (!GetReaderUIDs().contains(key))
            return nullptr;
        auto* reader = new StampTestReader;
        // The lock covers only the list; the new reader is still unknown to other threads.
        QMutexLocker locker(&m_mutex);
        m_readers << reader;
        return reader;
    }
    VNImageFileWriter* CreateWriter(const QString&) override { return nullptr; }
    VNImageFileWriter* CreateWriterByUID(const QString&) override { return nullptr; }
    bool ReleaseReader(VNImageFileReader* reader) override
    {
        QMutexLocker locker(&m_mutex);
        // Only a reader still in the list is deleted, so a second release or a foreign pointer
        // returns false and deletes nothing.
        if (!m_readers.removeOne(reader))
            return false;
        delete reader;
        return true;
    }
    bool ReleaseWriter(VNImageFileWriter*) override { return false; }
    QWidget* GetCompressionWidget(const QString&, const QByteArray&) override { return nullptr; }
    // Reports failure through ok, which must not be null.
    QByteArray SerializeCompressionSettings(QWidget*, bool* ok) override
    {
        *ok = false;
        return {};
    }
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    QString DecodeCompressionSettings(const QString&, const QByteArray&) override { return {}; }

private:
    QMutex m_mutex;
    QList<VNImageFileReader*> m_readers;
};

// The image file manager with the test plug-in and its reader pools for one
// test; without it no format can be read.
class StampImageFilesStage
{
public:
    explicit StampImageFilesStage(int code = 0)
    {
        StampReadLog::Instance().Reset(code);
        VNImageFileManager::InitInstance();
        // The plug-in has to be registered before the pools are built, so that its reader is known
        // to the manager by then.
        VNImageFileManager::GetInstance()->Register(&m_plugin);
        VNImageFileManager::InitReadersPool();
    }
    ~StampImageFilesStage()
    {
        // Teardown runs in reverse: the pools go while the plug-in and the manager still exist,
        // then the plug-in is unregistered, then the manager goes.
        VNImageFileManager::ReleaseReadersPool();
        VNImageFileManager::GetInstance()->Unregister(&m_plugin);
        VNImageFileManager::ReleaseInstance();
    }
    // A copy would run the teardown a second time on the shared manager.
    StampImageFilesStage(const StampImageFilesStage&) = delete;
    StampImageFilesStage& operator=(const StampImageFilesStage&) = delete;

private:
    // As a member it outlives the destructor's body, so it is still valid while the pools are
    // released and it is unregistered.
    StampTestImageFiles m_plugin;
};
