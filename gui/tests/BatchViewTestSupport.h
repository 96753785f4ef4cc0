/*
 * Lets a test watch and pause thumbnail reads that run on pool threads. PngRegistry registers a
 * PngPlugin, the plug-in makes PngReader objects, and their ReadThumbnail calls land in one shared
 * ReaderState, which counts the read, waits at the gate and then makes the picture. To catch a
 * read midway, a test calls CloseGate, starts the read, polls Held and later calls OpenGate.
 */
#pragma once
// Shared fixtures of the batch view, preview and thumbnail tests: an image
// file plug-in whose pooled readers read PNG files (and make up "gen"
// pictures without a file), count their thumbnail reads and can be held at a
// gate; the registry set up and torn down around it; small PNG files.

#include "KLImage"
#include "VNImageFileManager.h"
#include "VNImageFilePlugin.h"
#include "VNImageFileReader.h"

#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QThreadPool>
#include <QtCore/QWaitCondition>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <memory>

namespace BatchViewTest
{
// What every reader of the plug-in shares; readers run on pool threads.
class ReaderState
{
public:
    int Reads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_reads;
    }
    // Paths stand in the order the reads began, repeats and held reads included; the result is a
    // copy, so readers can append meanwhile.
    QStringList ReadPaths() const
    {
        QMutexLocker lock(&m_mutex);
        return m_paths;
    }
    // While closed, ReadThumbnail waits after counting the read.
    void CloseGate()
    {
        QMutexLocker lock(&m_mutex);
        m_closed = true;
    }
    void OpenGate()
    {
        QMutexLocker lock(&m_mutex);
        m_closed = false;
        // Wakes all held readers, since one gate serves them all; each checks m_closed again once
        // it has the mutex back.
        m_opened.wakeAll();
    }
    // Reads waiting at the gate.
    int Held() const
    {
        // With the gate open, Read raises and lowers m_held under one lock, so a nonzero value
        // means readers that wait or were just woken.
        QMutexLocker lock(&m_mutex);
        return m_held;
    }
    void ResetCounts()
    {
        // m_held is left alone: with one reader at the gate, zeroing it would give -1 once that
        // reader passes.
        QMutexLocker lock(&m_mutex);
        m_reads = 0;
        m_paths.clear();
    }

