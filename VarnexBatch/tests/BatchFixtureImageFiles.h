#pragma once
// An image file plug-in standing in for the real one in the batch server's
// tests: "png" and "jpg" are read and written through QImage, "bmp" is read
// only (no writer). A file whose name holds "crash-here" ends the process
// with SIGSEGV when it is read, one whose name holds "throw-here" throws from
// the read, one whose name holds "block-here" waits for BlockGate() first,
// and one whose name holds "gate-here" waits until a file of its path with
// ".go" added is there (at most FixtureGateWait ms), so that a test holds a
// server's read at work from its own process; it writes a file of its path
// with ".waiting" added as it starts waiting, so that the test knows.
// Every read counts, by path, in FixtureReadCount(). A picture wider or
// higher than 10000 pixels is refused with the readers' too-large status 8.
// Readers and writers may be made and released from any thread.

#include "KLConvertImage.h"
#include "KLImage"
#include "VNImageFilePlugin.h"
#include "VNImageFileReader.h"
#include "VNImageFileWriter.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QSet>
#include <QtCore/QSize>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <csignal>
#include <stdexcept>

// How many times the fixture readers read each path.
inline QMutex& FixtureReadLock()
{
    static QMutex lock;
    return lock;
}

inline QHash<QString, int>& FixtureReads()
{
    static QHash<QString, int> reads;
    return reads;
}

inline int FixtureReadCount(const QString& path)
{
    QMutexLocker lock(&FixtureReadLock());
    return FixtureReads().value(path);
}

// Released once per "block-here" read that may go on.
inline QSemaphore& BlockGate()
{
    static QSemaphore gate;
    return gate;
}

constexpr int FixtureGateWait = 120000;

inline void FixtureWaitForGate(const QString& fileName)
{
    QFile(fileName + QStringLiteral(".waiting")).open(QIODevice::WriteOnly);
    const QDeadlineTimer deadline(FixtureGateWait);
    while (!QFileInfo::exists(fileName + QStringLiteral(".go")) && !deadline.hasExpired())
        QThread::msleep(10);
}