    QImage Read(const QString& path)
    {
        {
            // The lock ends with this block, so pictures are decoded in parallel and the counters
            // stay reachable.
            QMutexLocker lock(&m_mutex);
            ++m_reads;
            m_paths << path;
            ++m_held;
            // A loop, because a wait can end without a wake-up, or the gate can close again before
            // the reader has the mutex.
            while (m_closed)
                m_opened.wait(&m_mutex);
            --m_held;
        }
        if (path.endsWith(QLatin1String(".gen")))
        {
            QImage made(96, 96, QImage::Format_ARGB32);
            made.fill(qRgb(10, 200, 30));
            return made;
        }
        // An unreadable file gives a null image, which stays null through the conversion.
        return QImage(path).convertToFormat(QImage::Format_ARGB32);
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_opened;
    int m_reads = 0;
    int m_held = 0;
    bool m_closed = false;
    QStringList m_paths;
};

class PngReader : public VNImageFileReader
{
public:
    explicit PngReader(ReaderState& state)
        : m_state(state)
    {
    }
    QString GetUID() override { return QStringLiteral("{b7c40000-0000-0000-0000-0000000002a1}"); }
    QString GetName() override { return QStringLiteral("Test pictures"); }
    QStringList GetExtensions() override { return {QStringLiteral("png"), QStringLiteral("gen")}; }
    bool CanRead(const QString&) override { return true; }
    // Does not free a reader held at the gate; only OpenGate does.
    void Cancel() override {}
    QSize GetImageSize(const QString& fileName) override
    {
        // Ten times the side of the 96 pixel picture ReaderState::Read makes, so the reported size
        // and the thumbnail's differ.
        if (fileName.endsWith(QLatin1String(".gen")))
            return QSize(960, 960);
        return QImageReader(fileName).size();
    }
    QImage ReadThumbnail(const QString& fileName) override { return m_state.Read(fileName); }
    KLImage<KLRGBA32i, 128, 128> Read(const QString&, const QByteArray&, bool, QWidget*) override { return {}; }
    KLImage<KLRGBA32i, 128, 128> Read(const QString&, bool, QWidget*) override { return {}; }
    KLDocumentInterface* ReadDocument(const QString&, bool, QWidget*) override { return nullptr; }
    void ReadIntoDocument(const QString&, const QByteArray&, KLDocumentInterface*, bool, QWidget*) override {}
    QByteArray GetSettings() override { return {}; }
    int GetLastError() override { return 0; }
    void SetColorProfile(const VNCMSProfile&) override {}

private:
    ReaderState& m_state;
};

class PngPlugin : public VNImageFilePlugin
{
public:
    explicit PngPlugin(ReaderState& state)
        : m_state(state)
    {
    }
    ~PngPlugin() override { qDeleteAll(m_readers); }
    QString GetName() override { return QStringLiteral("Test pictures"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{b7c40000-0000-0000-0000-0000000002a0}"); }
    QStringList GetReaderUIDs() override { return {QStringLiteral("{b7c40000-0000-0000-0000-0000000002a1}")}; }
    QString GetReaderName(const QString&) override { return {}; }
    QStringList GetWriterUIDs() override { return {}; }
    QString GetWriterName(const QString&) override { return {}; }
    QStringList GetReadFormats() override { return {QStringLiteral("png"), QStringLiteral("gen")}; }
    QStringList GetGroups() override { return {}; }
    QString GetGroupName(const QString&) override { return {}; }
    QStringList GetGroupFormats(const QString&) override { return {}; }
    // The bool becomes 1 or 0: "PNG" is lowered to "png" and gives 1, "jpg" gives 0.
    int GetFormatCapabilities(const QString& format) override { return GetReadFormats().contains(format.toLower()); }
    VNImageFileReader* CreateReader(const QString& format) override
    {
        return GetFormatCapabilities(format) ? CreateReaderByUID(GetReaderUIDs().first()) : nullptr;
    }
    VNImageFileReader* CreateReaderByUID(const QString&) override
    {
        auto* reader = new PngReader(m_state);
        QMutexLocker lock(&m_mutex);
        m_readers << reader;
        return reader;
    }
    VNImageFileWriter* CreateWriter(const QString&) override { return nullptr; }
    VNImageFileWriter* CreateWriterByUID(const QString&) override { return nullptr; }
    bool ReleaseReader(VNImageFileReader* reader) override
    {
        QMutexLocker lock(&m_mutex);
        // Only a reader still in the list is deleted, so a second release of the same pointer
        // returns false and frees nothing.
        if (!m_readers.removeOne(reader))
            return false;
        delete reader;
        return true;
    }
    bool ReleaseWriter(VNImageFileWriter*) override { return false; }
    QWidget* GetCompressionWidget(const QString&, const QByteArray&) override { return nullptr; }
    QByteArray SerializeCompressionSettings(QWidget*, bool* ok) override
    {
        *ok = false;
        return {};
    }
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    QString DecodeCompressionSettings(const QString&, const QByteArray&) override { return {}; }

private:
    ReaderState& m_state;
    // Guards m_readers only. It is separate from the gate's mutex, so readers can be made and
    // released while others are held.
    QMutex m_mutex;
    QList<VNImageFileReader*> m_readers;
};

// The image file registry with the test plug-in's reader pools for one test;
// pool tasks still reading end before the registry goes.
class PngRegistry
{
public:
    PngRegistry()
        : m_plugin(std::make_unique<PngPlugin>(state))
    {
        VNImageFileManager::InitInstance();
        VNImageFileManager::GetInstance()->Register(m_plugin.get());
        VNImageFileManager::InitReadersPool();
    }
    ~PngRegistry()
    {
        // The gate opens first, or waitForDone would block forever on a held reader. The pools and
        // the registry go next, while the plug-in, a member, is still alive.
        state.OpenGate();
        QThreadPool::globalInstance()->waitForDone();
        VNImageFileManager::ReleaseReadersPool();
        VNImageFileManager::ReleaseInstance();
    }
    PngRegistry(const PngRegistry&) = delete;
    PngRegistry& operator=(const PngRegistry&) = delete;

    // Declared before m_plugin, so it is built first and destroyed last; the plug-in and its
    // readers keep a reference to it.
    ReaderState state;

private:
    std::unique_ptr<PngPlugin> m_plugin;
};

// A PNG file of one colour.
inline QString WritePng(const QString& folder, const QString& name, const QSize& size, QRgb color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = QDir(folder).filePath(name);
    // An empty path tells the caller that saving failed, for example because the folder does not
    // exist.
    return image.save(path, "PNG") ? path : QString();
}
} // namespace BatchViewTest