class BatchFixtureReader : public VNImageFileReader
{
    Q_OBJECT
public:
    QString GetUID() override { return QStringLiteral("{b7c40000-0000-0000-0000-000000000002}"); }
    QString GetName() override { return QStringLiteral("Fixture reader"); }
    QStringList GetExtensions() override { return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("bmp")}; }
    bool CanRead(const QString&) override { return true; }
    void Cancel() override {}
    QSize GetImageSize(const QString& fileName) override { return QImage(fileName).size(); }
    QImage ReadThumbnail(const QString& fileName) override { return QImage(fileName); }
    KLImage<KLRGBA32i, 128, 128> Read(const QString& fileName, const QByteArray&, bool, QWidget*) override
    {
        return Read(fileName, false, nullptr);
    }
    KLImage<KLRGBA32i, 128, 128> Read(const QString& fileName, bool, QWidget*) override
    {
        if (fileName.contains(QLatin1String("crash-here")))
            std::raise(SIGSEGV);
        if (fileName.contains(QLatin1String("throw-here")))
            throw std::runtime_error("fixture read failure");
        if (fileName.contains(QLatin1String("block-here")))
            BlockGate().acquire();
        if (fileName.contains(QLatin1String("gate-here")))
            FixtureWaitForGate(fileName);
        {
            QMutexLocker lock(&FixtureReadLock());
            ++FixtureReads()[fileName];
        }
        const QSize announced = QImageReader(fileName).size();
        if (announced.width() > 10000 || announced.height() > 10000)
        {
            m_lastError = 8;
            return {};
        }
        const QImage image = QImage(fileName).convertToFormat(QImage::Format_ARGB32);
        m_lastError = image.isNull() ? 1 : 0;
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

class BatchFixtureWriter : public VNImageFileWriter
{
    Q_OBJECT
public:
    QString GetUID() override { return QStringLiteral("{b7c40000-0000-0000-0000-000000000003}"); }
    QString GetName() override { return QStringLiteral("Fixture writer"); }
    QStringList GetExtensions() override { return {QStringLiteral("png"), QStringLiteral("jpg")}; }
    int GetFormatOptions(const QString&) override { return 0; }
    void SetFormatOption(const QString&, int, const QVariant&) override {}
    void Cancel() override {}
    bool CanWrite(const QString&) override { return true; }
    void WriteImage(const KLImage<KLRGBA32i, 128, 128>& image, const QByteArray&, const QString& fileName, bool,
                    QWidget*) override
    {
        const QImage picture = ConvertImage<KLImage<KLRGBA32i, 128, 128>, QImage>(image);
        m_lastError = !picture.isNull() && picture.save(fileName, QFileInfo(fileName).suffix().toLower().toLatin1())
            ? 0
            : 2;
    }
    void WriteImage(const KLImage<KLRGBA32i, 128, 128>& image, const QString& fileName, bool, QWidget*) override
    {
        WriteImage(image, QByteArray(), fileName, false, nullptr);
    }
    void WriteDocument(KLDocumentInterface*, const QString&, const QByteArray&, bool, QWidget*) override {}
    void WriteDocument(KLDocumentInterface*, const QString&, bool, QWidget*) override {}
    QByteArray GetSettings() override { return {}; }
    int GetLastError() override { return m_lastError; }

private:
    int m_lastError = 0;
};

class BatchFixtureImageFiles : public VNImageFilePlugin
{
    Q_OBJECT
public:
    ~BatchFixtureImageFiles() override
    {
        qDeleteAll(m_readers);
        qDeleteAll(m_writers);
    }
    QString GetName() override { return QStringLiteral("Fixture image files"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{b7c40000-0000-0000-0000-000000000001}"); }
    QStringList GetReaderUIDs() override { return {QStringLiteral("{b7c40000-0000-0000-0000-000000000002}")}; }
    QString GetReaderName(const QString&) override { return QStringLiteral("Fixture reader"); }
    QStringList GetWriterUIDs() override { return {QStringLiteral("{b7c40000-0000-0000-0000-000000000003}")}; }
    QString GetWriterName(const QString&) override { return QStringLiteral("Fixture writer"); }
    QStringList GetReadFormats() override { return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("bmp")}; }
    QStringList GetGroups() override { return {}; }
    QString GetGroupName(const QString&) override { return {}; }
    QStringList GetGroupFormats(const QString&) override { return {}; }
    int GetFormatCapabilities(const QString& format) override
    {
        const QString lower = format.toLower();
        if (lower == QLatin1String("png") || lower == QLatin1String("jpg"))
            return 3;
        return lower == QLatin1String("bmp") ? 1 : 0;
    }
    VNImageFileReader* CreateReader(const QString& key) override
    {
        return GetFormatCapabilities(key) & 1 ? CreateReaderByUID(GetReaderUIDs().first()) : nullptr;
    }
    VNImageFileReader* CreateReaderByUID(const QString& key) override
    {
        if (!GetReaderUIDs().contains(key))
            return nullptr;
        auto* reader = new BatchFixtureReader;
        QMutexLocker lock(&m_mutex);
        m_readers.insert(reader);
        return reader;
    }
    VNImageFileWriter* CreateWriter(const QString& key) override
    {
        return GetFormatCapabilities(key) & 2 ? CreateWriterByUID(GetWriterUIDs().first()) : nullptr;
    }
    VNImageFileWriter* CreateWriterByUID(const QString& key) override
    {
        if (!GetWriterUIDs().contains(key))
            return nullptr;
        auto* writer = new BatchFixtureWriter;
        QMutexLocker lock(&m_mutex);
        m_writers.insert(writer);
        return writer;
    }
    bool ReleaseReader(VNImageFileReader* reader) override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_readers.remove(reader))
            return false;
        delete reader;
        return true;
    }
    bool ReleaseWriter(VNImageFileWriter* writer) override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_writers.remove(writer))
            return false;
        delete writer;
        return true;
    }
    QWidget* GetCompressionWidget(const QString&, const QByteArray&) override { return nullptr; }
    QByteArray SerializeCompressionSettings(QWidget*, bool* ok) override
    {
        *ok = false;
        return {};
    }
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    QString DecodeCompressionSettings(const QString&, const QByteArray&) override { return {}; }

private:
    QMutex m_mutex;
    QSet<VNImageFileReader*> m_readers;
    QSet<VNImageFileWriter*> m_writers;
};
